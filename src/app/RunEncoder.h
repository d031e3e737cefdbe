// One run of the encoder over the fixed files of the working folder:
// param.asc and inp.dat in, comp.dat and _temp.in.txt out.
#pragma once

#include <cstdint>
#include <cstdio>

#include "bitio/COutBitBuffer.h"

namespace quarlo {

struct RunOptions {
  int kind = 1;  // coefficient coder of the header's kind field
  // Whether _temp.in.txt is written: the coefficients as loaded, as text, to
  // check what the encoder read; a large frame makes it large.
  bool dump = true;
  // Where comp.dat's payload is cut; smaller than the format's limit only in tests.
  uint32_t payloadLimit = COutBitBuffer::kChunkLimit;
};

// Prints the start-up lines and the parameter echo on out, asks the layered
// coders' questions on out and reads the answers from in, and writes the
// outputs under temporary names that replace comp.dat and _temp.in.txt (when
// options.dump) only when everything succeeded. A stream cut at the payload limit is a warning
// line on err. Every failure leaves as QuarloError, whose kind tells what
// failed, with out flushed and the temporaries removed; allocation failure
// leaves as std::bad_alloc.
void RunEncoder(const RunOptions& options, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace quarlo
