// One convention for the arguments of every program, read left to right:
// -h/--help and --version answer at once where they stand (after a bad
// argument the usage error comes first); an option takes its value as the
// next argument or after '=' ("--kind 7" or "--kind=7"); an argument that
// does not start with '-' (or is "-" alone, standard input or output) is a
// positional one. Errors use the same words in every program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarlo {

// A command line the program cannot run; the parsers turn it into their
// usage error.
struct UsageProblem final {
  std::string message;
};

enum class InfoRequest { kNone, kHelp, kVersion };

// The request an argument makes: -h or --help, --version, or none.
InfoRequest InfoRequestOf(const std::string& arg);

// Thrown by the reader where help or version is asked for: the rest of the
// command line is not read.
struct InfoAnswer final {
  InfoRequest request;
};

// Throws InfoAnswer when arg asks for help or version.
void AnswerInfoRequest(const std::string& arg);

class OptionReader final {
 public:
  struct Item {
    std::string option;  // "-o", "--bpp", ...; empty for a positional argument
    std::string value;   // the option's value, or the positional argument
  };

  // Reads args from index first; valueOptions take a value, flags none.
  OptionReader(const std::vector<std::string>& args, size_t first, std::vector<std::string> valueOptions,
               std::vector<std::string> flags = {});

  // The next item; false after the last. Throws InfoAnswer for -h, --help
  // or --version, and UsageProblem for an unknown option, an option without
  // its value, or a value given to a flag.
  bool Next(Item& item);

 private:
  static bool Takes(const std::vector<std::string>& options, const std::string& option);

  const std::vector<std::string>& args;
  size_t next;
  std::vector<std::string> valueOptions;
  std::vector<std::string> flags;
};

// The value of option as a whole number in lo..hi; otherwise throws
// UsageProblem "<option> '<text>' is not <rule>".
int64_t WholeValue(const std::string& option, const std::string& text, int64_t lo, int64_t hi, const char* rule);
// A positive finite number (--bpp).
double PositiveValue(const std::string& option, const std::string& text);
// A level count, 1..15.
int LevelsValue(const std::string& option, const std::string& text);
// A coder kind that codes coefficient data (kCodingKinds).
int KindValue(const std::string& text);

// Puts a positional argument into slot, or throws "unexpected argument" when
// slot is already taken.
void TakePositional(std::string& slot, const std::string& arg);

// A parsed command line of type Line (actions kHelp, kVersion, kUsageError
// and its own): read fills it, and a request for help or version or a
// usage problem on the way becomes its action.
template <class Line, class Read>
Line ReadCommandLine(Read&& read) {
  Line line;
  try {
    read(line);
  } catch (const InfoAnswer& answer) {
    line.action = answer.request == InfoRequest::kHelp ? Line::kHelp : Line::kVersion;
  } catch (const UsageProblem& problem) {
    line.action = Line::kUsageError;
    line.error = problem.message;
  }
  return line;
}

}  // namespace quarlo
