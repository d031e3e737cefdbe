// The bad-input table: rows read from tests/data/hardening/bad_inputs.tsv
// (its header says the format), the set-up each row describes, and the
// Markdown table docs/errors.md shows.
#pragma once

#include <string>
#include <vector>

#include "support/ScratchFolder.h"

namespace quarlo::hardening {

struct BadInputRow {
  int line = 0;  // in the data file
  std::string program;
  std::string what;   // the table's description of the bad input
  std::string setup;  // directives, ';' between them
  std::vector<std::string> args;
  std::string input;  // standard input
  int status = 0;
  std::string message;  // how standard error starts
};

// Throws std::runtime_error naming the line of a malformed row.
std::vector<BadInputRow> ReadBadInputRows(const std::string& fileName);

// Builds the row's files in the folder; sourceDir holds the files copy=
// takes from. Throws std::runtime_error for an unknown directive.
void SetUpRow(const BadInputRow& row, const test::ScratchFolder& folder, const std::string& sourceDir);

// The docs/errors.md table: a header, then one line per row.
std::string MarkdownTable(const std::vector<BadInputRow>& rows);
std::string MarkdownLine(const BadInputRow& row);

// A comp.dat chunk whose payload starts with the header fields
// W,H,L,TAG,E,KIND (mean 0) and, for layered kinds, LAYERS-1 and bit
// shares, then the bytes of HEX and the two closing zero bytes:
// "W,H,L,TAG,E,KIND[,LAYERS-1,SHARE...][:HEX]".
std::string HeaderChunk(const std::string& setup);

// \n, \t, \\ and \xHH.
std::string Unescape(const std::string& text);

}  // namespace quarlo::hardening
