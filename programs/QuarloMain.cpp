// The quarlo program: parses the command line and runs the encoder.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/RunEncoder.h"
#include "programs/EncodeCommandLine.h"
#include "programs/ProcessSetup.h"
#include "programs/ProgramExit.h"

namespace {

using namespace quarlo;

// Answers help, version and usage errors straight from the parsed command line, and otherwise
// gives the options and the three standard streams to RunEncoder. Errors it throws come back
// through RunAndReport, and this table gives each kind its own status.
constexpr ExitTable kExits{
    .program = "quarlo",
    .usageSeparator = "; ",
    .usage = kEncodeUsageLine,
    .usageError = kExitUsage,
    .badParameters = kExitBadParameters,
    .badInput = kExitBadInput,
    .badAnswer = kExitBadAnswer,
    .outputFailed = kExitOutputFailed,
    .cannotCode = kExitCannotCode,
    .outOfMemory = kExitOutOfMemory,
};

}  // namespace

int main(int argc, char** argv) {
  PrepareProcess();
  const EncodeCommandLine line =
      ParseEncodeCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (const std::optional<int> answer = AnswerWithoutRunning(kExits, line, kEncodeHelpText, QUARLO_VERSION))
    return *answer;
  return RunAndReport(kExits, [&] {
    // RunEncoder's return counts as success, so a failure reaches the exit status only as an
    // exception.
    RunEncoder(line.options, stdin, stdout, stderr);
    return kExitSuccess;
  });
}
