// The quarlo-decode command line:
//   quarlo-decode [comp.dat] [-o dec.dat] [--bytes N] [--budget B] [--max-memory MB]
#pragma once

#include <string>
#include <vector>

#include "decoder/RunDecoder.h"

namespace quarlo {

struct DecodeCommandLine {
  enum Action { kRun, kHelp, kUsageError };

  Action action = kRun;
  DecodeRunOptions options;
  std::string error;  // for kUsageError: what was wrong, without the usage
};

// Arguments after the program name, left to right: --help ends the reading,
// the first bad argument makes a usage error. Options take their value as
// the next argument or after '='.
DecodeCommandLine ParseDecodeCommandLine(const std::vector<std::string>& args);

inline constexpr const char* kDecodeUsageLine =
    "usage: quarlo-decode [comp.dat] [-o dec.dat] [--bytes N] [--budget B] [--max-memory MB] [--help]";
extern const char* const kDecodeHelpText;

}  // namespace quarlo
