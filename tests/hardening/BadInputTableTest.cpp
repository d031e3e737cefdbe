// One test per row of the bad-input table (tests/data/hardening/
// bad_inputs.tsv): the program, run in a fresh folder set up as the row says,
// ends with the row's exit status and error, touches no file, and never
// hangs; and docs/errors.md shows exactly these rows.
#include "BadInputTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

namespace quarlo::hardening {
namespace {

const std::string kSourceDir = std::string(QUARLO_TEST_DATA) + "/../..";
const std::string kRowsFile = std::string(QUARLO_TEST_DATA) + "/hardening/bad_inputs.tsv";

class BadInputRowTest : public ::testing::TestWithParam<BadInputRow> {};

TEST_P(BadInputRowTest, EndsWithItsStatusAndMessage) {
  const BadInputRow& row = GetParam();
  SCOPED_TRACE("bad_inputs.tsv line " + std::to_string(row.line) + ": " + row.what);
  const test::ScratchFolder folder;
  SetUpRow(row, folder, kSourceDir);
  const auto before = folder.Entries();
  const test::ProgramRun r = test::RunProgram(row.program, row.args, folder.Path(), row.input, {.timeoutSeconds = 30});

  ASSERT_FALSE(r.timedOut) << "the program hung";
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, row.status) << r.err;
  EXPECT_EQ(r.err.substr(0, row.message.size()), row.message);
  if (row.program == "quarlo" || row.program == "quarlo-decode") {
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line on standard error: " << r.err;
    EXPECT_EQ(r.err.back(), '\n');
  }
  if (row.program == "quarlo") {
    // Usage errors print nothing else; later failures keep the start-up lines.
    EXPECT_EQ(r.out.empty(), row.status == 2) << r.out;
    if (row.status != 2) {
      EXPECT_EQ(r.out.rfind("Quarlo: \n Encode:\n", 0), 0u) << r.out;
    }
  }
  EXPECT_EQ(folder.Entries(), before) << "a failed run changed the folder";
}

std::string RowName(const ::testing::TestParamInfo<BadInputRow>& info) {
  return "line" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInputRowTest, ::testing::ValuesIn(ReadBadInputRows(kRowsFile)), RowName);

// The lines of the table under "## Bad input" in docs/errors.md.
std::vector<std::string> ErrorsPageTableLines() {
  std::ifstream in(kSourceDir + "/docs/errors.md");
  std::string line;
  while (std::getline(in, line) && line != "## Bad input") {
  }
  while (std::getline(in, line) && line.rfind("|", 0) != 0) {
  }
  std::vector<std::string> lines;
  for (; in && line.rfind("|", 0) == 0; std::getline(in, line)) lines.push_back(line);
  return lines;
}

TEST(BadInputTable, ErrorsPageShowsExactlyTheTestedRows) {
  const std::vector<std::string> shown = ErrorsPageTableLines();
  std::vector<std::string> tested;
  std::istringstream table(MarkdownTable(ReadBadInputRows(kRowsFile)));
  for (std::string line; std::getline(table, line);) tested.push_back(line);
  for (const std::string& line : tested) {
    if (std::find(shown.begin(), shown.end(), line) == shown.end()) ADD_FAILURE() << "docs/errors.md lacks: " << line;
  }
  for (const std::string& line : shown) {
    if (std::find(tested.begin(), tested.end(), line) == tested.end())
      ADD_FAILURE() << "docs/errors.md row untested: " << line;
  }
  EXPECT_TRUE(shown == tested) << "same rows in the same order; regenerate the table with quarlo_bad_input_table";
}

}  // namespace
}  // namespace quarlo::hardening
