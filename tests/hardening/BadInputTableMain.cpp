// Prints the bad-input table of docs/errors.md from tests/data/hardening/bad_inputs.tsv:
//   quarlo_bad_input_table [ROWS_FILE]
#include <cstdio>
#include <exception>
#include <string>

#include "BadInputTable.h"

// Takes the rows file from the first argument or the test data folder, and prints only after every
// row was read, so a malformed row gives status 1 and no partial table.
int main(int argc, char** argv) {
  const std::string rows = argc > 1 ? argv[1] : std::string(QUARLO_TEST_DATA) + "/hardening/bad_inputs.tsv";
  try {
    std::fputs(quarlo::hardening::MarkdownTable(quarlo::hardening::ReadBadInputRows(rows)).c_str(), stdout);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quarlo_bad_input_table: %s\n", error.what());
    return 1;
  }
  return 0;
}
