// The quarlo command line: no arguments runs the default coder; --kind picks
// another, --help and --version answer and exit.
#pragma once

#include <string>
#include <vector>

#include "app/RunEncoder.h"

namespace quarlo {

struct EncodeCommandLine {
  enum Action { kRun, kHelp, kVersion, kUsageError };

  Action action = kRun;
  RunOptions options;
  std::string error;  // for kUsageError: what was wrong, without the usage
};

// Arguments after the program name, in the convention of OptionReader: the
// first bad argument makes a usage error.
EncodeCommandLine ParseEncodeCommandLine(const std::vector<std::string>& args);

// The one-line synopsis that follows a usage error, and the --help text.
inline constexpr const char* kEncodeUsageLine = "usage: quarlo [--kind 0|1|6|7|8] [--no-dump] [--help] [--version]";
extern const char* const kEncodeHelpText;

}  // namespace quarlo
