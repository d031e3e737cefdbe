// Helpers for the zero-tree coder tests.
#include "zerotree/ZtTestSupport.h"

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

#include "entropy/CBasicEncoder.h"

namespace quarlo::test {

std::unique_ptr<CFrameDWT> MakeFrame(const TestImage& image) {
  auto frame = std::make_unique<CFrameDWT>(image.width, image.height, static_cast<unsigned>(image.levels), 0.0f, 18);
  std::vector<uint8_t> bytes;
  bytes.reserve(image.values.size() * 4);
  for (const float v : image.values) {
    uint32_t u;
    static_assert(sizeof u == sizeof v);
    std::memcpy(&u, &v, sizeof u);
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(u >> (8 * b)));  // little-endian
  }
  frame->LoadCoefficients(bytes.data(), bytes.size());
  return frame;
}

namespace {

bool InSaturationBand(double magnitude) {
  for (int k = 2; k < 31; ++k) {
    const double p = std::ldexp(1.0, k);
    if (magnitude >= p - 0.5 && magnitude < p) return true;
  }
  return false;
}

}  // namespace

TestImage RandomImage(int width, int height, int levels, uint32_t seed, int maxExponent) {
  TestImage image(width, height, levels);
  std::mt19937 engine(seed);
  const auto random = [&engine] { return static_cast<uint32_t>(engine()); };
  for (float& v : image.values) {
    if (random() % 3 == 0) continue;
    double magnitude;
    do {
      const uint32_t e = random() % static_cast<uint32_t>(maxExponent + 1);
      magnitude = static_cast<double>(random() % (1u << e)) + static_cast<double>(random() % 8) / 8.0;
    } while (InSaturationBand(magnitude));
    v = static_cast<float>(random() % 2 == 0 ? magnitude : -magnitude);
  }
  return image;
}

StreamState Snapshot(const BitRecorder& sink, const ArithEncoder& encoder) {
  return {sink.bits, encoder.Low(), encoder.High(), encoder.Pending()};
}

void CodeHeader(ArithEncoder& encoder, int headerBits) {
  for (int i = 0; i < headerBits; ++i) encoder.EncodeBit((i & 1) == 0 ? 1 : 0);
}

std::vector<StreamState> ReplayScript(ModelSet set, const std::string& script, int headerBits) {
  BitRecorder sink;
  ArithEncoder encoder(sink);
  CodeHeader(encoder, headerBits);
  std::map<std::string, std::unique_ptr<CBasicEncoder>> models;
  const auto add = [&](const std::string& name, int n) { models[name] = std::make_unique<CBasicEncoder>(encoder, n, 256); };
  add("R", 2);
  if (set == ModelSet::kSpiht) {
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
        CFreqModel& m = models.at(d)->model;
        const int f = m.Frequency(3);
        m.Add(-f, 3);
        m.Add(f, 0);
      }
      continue;
    }
    const size_t colon = token.find(':');
    const size_t times = token.find('x');
    if (colon == std::string::npos) throw std::invalid_argument("bad script token " + token);
    const int symbol = std::stoi(token.substr(colon + 1, times == std::string::npos ? std::string::npos : times - colon - 1));
    const int repeat = times == std::string::npos ? 1 : std::stoi(token.substr(times + 1));
    CBasicEncoder& model = *models.at(token.substr(0, colon));
    for (int i = 0; i < repeat; ++i) model.Encode(symbol);
  }
  states.push_back(Snapshot(sink, encoder));
  return states;
}

CoderRun RunCoder(CZeroTreeEnc& coder, int32_t budget, int headerBits, const ZtPassObserver& atEachPass) {
  BitRecorder sink;
  ArithEncoder encoder(sink);
  CodeHeader(encoder, headerBits);
  CoderRun run;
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

std::vector<std::vector<float>> PyramidValues(const CZeroTree& tree) {
  std::vector<std::vector<float>> values;
  for (int l = 0; l < tree.pyramid.levelCount; ++l) {
    const CZtLevel& level = tree.pyramid.Level(l);
    std::vector<float>& out = values.emplace_back();
    for (int r = 0; r < level.Rows(); ++r) {
      for (int c = 0; c < level.Cols(); ++c) out.push_back(level.At(c, r).value);
    }
  }
  return values;
}

}  // namespace quarlo::test
