// Test helpers of the decoder: generated coefficient frames in the inp.dat
// layout, encoded with the real encoder into a chunk payload, and decoded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/QualityLayers.h"
#include "decoder/CImageDec.h"
#include "frame/CFrameDWT.h"

namespace quarlo::decode_testing {

enum class Shape {
  kPhoto,    // large approximation, details shrinking toward finer levels, both signs
  kUniform,  // every coefficient uniform in (-100, 100)
  kSparse,   // mostly zeros, a few large values
  kHalves,   // whole and half values, so that rounding ties matter
};

struct Frame {
  int width;
  int height;
  int levels;
  std::vector<float> values;  // W x H, pyramid layout
};

// A frame of the shape; its largest magnitude is positive, so that a
// framelet layer over all coefficients starts from the frame's top bit
// plane, and has a fraction below one half.
Frame MakeFrame(int width, int height, int levels, Shape shape, uint32_t seed);

// The frame's coefficients in a CFrameDWT, as the encoder takes them.
std::unique_ptr<CFrameDWT> LoadFrame(const Frame& frame);

// The frame coded by the image encoder with the kind and budget; layers give
// the quality-layer answers of kinds 6 and 7.
ChunkPayload Encode(const Frame& frame, int kind, int budget, const QualityLayers& layers = {});

// Quality layers from percentages, n entries each.
QualityLayers Layers(std::vector<float> coefPercent, std::vector<float> bitPercent);

DecodeResult Decode(const ChunkPayload& payload, const DecodeOptions& options = {});

// Bit for bit the same values.
bool SameValues(const CDecodedFrame& a, const CDecodedFrame& b);

double MeanSquaredError(const Frame& frame, const CDecodedFrame& decoded);

// The exponent of the frame's first bit plane, as the header carries it.
int TopExponent(const Frame& frame);

}  // namespace quarlo::decode_testing
