// Parsing the quarlo-decode command line.
#include "programs/DecodeCommandLine.h"

#include <charconv>
#include <utility>

namespace quarlo {

const char* const kDecodeHelpText =
    "Usage: quarlo-decode [comp.dat] [-o dec.dat] [--bytes N] [--budget B] [--max-memory MB]\n"
    "Decodes a stream written by quarlo (default comp.dat in the working folder)\n"
    "into W x H little-endian 32-bit floats in the pyramid layout of inp.dat\n"
    "(default dec.dat), and prints one line: size, levels, coder kind, payload\n"
    "bytes read and bit planes completed.\n"
    "\n"
    "  -o FILE     write the coefficients to FILE\n"
    "  --bytes N   decode only the first N payload bytes, as if the stream had\n"
    "              been cut there\n"
    "  --budget B  the byte budget the stream was coded with; decoding stops\n"
    "              exactly where a run with that budget stopped. Without it, a\n"
    "              param.asc beside the input gives the budget, and without\n"
    "              that, decoding goes as far as the stream certainly holds\n"
    "  --max-memory MB\n"
    "              refuse a stream whose decoding may take more than MB\n"
    "              megabytes (default: what the largest frame needs at the\n"
    "              format's full size)\n"
    "  --help      print this help and exit\n";

namespace {

// A petabyte: anything more is a typo, not a machine.
constexpr uint64_t kMaxMemoryMB = uint64_t{1} << 30;

DecodeCommandLine UsageError(std::string error) {
  DecodeCommandLine line;
  line.action = DecodeCommandLine::kUsageError;
  line.error = std::move(error);
  return line;
}

// A whole decimal number in 0..max, nothing else.
bool ParseCount(const std::string& text, uint64_t max, uint64_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end && value <= max;
}

}  // namespace

DecodeCommandLine ParseDecodeCommandLine(const std::vector<std::string>& args) {
  DecodeCommandLine line;
  bool haveInput = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help") {
      line.action = DecodeCommandLine::kHelp;
      return line;
    }
    std::string option = arg;
    std::string value;
    bool hasValue = false;
    if (arg.starts_with("--") && arg.find('=') != std::string::npos) {
      option = arg.substr(0, arg.find('='));
      value = arg.substr(arg.find('=') + 1);
      hasValue = true;
    }
    if (option == "-o" || option == "--bytes" || option == "--budget" || option == "--max-memory") {
      if (!hasValue) {
        if (i + 1 == args.size()) return UsageError("option '" + option + "' needs a value");
        value = args[++i];
      }
      uint64_t n = 0;
      if (option == "-o") {
        if (value.empty()) return UsageError("option '-o' needs a file name");
        line.options.output = value;
      } else if (option == "--bytes") {
        if (!ParseCount(value, UINT64_MAX, n)) return UsageError("--bytes '" + value + "' is not a whole number");
        line.options.bytes = n;
      } else if (option == "--max-memory") {
        if (!ParseCount(value, kMaxMemoryMB, n) || n == 0) {
          return UsageError("--max-memory '" + value + "' is not a whole number of megabytes in 1.." +
                            std::to_string(kMaxMemoryMB));
        }
        line.options.maxMemoryMB = n;
      } else {
        if (!ParseCount(value, INT32_MAX, n)) {
          return UsageError("--budget '" + value + "' is not a whole number in 0..2147483647");
        }
        line.options.budget = static_cast<int64_t>(n);
      }
    } else if (arg.starts_with("-")) {
      return UsageError("unknown option '" + arg + "'");
    } else if (haveInput) {
      return UsageError("unexpected argument '" + arg + "'");
    } else {
      line.options.input = arg;
      haveInput = true;
    }
  }
  return line;
}

}  // namespace quarlo
