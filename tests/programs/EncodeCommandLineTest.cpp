// The command line: the coder kinds that can be chosen, help and version,
// and every kind of usage error.
#include "programs/EncodeCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarlo {
namespace {

// Drives ParseEncodeCommandLine with two tables of argument lists, one for lines it accepts and
// one for lines it refuses. Arguments count from left to right: a repeated --kind replaces the
// earlier value, and the first help, version or mistake decides the action. Options read before
// that point are kept, so '--kind 7 --help' still reports kind 7.
TEST(EncodeCommandLineTest, ReadsActionsAndKinds) {
  struct Case {
    std::vector<std::string> args;
    EncodeCommandLine::Action action;
    int kind;
    // True by default, so that just the --no-dump rows need to spell out a fourth value.
    bool dump = true;
  };
  const Case cases[] = {
      {{}, EncodeCommandLine::kRun, 1},
      {{"--kind", "0"}, EncodeCommandLine::kRun, 0},
      {{"--kind", "1"}, EncodeCommandLine::kRun, 1},
      {{"--kind", "6"}, EncodeCommandLine::kRun, 6},
      {{"--kind=7"}, EncodeCommandLine::kRun, 7},
      {{"--kind", "0", "--kind=6"}, EncodeCommandLine::kRun, 6},
      {{"--help"}, EncodeCommandLine::kHelp, 1},
      {{"--version"}, EncodeCommandLine::kVersion, 1},
      // Help and version answer at once, whatever follows them.
      {{"--kind", "7", "--help", "--bogus"}, EncodeCommandLine::kHelp, 7},
      {{"--version", "stray"}, EncodeCommandLine::kVersion, 1},
      {{"--no-dump"}, EncodeCommandLine::kRun, 1, false},
      {{"--kind", "0", "--no-dump"}, EncodeCommandLine::kRun, 0, false},
      {{"--no-dump", "--kind=6", "--no-dump"}, EncodeCommandLine::kRun, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const EncodeCommandLine line = ParseEncodeCommandLine(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.options.kind, c.kind);
    EXPECT_EQ(line.options.dump, c.dump);
    // An accepted line leaves the error empty, also when an unknown option follows --help.
    EXPECT_EQ(line.error, "");
  }
}

TEST(EncodeCommandLineTest, NamesTheFirstBadArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The kind is matched as written, not as a number, so '01' is refused although 1 is a kind. A
  // lone '-' counts as a positional argument, and '--bogus --help' fails because the mistake comes
  // first.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-k", "1"}, "unknown option '-k'"},
      {{"-"}, "unexpected argument '-'"},
      {{"comp.dat"}, "unexpected argument 'comp.dat'"},
      {{"--kind", "1", "extra"}, "unexpected argument 'extra'"},
      {{"--kind"}, "option '--kind' needs a value"},
      {{"--kind="}, "coder kind '' is not one of 0, 1, 6, 7, 8"},
      // The other kinds code no coefficient data at all.
      {{"--kind", "2"}, "coder kind '2' is not one of 0, 1, 6, 7, 8"},
      {{"--kind", "15"}, "coder kind '15' is not one of 0, 1, 6, 7, 8"},
      {{"--kind", "-1"}, "coder kind '-1' is not one of 0, 1, 6, 7, 8"},
      {{"--kind", "01"}, "coder kind '01' is not one of 0, 1, 6, 7, 8"},
      {{"--kind", "x"}, "coder kind 'x' is not one of 0, 1, 6, 7, 8"},
      {{"--bogus", "--help"}, "unknown option '--bogus'"},
      {{"--KIND", "1"}, "unknown option '--KIND'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const EncodeCommandLine line = ParseEncodeCommandLine(c.args);
    EXPECT_EQ(line.action, EncodeCommandLine::kUsageError);
    // Compared whole, so the parser's error must carry neither the program name nor a usage text.
    EXPECT_EQ(line.error, c.error);
  }
}

}  // namespace
}  // namespace quarlo
