// Decoder of coder kind 7, the quality-layer framelet coder, as far as the
// stream carries what decoding needs:
//  - layer 0 starts from the frame's largest magnitude, which the header's
//    exponent gives; a later layer starts from the largest magnitude the
//    frame has after the layers before it, which the stream does not record,
//    so decoding ends with layer 0;
//  - with one layer, its share is the whole budget, and the stream decodes
//    like the zero-tree kinds (to the budget, or to the end of the data);
//  - with several, layer 0's share is its bit-budget percentage of the
//    budget, which the header holds only as a whole number: given the budget,
//    decoding goes up to the limit that whole percentage gives, below which
//    layer 0 certainly codes; without it nothing past the header is certain.
// Mirror of CFrameletEncQL: the 5-bit exponent field, then one DecodeLayer.
#pragma once

#include <cstdint>
#include <optional>

#include "decoder/ArithDecoder.h"
#include "decoder/CDecodeLimit.h"
#include "decoder/CImageDec.h"
#include "decoder/StreamHeader.h"

namespace quarlo {

// Decodes into result (frame, planes, note); budget as DecodeOptions has it.
void DecodeQualityLayers(const StreamHeader& header, ArithDecoder& decoder, CDecodeLimit& limit,
                         const std::optional<int64_t>& budget, DecodeResult& result);

// The share of the bit budget that layer i of kind 7 or the limit step of
// kind 6 gives a bit percentage known as the whole number percent: the
// single-precision product of percent / 100, the budget and 8, floored.
// A whole percentage below the entered one gives a share no larger.
int64_t WholePercentShare(int percent, int64_t budget);

}  // namespace quarlo
