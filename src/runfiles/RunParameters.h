// The run parameters of param.asc: width, height, level count and budget.
#pragma once

#include <cstdio>
#include <string>

namespace quarlo {

struct RunParameters {
  int width = 0;   // W, 1..8191, a multiple of 2^(L+1)
  int height = 0;  // H, 1..8191, a multiple of 2^(L+1)
  int levels = 0;  // L, 1..15
  int budget = 0;  // bytes of coefficient data after the stream header, >= 0
};

// Reads four decimal integers separated by any white space; each value is
// the whole token up to the next white space, so "0x64" or "16.0" is refused
// rather than read as 0 or 16. Text after the fourth value is ignored. Throws QuarloError
// naming the file, the value and the rule when the file cannot be read, holds
// fewer than four integers or a non-number, or a value is out of range.
RunParameters ReadRunParameters(const std::string& fileName);

// Writes the four values on one line, as ReadRunParameters reads them back,
// into an open file and flushes it. Throws QuarloError naming name when
// they cannot be written.
void WriteRunParameters(std::FILE* file, const std::string& name, const RunParameters& p);

}  // namespace quarlo
