// The quarlo-decode command line:
//   quarlo-decode [comp.dat] [-o dec.dat] [--bytes N] [--budget B] [--reconstruction R]
//                 [--max-memory MB]
#pragma once

#include <string>
#include <vector>

#include "decoder/RunDecoder.h"

namespace quarlo {

struct DecodeCommandLine {
  enum Action { kRun, kHelp, kVersion, kUsageError };

  Action action = kRun;
  DecodeRunOptions options;
  std::string error;  // for kUsageError: what was wrong, without the usage
};

// Arguments after the program name, in the convention of OptionReader: the
// first bad argument makes a usage error.
DecodeCommandLine ParseDecodeCommandLine(const std::vector<std::string>& args);

inline constexpr const char* kDecodeUsageLine =
    "usage: quarlo-decode [comp.dat] [-o dec.dat] [--bytes N] [--budget B] [--reconstruction R] [--max-memory MB] "
    "[--help] [--version]";
extern const char* const kDecodeHelpText;

}  // namespace quarlo
