// What a stream can make the decoder do: the symbols a payload can hold, and
// a bound on the memory decoding a header's frame from it takes.
#pragma once

#include <cstdint>

#include "decoder/StreamHeader.h"

namespace quarlo {

// Every symbol of a count model (kinds 0, 1, 6 and 7; not kind 8's binary
// decisions) narrows the arithmetic decoder's interval: the models keep a
// count of at least 1 for each other symbol in a total of at most 257, and
// the interval spans more than 2^14 values, so a symbol consumes more than
// 1/181 of a code bit. No more symbols than this are decoded from bits code
// bits before decoding reads past them.
uint64_t ReachableSymbols(uint64_t bits);

// Kind 8's decisions come within 2^-14 of certainty, yet each still
// narrows the interval: no more of them than this are decoded from bits code
// bits before decoding reads past them.
uint64_t ReachableDecisions(uint64_t bits);

// Bytes the decoder of the header's kind may hold at its peak for a payload
// of payloadBytes: the frame, the coder's state per coefficient, and its
// lists as far as that payload can fill them.
uint64_t DecodeMemoryBound(const StreamHeader& header, uint64_t payloadBytes);

// The bound for the largest frame a header can describe, of the costliest
// kind, with a payload of the format's full size: the default limit.
uint64_t LargestLegalDecodeMemory();

}  // namespace quarlo
