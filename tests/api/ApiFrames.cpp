// The API tests' frames: the sample and a few generated ones.
#include "ApiFrames.h"

#include <cstring>
#include <stdexcept>

#include "guard/GuardFrames.h"
#include "support/FileBytes.h"

namespace quarlo::test {

namespace {

// Reinterprets the bytes as floats in the host's byte order. The copy goes through memcpy because
// a byte buffer carries no float alignment. The size divides down, so up to three trailing bytes
// would be dropped.
std::vector<float> Floats(const std::vector<uint8_t>& bytes) {
  std::vector<float> values(bytes.size() / 4);
  std::memcpy(values.data(), bytes.data(), values.size() * 4);
  return values;
}

}  // namespace

std::vector<ApiFrame> ApiFrames() {
  std::vector<ApiFrame> frames;
  const std::vector<uint8_t> sample = ReadFileBytes(std::string(QUARLO_SAMPLE_DIR) + "/inp.dat");
  // A full frame is 512 x 512 floats of four bytes, 1048576 bytes; a shorter or longer file stops
  // here, before Floats runs.
  if (sample.size() != 512 * 512 * 4) throw std::runtime_error("the sample's inp.dat is missing");
  frames.push_back({"sample", 512, 512, 5, Floats(sample)});
  // Order matters: tests pick frames by index, with the sample at 0, 96x160 at 1 and 32x64 at 2.
  const GuardFrame generated[] = {{96, 160, 4, GuardValues::kSmooth, 5},
                                  {32, 64, 3, GuardValues::kRandom, 7},
                                  {192, 128, 5, GuardValues::kExactHalf, 11}};
  for (const GuardFrame& g : generated) {
    frames.push_back({std::string(GuardValuesName(g.values)) + std::to_string(g.width) + "x" + std::to_string(g.height),
                      g.width, g.height, g.levels, Floats(GuardCoefficients(g))});
  }
  return frames;
}

CoefficientDecoding Decoding(std::optional<int64_t> budget, std::optional<uint64_t> payloadBytes,
                             Reconstruction reconstruction) {
  CoefficientDecoding d;
  d.budget = budget;
  d.payloadBytes = payloadBytes;
  d.reconstruction = reconstruction;
  return d;
}

}  // namespace quarlo::test
