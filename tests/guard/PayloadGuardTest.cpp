// The output guard: every coder kind over generated frames and budgets must
// give the same payload (and, for the framelet coders, the same console
// lines) as the code before the speed work, recorded as 64-bit hashes in
// tests/data/guard/payload_hashes.csv.
//
// Regenerate the table (only when an output change is intended):
//   QUARLO_GUARD_WRITE=$PWD/tests/data/guard/payload_hashes.csv BUILD/bin/quarlo_guard_tests
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/CImageEnc.h"
#include "app/QualityLayers.h"
#include "base/QuarloError.h"
#include "bitio/COutBitBuffer.h"
#include "frame/CFrameDWT.h"
#include "frame/CFrameRawY.h"
#include "guard/GuardFrames.h"
#include "support/ScratchFile.h"

namespace quarlo {
namespace {

using test::GuardFrame;

constexpr int kFullBudget = 2147483647;

QualityLayers Layers(int count) {
  QualityLayers layers;
  layers.count = count;
  const float twoCoef[] = {50.0f, 50.0f};
  const float twoBits[] = {40.0f, 60.0f};
  const float threeCoef[] = {30.0f, 30.0f, 40.0f};
  const float threeBits[] = {20.0f, 30.0f, 50.0f};
  for (int i = 0; i < count; ++i) {
    layers.coefPercent[i] = count == 2 ? twoCoef[i] : threeCoef[i];
    layers.bitPercent[i] = count == 2 ? twoBits[i] : threeBits[i];
  }
  return layers;
}

std::string Hex(uint64_t h) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// One coded run: "returned,payload bytes,payload hash,console hash", or
// "error,message hash" when the coder refuses the frame.
std::string Outcome(const GuardFrame& g, const std::vector<uint8_t>& coefficients, int kind, int layerCount,
                    int budget) {
  CFrameDWT frame(g.width, g.height, static_cast<unsigned>(g.levels), 0.0f, 18);
  frame.LoadCoefficients(coefficients.data(), coefficients.size());
  frame.CheckCoefficients();
  COutBitBuffer sink;
  CFrameRawY raw(static_cast<uint32_t>(g.width), static_cast<uint32_t>(g.height));
  test::ScratchFile input;
  test::ScratchFile console;
  CImageEnc encoder(sink, raw, input.get(), console.get());
  try {
    const int returned = encoder.Encode(budget, frame, kind, Layers(layerCount));
    const std::vector<uint8_t>& payload = sink.FinishPayload();
    const std::string bytes(payload.begin(), payload.end());
    return std::to_string(returned) + "," + std::to_string(bytes.size()) + "," + Hex(test::Fnv1a(bytes)) + "," +
           Hex(test::Fnv1a(console.Text()));
  } catch (const QuarloError& e) {
    return std::string("error,") + Hex(test::Fnv1a(e.what()));
  }
}

// Every case of the guard, keyed "W x H L values seed kind layers budget".
std::map<std::string, std::string> CodeAll() {
  std::map<std::string, std::string> outcomes;
  for (const GuardFrame& g : test::GuardFrameSet()) {
    const std::vector<uint8_t> coefficients = test::GuardCoefficients(g);
    const int budgets[] = {0, 7, g.width * g.height / 8, kFullBudget};
    struct KindLayers {
      int kind;
      int layers;
    };
    const KindLayers runs[] = {{0, 1}, {1, 1}, {6, 2}, {6, 3}, {7, 2}, {7, 3}, {8, 1}};
    for (const KindLayers& run : runs) {
      for (const int budget : budgets) {
        std::ostringstream key;
        key << g.width << "x" << g.height << "," << g.levels << "," << test::GuardValuesName(g.values) << "," << g.seed
            << "," << run.kind << "," << run.layers << "," << budget;
        outcomes[key.str()] = Outcome(g, coefficients, run.kind, run.layers, budget);
      }
    }
  }
  return outcomes;
}

const char* const kHeader = "frame,levels,values,seed,kind,layers,budget,outcome";

TEST(PayloadGuardTest, EveryKindCodesTheRecordedPayloads) {
  const std::map<std::string, std::string> outcomes = CodeAll();
  if (const char* target = std::getenv("QUARLO_GUARD_WRITE")) {
    std::ofstream out(target);
    out << "# Regenerate: QUARLO_GUARD_WRITE=<this file> quarlo_guard_tests\n" << kHeader << "\n";
    for (const auto& [key, outcome] : outcomes) out << key << "," << outcome << "\n";
    ASSERT_TRUE(out.good()) << target;
    GTEST_SKIP() << "wrote " << outcomes.size() << " rows to " << target;
  }

  std::ifstream in(std::string(QUARLO_TEST_DATA) + "/guard/payload_hashes.csv");
  ASSERT_TRUE(in.good()) << "tests/data/guard/payload_hashes.csv is missing";
  std::map<std::string, std::string> recorded;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line == kHeader) continue;
    // The key is the first seven fields, the outcome the rest.
    size_t cut = line.find(',');
    for (int field = 1; field < 7 && cut != std::string::npos; ++field) cut = line.find(',', cut + 1);
    ASSERT_NE(cut, std::string::npos) << line;
    recorded[line.substr(0, cut)] = line.substr(cut + 1);
  }
  ASSERT_EQ(recorded.size(), outcomes.size());
  int mismatches = 0;
  for (const auto& [key, outcome] : outcomes) {
    const auto it = recorded.find(key);
    if (it == recorded.end()) {
      ADD_FAILURE() << "no recorded outcome for " << key;
    } else if (it->second != outcome && ++mismatches <= 20) {
      ADD_FAILURE() << key << ": coded " << outcome << ", recorded " << it->second;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace quarlo
