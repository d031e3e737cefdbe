// Helpers for the zero-tree coder tests.
#include "zerotree/ZtTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

#include "entropy/CBasicEncoder.h"
#include "zerotree/CZtSPIHTEnc.h"

namespace quarlo::test {

namespace {

bool InSaturationBand(double magnitude) {
  for (int k = 2; k < 31; ++k) {
    const double p = std::ldexp(1.0, k);
    if (magnitude >= p - 0.5 && magnitude < p) return true;
  }
  return false;
}

}  // namespace

// The seed and the order of the draws fix the image, so an added or moved draw changes the frames
// of every test that uses it. maxExponent must lie between 0 and 31 for the shift to be valid.
PyramidImage RandomImage(int width, int height, int levels, uint32_t seed, int maxExponent) {
  PyramidImage image(width, height, levels);
  std::mt19937 engine(seed);
  const auto random = [&engine] { return static_cast<uint32_t>(engine()); };
  for (float& v : image.values) {
    if (random() % 3 == 0) continue;
    double magnitude;
    // The redraw ends because exponent 0 gives magnitudes below 1, which lie in no band. With
    // maxExponent 8 the largest value left is 255.375, as 255.5 and up fall in the band under 256.
    do {
      const uint32_t e = random() % static_cast<uint32_t>(maxExponent + 1);
      magnitude = static_cast<double>(random() % (1u << e)) + static_cast<double>(random() % 8) / 8.0;
    } while (InSaturationBand(magnitude));
    v = static_cast<float>(random() % 2 == 0 ? magnitude : -magnitude);
  }
  return image;
}

PyramidImage ImageWith(int width, int height, int levels, const std::vector<Placed>& values) {
  PyramidImage image(width, height, levels);
  // When two entries name the same position, the later one wins.
  for (const Placed& p : values) image.At(p.x, p.y) = p.value;
  return image;
}

// The bits alone would not tell two runs apart while the coder still holds undecided output in its
// registers, so both are compared.
StreamState Snapshot(const BitRecorder& sink, const ArithEncoder& encoder) {
  return {sink.bits, encoder.Low(), encoder.High(), encoder.Pending()};
}

// RunCoder and ReplayScript both start here, so their coder registers agree before the first
// symbol.
void CodeHeader(ArithEncoder& encoder, int headerBits) {
  for (int i = 0; i < headerBits; ++i) encoder.EncodeBit((i & 1) == 0 ? 1 : 0);
}

std::unique_ptr<CZeroTreeEnc> LoadedCoder(ZtCoder kind, const CFrameDWT& frame) {
  const int levels = static_cast<int>(frame.GetLevelCount());
  std::unique_ptr<CZeroTreeEnc> coder;
  if (kind == ZtCoder::kSpiht) {
    coder = std::make_unique<CZtSPIHTEnc>(frame.width, frame.height, levels);
  } else {
    coder = std::make_unique<CZeroTreeEnc>(frame.width, frame.height, levels);
  }
  coder->LoadFrame(frame);
  return coder;
}

// All models write through one encoder, so the order of tokens across models matters as much as
// the order within one. An empty script yields a single state, the one right after the header.
std::vector<StreamState> ReplayScript(ZtCoder set, const std::string& script, int headerBits) {
  BitRecorder sink;
  ArithEncoder encoder(sink);
  CodeHeader(encoder, headerBits);
  std::map<std::string, std::unique_ptr<CBasicEncoder>> models;
  const auto add = [&](const std::string& name, int n) {
    models[name] = std::make_unique<CBasicEncoder>(encoder, n, 256);
  };
  add("R", 2);
  if (set == ZtCoder::kSpiht) {
    add("S", 3);
    add("A", 2);
    add("B", 2);
  } else {
    for (const char* d : {"D0", "D1", "D2", "D3"}) add(d, 4);
  }

  std::vector<StreamState> states;
  std::istringstream tokens(script);
  std::string token;
  while (tokens >> token) {
    if (token == "|") {
      states.push_back(Snapshot(sink, encoder));
      for (auto& entry : models) entry.second->ResetModel();
      continue;
    }
    if (token == "*") {
      for (const char* d : {"D0", "D1", "D2", "D3"}) {
        // These models exist only in the zero-tree set; with the SPIHT set, at() throws on this
        // token.
        CFreqModel& m = models.at(d)->model;
        // The count is read once, before the first Add changes it. With a count of 5, symbol 3
        // loses 5 and symbol 0 gains 5.
        const int f = m.Frequency(3);
        m.Add(-f, 3);
        m.Add(f, 0);
      }
      continue;
    }
    // For "D0:2x5" the colon is at 2 and the x at 4, so one character, "2", is the symbol and "5"
    // the repeat. The x is searched for in the whole token, so a model name must not contain one.
    const size_t colon = token.find(':');
    const size_t times = token.find('x');
    if (colon == std::string::npos) throw std::invalid_argument("bad script token " + token);
    const int symbol =
        std::stoi(token.substr(colon + 1, times == std::string::npos ? std::string::npos : times - colon - 1));
    const int repeat = times == std::string::npos ? 1 : std::stoi(token.substr(times + 1));
    CBasicEncoder& model = *models.at(token.substr(0, colon));
    for (int i = 0; i < repeat; ++i) model.Encode(symbol);
  }
  // Pushed even after a closing "|", so the result is never empty and its size is one more than
  // the number of passes.
  states.push_back(Snapshot(sink, encoder));
  return states;
}

CoderRun RunCoder(CZeroTreeEnc& coder, int32_t budget, int headerBits, const ZtPassObserver& atEachPass) {
  BitRecorder sink;
  ArithEncoder encoder(sink);
  CodeHeader(encoder, headerBits);
  CoderRun run;
  // The observer refers to locals of this function, so it is removed below before they go out of
  // scope. The state is recorded before the caller's observer runs.
  coder.SetPassObserver([&](int32_t T) {
    run.passes.push_back(Snapshot(sink, encoder));
    if (atEachPass) atEachPass(T);
  });
  run.result = coder.Encode(encoder, budget);
  coder.SetPassObserver(nullptr);
  run.end = Snapshot(sink, encoder);
  run.bitsUsed = encoder.BitsUsed();
  return run;
}

void ExpectScriptedRun(ZtCoder kind, const ScriptCase& c, int headerBits) {
  // The frame is kept in a local because the SPIHT coder reads it in place during the run.
  const auto frame = MakeFrame(ImageWith(c.width, c.height, c.levels, c.values));
  const CoderRun run = RunCoder(*LoadedCoder(kind, *frame), 1 << 20, headerBits);
  const std::vector<StreamState> expected = ReplayScript(kind, c.script, headerBits);
  const size_t passes = expected.size() - 1;  // the last state is the script's end
  // Stops here if passes are missing, as the loop below indexes run.passes up to this count.
  ASSERT_GE(run.passes.size(), passes);
  for (size_t i = 0; i < passes; ++i) EXPECT_EQ(run.passes[i], expected[i]) << "after pass " << i;
  // A script of only the first passes says nothing about the end, so the coder may then go on for
  // longer.
  if (c.wholeRun) {
    EXPECT_EQ(run.passes.size(), passes);
    EXPECT_EQ(run.end, expected.back());
  }
}

std::vector<std::vector<float>> PyramidValues(const CZeroTree& tree) {
  std::vector<std::vector<float>> values;
  for (int l = 0; l < tree.pyramid.levelCount; ++l) {
    const CZtLevel& level = tree.pyramid.Level(l);
    // Cells are stored row by row, so (c, r) is found at r * Cols() + c.
    std::vector<float>& out = values.emplace_back();
    for (int r = 0; r < level.Rows(); ++r) {
      for (int c = 0; c < level.Cols(); ++c) out.push_back(level.At(c, r).value);
    }
  }
  return values;
}

}  // namespace quarlo::test
