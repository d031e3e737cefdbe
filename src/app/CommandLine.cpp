// Parsing the quarlo command line.
#include "app/CommandLine.h"

namespace quarlo {

// Turns the argument words into a CommandLine that says what to do, with which options, or why the
// words cannot be run. One pass from left to right fills the options, and the first word it cannot
// accept ends the pass through UsageError. Nothing is printed here: the texts and the result are
// left to the caller.
const char* const kUsageLine = "usage: quarlo [--kind 0|1|6|7] [--no-dump] [--help] [--version]";

const char* const kHelpText =
    "Usage: quarlo [--kind K] [--no-dump]\n"
    "Encodes the wavelet coefficients of inp.dat, with the width, height, level\n"
    "count and byte budget of param.asc, both in the working folder, into comp.dat,\n"
    "and writes the coefficients as loaded to _temp.in.txt: a text listing, band\n"
    "by band, of every value with its level, band, column and row, for checking\n"
    "what the coder was given.\n"
    "\n"
    "  --kind K    coefficient coder: 1 set partitioning (the default),\n"
    "              0 embedded zero-tree, 6 framelet with run-length coded\n"
    "              significance, 7 framelet with quality layers; kinds 6 and 7\n"
    "              ask for the quality layers and read the answers from\n"
    "              standard input\n"
    "  --no-dump   do not write _temp.in.txt (an earlier one is left as it was);\n"
    "              comp.dat is the same either way\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n";

namespace {

bool ParseKind(const std::string& text, int& kind) {
  // Only the coders that code coefficient data can be chosen.
  for (const int k : {0, 1, 6, 7}) {
    // The text must match exactly, so "01", "+1" and an empty value are refused and kind keeps its
    // value.
    if (text == std::to_string(k)) {
      kind = k;
      return true;
    }
  }
  return false;
}

CommandLine UsageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::kUsageError;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "--version") {
      line.action = arg == "--help" ? CommandLine::kHelp : CommandLine::kVersion;
      // Later words go unchecked: "--help --bogus" asks for help, while "--bogus --help" is a
      // usage error.
      return line;
    }
    if (arg == "--no-dump") {
      line.options.writeDump = false;
      continue;
    }
    std::string value;
    if (arg == "--kind") {
      if (i + 1 == args.size()) return UsageError("option '--kind' needs a value");
      // Takes the next word whatever it looks like, so "--kind --no-dump" fails as a bad kind.
      // When --kind is repeated, the last one wins.
      value = args[++i];
    } else if (arg.starts_with("--kind=")) {
      value = arg.substr(7);
    } else if (arg.starts_with("-")) {
      return UsageError("unknown option '" + arg + "'");
    } else {
      return UsageError("unexpected argument '" + arg + "'");
    }
    if (!ParseKind(value, line.options.kind)) {
      return UsageError("coder kind '" + value + "' is not one of 0, 1, 6, 7");
    }
  }
  return line;
}

}  // namespace quarlo
