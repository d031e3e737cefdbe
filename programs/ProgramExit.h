// How the programs end: their exit statuses, each program's table from the
// kind of a library error to its status, and the one runner that turns an
// error into a line on standard error and that status.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "base/QuarloError.h"

namespace quarlo {

// Every status a program exits with; each program's table picks its own.
enum ExitStatus : int {
  kExitSuccess = 0,
  kExitFailure = 1,       // any failure of a program that does not tell them apart
  kExitUsage = 2,         // unknown option, stray argument, bad option value
  kExitBadInput = 3,      // an input missing, unreadable or holding unusable values
  kExitBadAnswer = 4,     // a quality-layer answer unreadable, out of range or missing
  kExitOutputFailed = 5,  // an output cannot be created, written or moved into place
  kExitCannotCode = 6,    // the chosen coder cannot represent this frame
  kExitOutOfMemory = 7,
  kExitBadParameters = 255,  // quarlo's param.asc missing, unreadable or invalid (the -1 of its entry)
};

// One program's way of ending: its name before every error line, the usage
// it shows after a usage error, and its status for each kind of failure.
struct ExitTable {
  const char* program;
  const char* usageSeparator;  // between a usage error's message and the usage
  const char* usage;           // without the final line break
  int usageError;
  int badParameters;
  int badInput;
  int badAnswer;
  int outputFailed;
  int cannotCode;
  int outOfMemory;

  int StatusOf(ErrorKind kind) const;
};

// The table of a program that tells usage errors apart from the other
// failures only; its usage follows the message on the same line.
constexpr ExitTable UsageOrFailureTable(const char* program, const char* usage) {
  return {.program = program,
          .usageSeparator = "; ",
          .usage = usage,
          .usageError = kExitUsage,
          .badParameters = kExitFailure,
          .badInput = kExitFailure,
          .badAnswer = kExitFailure,
          .outputFailed = kExitFailure,
          .cannotCode = kExitFailure,
          .outOfMemory = kExitFailure};
}

// Prints "<program>: <message>" on standard error, followed for a usage
// error by the usage, after flushing standard output so that the lines keep
// their order; returns the table's status for kind.
int ReportFailure(const ExitTable& table, ErrorKind kind, const std::string& message);

// The answer of a command line (a Line with actions kHelp, kVersion and
// kUsageError) that asks for no run: the help text or "<program> <version>"
// on standard output, or the usage error's report; its status. Nothing when
// the program is to run.
template <class Line>
std::optional<int> AnswerWithoutRunning(const ExitTable& table, const Line& line, const char* helpText,
                                        const char* version) {
  switch (line.action) {
    case Line::kHelp:
      std::fputs(helpText, stdout);
      return kExitSuccess;
    case Line::kVersion:
      std::printf("%s %s\n", table.program, version);
      return kExitSuccess;
    case Line::kUsageError:
      return ReportFailure(table, ErrorKind::kUsage, line.error);
    default:
      return std::nullopt;
  }
}

// Runs run and returns its status. A QuarloError becomes its report; an
// allocation failure "<program>: out of memory" and the out-of-memory status.
int RunAndReport(const ExitTable& table, const std::function<int()>& run);

}  // namespace quarlo
