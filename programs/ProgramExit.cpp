// Turning a program's failures into an error line and an exit status.
#include "programs/ProgramExit.h"

#include <cstdio>
#include <new>

#include "base/PrintableText.h"

namespace quarlo {

// Ends a program's run with one error line and a status from its table. RunAndReport calls the
// program's work and passes a caught QuarloError to ReportFailure, which prints the message and
// asks StatusOf for the number to return. Exceptions other than QuarloError and bad_alloc pass
// through to the caller.
int ExitTable::StatusOf(ErrorKind kind) const {
  switch (kind) {
    case ErrorKind::kUsage:
      return usageError;
    case ErrorKind::kBadParameters:
      return badParameters;
    case ErrorKind::kBadInput:
      return badInput;
    case ErrorKind::kBadAnswer:
      return badAnswer;
    case ErrorKind::kOutputFailed:
      return outputFailed;
    case ErrorKind::kCannotCode:
      return cannotCode;
    case ErrorKind::kOutOfMemory:
      return outOfMemory;
  }
  return kExitFailure;
}

int ReportFailure(const ExitTable& table, ErrorKind kind, const std::string& message) {
  std::fflush(stdout);
  const std::string line = Printable(message);
  if (kind == ErrorKind::kUsage) {
    std::fprintf(stderr, "%s: %s%s%s\n", table.program, line.c_str(), table.usageSeparator, table.usage);
  } else {
    std::fprintf(stderr, "%s: %s\n", table.program, line.c_str());
  }
  return table.StatusOf(kind);
}

int RunAndReport(const ExitTable& table, const std::function<int()>& run) {
  try {
    return run();
  } catch (const QuarloError& e) {
    return ReportFailure(table, e.Kind(), e.what());
  } catch (const std::bad_alloc&) {
    // Printed directly instead of through ReportFailure, which would build strings and so might
    // need memory again.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: out of memory\n", table.program);
    return table.outOfMemory;
  }
}

}  // namespace quarlo
