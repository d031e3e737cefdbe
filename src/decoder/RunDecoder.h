// One run of the decoder: a comp.dat chunk in, the coefficients in the
// layout of inp.dat out, moved into place only when complete.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "decoder/Kind8Reconstruction.h"

namespace quarlo {

struct DecodeRunOptions {
  std::string input = "comp.dat";
  std::string output = "dec.dat";
  std::optional<uint64_t> bytes;  // decode only this many payload bytes
  std::optional<int64_t> budget;  // bytes of coefficient data the stream was coded with
  Kind8Reconstruction reconstruction = kDefaultKind8Reconstruction;  // kind 8 only
  std::optional<uint64_t> maxMemoryMB;                               // refuse streams whose decoding may need more
};

// Decodes options.input under the budget given, or else that of a param.asc
// beside the input (which must allow the stream's length), writes
// options.output and prints one result line on out. A file cut short decodes
// as the prefix it holds. One line on err gathers what a successful run must
// tell: the cut, a --bytes past the end, the budget taken from param.asc, a
// layered stream decoded only in part. Every failure leaves as QuarloError, whose kind tells what failed;
// allocation failure as std::bad_alloc.
void RunDecoder(const DecodeRunOptions& options, std::FILE* out, std::FILE* err);

}  // namespace quarlo
