// The quarlo-decode program: reads a comp.dat chunk, decodes it and writes
// the coefficients in the layout of inp.dat. Exit statuses: 0 decoded (also
// when a layered stream could be decoded only in part: a line on standard
// error says where and why), 2 usage error, 3 unreadable or invalid input
// (chunk, header, damaged stream, param.asc), 5 output not written, 7 out of
// memory.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "decoder/RunDecoder.h"
#include "programs/DecodeCommandLine.h"
#include "programs/ProcessSetup.h"
#include "programs/ProgramExit.h"

namespace {

using namespace quarlo;

// Whatever is wrong with what is read, the stream or its param.asc, is bad input.
constexpr ExitTable kExits{
    .program = "quarlo-decode",
    .usageSeparator = "; ",
    .usage = kDecodeUsageLine,
    .usageError = kExitUsage,
    .badParameters = kExitBadInput,
    .badInput = kExitBadInput,
    .badAnswer = kExitBadInput,
    .outputFailed = kExitOutputFailed,
    .cannotCode = kExitBadInput,
    .outOfMemory = kExitOutOfMemory,
};

}  // namespace

int main(int argc, char** argv) {
  PrepareProcess();
  const DecodeCommandLine line =
      ParseDecodeCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (const std::optional<int> answer = AnswerWithoutRunning(kExits, line, kDecodeHelpText, QUARLO_VERSION))
    return *answer;
  return RunAndReport(kExits, [&] {
    RunDecoder(line.options, stdout, stderr);
    return kExitSuccess;
  });
}
