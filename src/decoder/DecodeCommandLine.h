// The quarlo-decode command line:
//   quarlo-decode [comp.dat] [-o dec.dat] [--bytes N] [--budget B] [--max-memory MB]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarlo {

struct DecodeCommandLine {
  enum Action { kRun, kHelp, kUsageError };

  Action action = kRun;
  std::string input = "comp.dat";
  std::string output = "dec.dat";
  std::optional<uint64_t> bytes;   // decode only this many payload bytes
  std::optional<int64_t> budget;   // bytes of coefficient data the stream was coded with
  std::optional<uint64_t> maxMemoryMB;  // refuse streams whose decoding may need more
  std::string error;               // for kUsageError: what was wrong, without the usage
};

// Arguments after the program name, left to right: --help ends the reading,
// the first bad argument makes a usage error. Options take their value as
// the next argument or after '='.
DecodeCommandLine ParseDecodeCommandLine(const std::vector<std::string>& args);

extern const char* const kDecodeUsageLine;
extern const char* const kDecodeHelpText;

}  // namespace quarlo
