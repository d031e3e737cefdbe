// The quarlo-decode command line: defaults, options in both forms, and
// every usage error.
#include "programs/DecodeCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarlo {
namespace {

// Calls ParseDecodeCommandLine directly with argument lists and inspects the action, options and
// error text it returns; no program is started. The first test covers accepted lines, from the
// empty one with its defaults to values in both spellings. The second passes lines that must end
// in kUsageError and looks for the expected words in the error.
TEST(DecodeCommandLine, OptionsAndDefaults) {
  const DecodeCommandLine none = ParseDecodeCommandLine({});
  EXPECT_EQ(none.action, DecodeCommandLine::kRun);
  EXPECT_EQ(none.options.input, "comp.dat");
  EXPECT_EQ(none.options.output, "dec.dat");
  EXPECT_FALSE(none.options.bytes);
  EXPECT_FALSE(none.options.budget);
  EXPECT_EQ(none.options.reconstruction, Kind8Reconstruction::kFixed);

  const DecodeCommandLine all = ParseDecodeCommandLine({"in/x.dat", "-o", "y.dat", "--bytes=12", "--budget", "0"});
  EXPECT_EQ(all.action, DecodeCommandLine::kRun);
  EXPECT_EQ(all.options.input, "in/x.dat");
  EXPECT_EQ(all.options.output, "y.dat");
  EXPECT_EQ(all.options.bytes, 12u);
  EXPECT_EQ(all.options.budget, 0);

  // The largest accepted budget, the top of a 32-bit signed int; one more is refused in
  // UsageErrors.
  EXPECT_EQ(ParseDecodeCommandLine({"--budget=2147483647"}).options.budget, 2147483647);
  const std::vector<std::pair<std::string, Kind8Reconstruction>> rules = {{"fixed", Kind8Reconstruction::kFixed},
                                                                          {"adaptive", Kind8Reconstruction::kAdaptive},
                                                                          {"middle", Kind8Reconstruction::kMiddle}};
  for (const auto& [name, rule] : rules) {
    EXPECT_EQ(ParseDecodeCommandLine({"--reconstruction", name}).options.reconstruction, rule) << name;
    EXPECT_EQ(ParseDecodeCommandLine({"--reconstruction=" + name}).options.reconstruction, rule) << name;
  }
  // Help ends the reading at once: x passes as the input, and --bogus after the help option is not
  // reported.
  EXPECT_EQ(ParseDecodeCommandLine({"x", "--help", "--bogus"}).action, DecodeCommandLine::kHelp);
}

TEST(DecodeCommandLine, UsageErrors) {
  // An option takes the next argument as its value even when that begins with a dash, so '--bytes
  // -1' is a bad number, not an unknown option. A missing file name and an empty one have
  // different messages.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--kind", "1"}, "unknown option '--kind'"},
      {{"-x"}, "unknown option '-x'"},
      {{"a", "b"}, "unexpected argument 'b'"},
      {{"-o"}, "option '-o' needs a value"},
      {{"-o", ""}, "option '-o' needs a file name"},
      {{"--bytes"}, "option '--bytes' needs a value"},
      {{"--bytes", "-1"}, "--bytes '-1' is not a whole number"},
      {{"--bytes=1k"}, "--bytes '1k' is not a whole number"},
      {{"--budget", "2147483648"}, "--budget '2147483648' is not a whole number in 0..2147483647"},
      {{"--budget="}, "--budget '' is not a whole number"},
      {{"--reconstruction"}, "option '--reconstruction' needs a value"},
      {{"--reconstruction", "Middle"}, "--reconstruction 'Middle' is not one of fixed, adaptive, middle"},
  };
  for (const auto& [args, error] : cases) {
    const DecodeCommandLine line = ParseDecodeCommandLine(args);
    EXPECT_EQ(line.action, DecodeCommandLine::kUsageError) << error;
    // A search, not a comparison, so more text may surround the expected words.
    EXPECT_NE(line.error.find(error), std::string::npos) << line.error;
  }
}

}  // namespace
}  // namespace quarlo
