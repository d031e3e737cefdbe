// Parsing the quarlo-dwt command line.
#include "programs/DwtCommandLine.h"

#include <charconv>

namespace quarlo {

namespace {

// Ends the parse at the first bad argument.
struct UsageError final {
  std::string message;
};

template <class T>
T ParseNumber(const std::string& text, const char* what) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) throw UsageError{std::string(what) + " '" + text + "' is not a number"};
  return value;
}

// Walks the arguments after the command word: options with a value, one positional.
class ArgumentCursor final {
 public:
  explicit ArgumentCursor(const std::vector<std::string>& args) : args_(args) {}
  bool Next(std::string& arg) {
    if (index_ >= args_.size()) return false;
    arg = args_[index_++];
    return true;
  }
  std::string Value(const std::string& option) {
    if (index_ >= args_.size()) throw UsageError{option + " needs a value"};
    return args_[index_++];
  }

 private:
  const std::vector<std::string>& args_;
  size_t index_ = 1;
};

void TakePositional(std::string& slot, const std::string& arg) {
  if (!arg.empty() && arg[0] == '-') throw UsageError{"unknown option " + arg};
  if (!slot.empty()) throw UsageError{"unexpected argument " + arg};
  slot = arg;
}

DwtForwardOptions ParseForward(const std::vector<std::string>& argList) {
  DwtForwardOptions args;
  ArgumentCursor cursor(argList);
  for (std::string arg; cursor.Next(arg);) {
    if (arg == "-o") {
      args.dir = cursor.Value(arg);
    } else if (arg == "--levels") {
      args.levels = ParseNumber<int>(cursor.Value(arg), "level count");
    } else if (arg == "--bpp") {
      args.bitsPerPixel = ParseNumber<double>(cursor.Value(arg), "rate");
    } else if (arg == "--bytes") {
      args.fileBytes = ParseNumber<int64_t>(cursor.Value(arg), "byte count");
    } else if (arg == "--kind") {
      const std::string text = cursor.Value(arg);
      args.kind = ParseNumber<int>(text, "coder kind");
      if (args.kind != 0 && args.kind != 1 && args.kind != 6 && args.kind != 7) {
        throw UsageError{"coder kind '" + text + "' is not one of 0, 1, 6, 7"};
      }
    } else {
      TakePositional(args.image, arg);
    }
  }
  if (args.image.empty()) throw UsageError{"forward needs an IMAGE"};
  if (args.bitsPerPixel.has_value() == args.fileBytes.has_value()) {
    throw UsageError{"forward needs exactly one of --bpp and --bytes"};
  }
  return args;
}

void ParseSize(const std::string& text, DwtInverseOptions& args) {
  const size_t x = text.find('x');
  if (x == std::string::npos) throw UsageError{"size '" + text + "' is not WxH"};
  args.width = ParseNumber<int>(text.substr(0, x), "width");
  args.height = ParseNumber<int>(text.substr(x + 1), "height");
  if (*args.width < 0 || *args.height < 0) throw UsageError{"size '" + text + "' has a negative side"};
}

DwtInverseOptions ParseInverse(const std::vector<std::string>& argList) {
  DwtInverseOptions args;
  ArgumentCursor cursor(argList);
  for (std::string arg; cursor.Next(arg);) {
    if (arg == "-o") {
      args.out = cursor.Value(arg);
    } else if (arg == "--levels") {
      args.levels = ParseNumber<int>(cursor.Value(arg), "level count");
    } else if (arg == "--size") {
      ParseSize(cursor.Value(arg), args);
    } else {
      TakePositional(args.coefficients, arg);
    }
  }
  if (args.coefficients.empty()) throw UsageError{"inverse needs a coefficient file"};
  if (!args.width) throw UsageError{"inverse needs --size WxH"};
  if (args.out.empty()) throw UsageError{"inverse needs -o OUT.png or OUT.pgm"};
  return args;
}

}  // namespace

DwtCommandLine ParseDwtCommandLine(const std::vector<std::string>& args) {
  DwtCommandLine line;
  const std::string command = args.empty() ? "" : args[0];
  try {
    if (command == "--help" || command == "-h") {
      line.action = DwtCommandLine::kHelp;
    } else if (command == "forward") {
      line.action = DwtCommandLine::kForward;
      line.forward = ParseForward(args);
    } else if (command == "inverse") {
      line.action = DwtCommandLine::kInverse;
      line.inverse = ParseInverse(args);
    } else {
      throw UsageError{command.empty() ? "no command given" : "unknown command " + command};
    }
  } catch (const UsageError& error) {
    line.action = DwtCommandLine::kUsageError;
    line.error = error.message;
  }
  return line;
}

}  // namespace quarlo
