// The quarlo program: parses the command line and runs the encoder.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ExitStatus.h"
#include "app/RunEncoder.h"

int main(int argc, char** argv) {
  using namespace quarlo;
  const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (line.action) {
    case CommandLine::kHelp:
      std::fputs(kHelpText, stdout);
      return kExitSuccess;
    case CommandLine::kVersion:
      std::printf("quarlo %s\n", QUARLO_VERSION);
      return kExitSuccess;
    case CommandLine::kUsageError:
      std::fprintf(stderr, "quarlo: %s; %s\n", line.error.c_str(), kUsageLine);
      return kExitUsage;
    case CommandLine::kRun:
      break;
  }
  try {
    const int status = RunEncoder(line.options, stdin, stdout, stderr);
    // The exit status of param.asc errors is the -1 of the original entry.
    return status == kExitBadParameters ? -1 : status;
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fputs("quarlo: out of memory\n", stderr);
    return kExitOutOfMemory;
  }
}
