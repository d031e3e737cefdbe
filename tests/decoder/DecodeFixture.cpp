// Generated frames and the encode/decode round trip through the libraries.
#include "DecodeFixture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <random>

#include "app/CImageEnc.h"
#include "base/FloorLog2.h"
#include "bitio/COutBitBuffer.h"
#include "frame/CFrameDWT.h"
#include "frame/CFrameRawY.h"

namespace quarlo::decode_testing {

namespace {

// Level (0 finest) of layout position (x, y); the coarsest approximation is
// given levels.
int LevelOf(int x, int y, int width, int height, int levels) {
  // Passing the midpoint in either direction is enough to belong to a detail band. With width 16
  // and 2 levels, on row 0, x = 9 gives level 0 (9 >= 8), x = 5 gives level 1 (5 >= 4) and x = 3
  // falls through to 2, the approximation.
  for (int l = 0; l < levels; ++l) {
    if (x >= (width >> (l + 1)) || y >= (height >> (l + 1))) return l;
  }
  return levels;
}

// The sign is drawn first for every shape, even where it goes unused. Adding, dropping or
// reordering draws changes every later value of a frame for the same seed.
float Draw(Shape shape, int level, int levels, std::mt19937& rng) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float sign = unit(rng) < 0.5f ? -1.0f : 1.0f;
  switch (shape) {
    case Shape::kPhoto: {
      if (level == levels) return 200.0f + 1500.0f * unit(rng);
      // Laplacian details whose scale doubles per coarser level.
      const float scale = 3.0f * static_cast<float>(1 << level);
      // The factor 0.999 keeps the logarithm's argument above zero, so the result is finite: at
      // most about 6.9 times scale.
      return sign * -scale * std::log(1.0f - 0.999f * unit(rng));
    }
    case Shape::kUniform:
      return 200.0f * unit(rng) - 100.0f;
    case Shape::kSparse:
      return unit(rng) < 0.03f ? sign * 600.0f * unit(rng) : 0.0f;
    case Shape::kHalves:
      // Multiples of one half: a draw of 0.33 gives 13.2, floored to 13, hence 6.5.
      return sign * std::floor(unit(rng) * 40.0f) / 2.0f;
  }
  return 0.0f;
}

}  // namespace

// Needs at least one coefficient, because the largest element is dereferenced at the end. A peak
// of -812.7 becomes 812.25.
Frame MakeFrame(int width, int height, int levels, Shape shape, uint32_t seed) {
  Frame f{width, height, levels, std::vector<float>(static_cast<size_t>(width) * static_cast<size_t>(height))};
  std::mt19937 rng(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      f.values[static_cast<size_t>(y) * width + x] = Draw(shape, LevelOf(x, y, width, height, levels), levels, rng);
    }
  }
  // The largest magnitude made positive, with a fraction below one half so
  // that no rounded magnitude reaches twice the first threshold.
  const auto top =
      std::max_element(f.values.begin(), f.values.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
  *top = std::floor(std::fabs(*top)) + 0.25f;
  return f;
}

std::unique_ptr<CFrameDWT> LoadFrame(const Frame& frame) {
  auto dwt = std::make_unique<CFrameDWT>(frame.width, frame.height, static_cast<unsigned>(frame.levels), 0.0f, 18);
  std::vector<uint8_t> bytes(frame.values.size() * 4);
  for (size_t i = 0; i < frame.values.size(); ++i) {
    const uint32_t bits = std::bit_cast<uint32_t>(frame.values[i]);
    // Least significant byte first whatever the host's byte order: 1.0f, bits 0x3F800000, becomes
    // 00 00 80 3F.
    for (int k = 0; k < 4; ++k) bytes[4 * i + k] = static_cast<uint8_t>(bits >> (8 * k));
  }
  dwt->LoadCoefficients(bytes.data(), bytes.size());
  return dwt;
}

ChunkPayload Encode(const Frame& frame, int kind, int budget, const QualityLayers& layers) {
  // Coefficients are loaded afresh for each call, so one Frame can be encoded repeatedly with
  // different budgets.
  const std::unique_ptr<CFrameDWT> owned = LoadFrame(frame);
  CFrameDWT& dwt = *owned;
  COutBitBuffer sink;
  CFrameRawY raw(static_cast<uint32_t>(frame.width), static_cast<uint32_t>(frame.height));
  std::FILE* console = std::tmpfile();
  CImageEnc encoder(sink, raw, stdin, console);
  encoder.Encode(budget, dwt, kind, layers);
  std::fclose(console);
  return {sink.FinishPayload(), false};
}

QualityLayers Layers(std::vector<float> coefPercent, std::vector<float> bitPercent) {
  QualityLayers layers;
  // The count comes from coefPercent alone, so bitPercent must have the same length, and both must
  // fit the destination arrays.
  layers.count = static_cast<int>(coefPercent.size());
  std::copy(coefPercent.begin(), coefPercent.end(), layers.coefPercent);
  std::copy(bitPercent.begin(), bitPercent.end(), layers.bitPercent);
  return layers;
}

DecodeResult Decode(const ChunkPayload& payload, const DecodeOptions& options) {
  return CImageDec(payload, "comp.dat").Decode(options);
}

bool SameValues(const CDecodedFrame& a, const CDecodedFrame& b) {
  if (a.Size() != b.Size()) return false;
  for (size_t i = 0; i < a.Size(); ++i) {
    // Comparing bits tells 0.0 from -0.0 and lets identical NaNs match, unlike float equality.
    if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) return false;
  }
  return true;
}

// The frame sets the range, so decoded must hold at least as many values.
double MeanSquaredError(const Frame& frame, const CDecodedFrame& decoded) {
  double sum = 0;
  for (size_t i = 0; i < frame.values.size(); ++i) {
    const double d = static_cast<double>(frame.values[i]) - decoded[i];
    sum += d * d;
  }
  return sum / static_cast<double>(frame.values.size());
}

int TopExponent(const Frame& frame) {
  float top = 0;
  // Magnitudes are compared, so a negative peak counts too; an all-zero frame leaves top at 0.
  for (const float v : frame.values) top = std::max(top, std::fabs(v));
  return MagnitudeExponent(top);
}

}  // namespace quarlo::decode_testing
