// Parsing the quarlo command line.
#include "programs/EncodeCommandLine.h"

namespace quarlo {

const char* const kEncodeHelpText =
    "Usage: quarlo [--kind K]\n"
    "Encodes the wavelet coefficients of inp.dat, with the width, height, level\n"
    "count and byte budget of param.asc, both in the working folder, into comp.dat,\n"
    "and writes the coefficients as loaded to _temp.in.txt.\n"
    "\n"
    "  --kind K    coefficient coder: 1 set partitioning (the default),\n"
    "              0 embedded zero-tree, 6 framelet with run-length coded\n"
    "              significance, 7 framelet with quality layers; kinds 6 and 7\n"
    "              ask for the quality layers and read the answers from\n"
    "              standard input\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n";

namespace {

bool ParseKind(const std::string& text, int& kind) {
  // Only the coders that code coefficient data can be chosen.
  for (const int k : {0, 1, 6, 7}) {
    if (text == std::to_string(k)) {
      kind = k;
      return true;
    }
  }
  return false;
}

EncodeCommandLine UsageError(std::string error) {
  EncodeCommandLine line;
  line.action = EncodeCommandLine::kUsageError;
  line.error = std::move(error);
  return line;
}

}  // namespace

EncodeCommandLine ParseEncodeCommandLine(const std::vector<std::string>& args) {
  EncodeCommandLine line;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "--version") {
      line.action = arg == "--help" ? EncodeCommandLine::kHelp : EncodeCommandLine::kVersion;
      return line;
    }
    std::string value;
    if (arg == "--kind") {
      if (i + 1 == args.size()) return UsageError("option '--kind' needs a value");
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
