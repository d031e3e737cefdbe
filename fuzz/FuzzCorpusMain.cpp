// Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/:
//   quarlo_fuzz_corpus SOURCE_DIR
// from the test fixtures (tests/data/frame/golden_16x8.dat, examples/param.asc
// and the coarsest 32 x 32 corner of examples/inp.dat, itself a one-level
// pyramid) and a few generated frames and streams, each a few KiB at most.
// Files keep their names from run to run; rerun after a target's input
// layout changes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "FuzzFrame.h"
#include "app/CImageEnc.h"
#include "app/QualityLayers.h"
#include "bitio/COutBitBuffer.h"
#include "frame/CFrameRawY.h"

namespace {

namespace fs = std::filesystem;
using quarlo::QualityLayers;
using quarlo::fuzz::AppendRange;
using quarlo::fuzz::FuzzFrame;
using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void Save(const fs::path& folder, const std::string& name, const Bytes& bytes) {
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
}

FuzzFrame FrameOf(int width, int height, int levels, const Bytes& floats) {
  FuzzFrame f{width, height, levels, std::vector<float>(static_cast<size_t>(width) * static_cast<size_t>(height))};
  std::memcpy(f.values.data(), floats.data(), f.values.size() * sizeof(float));
  return f;
}

// The top-left corner of a larger pyramid file, row by row.
FuzzFrame Corner(const Bytes& file, int fileWidth, int side, int levels) {
  Bytes floats;
  for (int y = 0; y < side; ++y) {
    const auto row = file.begin() + 4 * static_cast<ptrdiff_t>(y) * fileWidth;
    floats.insert(floats.end(), row, row + 4 * side);
  }
  return FrameOf(side, side, levels, floats);
}

// Whole and half values of both signs and the edges of bit planes.
FuzzFrame EdgeFrame() {
  FuzzFrame f{8, 8, 1, std::vector<float>(64, 0.0f)};
  const float values[] = {100.5f, -63.5f, 64.0f, -31.5f, 0.5f, -0.5f, 1.5f, 2.5f, 15.5f, -16.0f, 7.0f, -1.0f};
  for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i) f.values[i * 5] = values[i];
  return f;
}

// The frame with every magnitude above 60000 (NaN too) brought to 60000, so
// that every coder takes it: the golden frame holds values for the dump
// test that no coder can code.
FuzzFrame Tamed(FuzzFrame f) {
  for (float& v : f.values) {
    if (!(std::fabs(v) <= 60000.0f)) v = std::signbit(v) ? -60000.0f : 60000.0f;
  }
  return f;
}

FuzzFrame WithValue(FuzzFrame f, size_t index, float v) {
  f.values[index] = v;
  return f;
}

QualityLayers MakeLayers(std::vector<float> coef, std::vector<float> bit) {
  QualityLayers layers;
  layers.count = static_cast<int>(coef.size());
  for (size_t i = 0; i < coef.size(); ++i) {
    layers.coefPercent[i] = coef[i];
    layers.bitPercent[i] = bit[i];
  }
  return layers;
}

// The bytes DrawLayers reads for whole percentages.
Bytes LayerBytes(const QualityLayers& layers) {
  Bytes out;
  AppendRange(out, 1, QualityLayers::kMaxLayers, layers.count);
  for (const float* table : {layers.coefPercent, layers.bitPercent}) {
    for (int i = 0; i < layers.count; ++i) out.push_back(static_cast<uint8_t>(table[i]));
  }
  return out;
}

Bytes FrameBytes(const FuzzFrame& f) {
  Bytes out;
  quarlo::fuzz::AppendFrame(out, f);
  return out;
}

// The comp.dat file of the frame coded with the kind, budget and layers.
Bytes Stream(const FuzzFrame& f, int kind, int budget, const QualityLayers& layers) {
  const auto frame = f.Build();
  quarlo::COutBitBuffer sink;
  quarlo::CFrameRawY raw(static_cast<uint32_t>(f.width), static_cast<uint32_t>(f.height));
  std::FILE* console = std::fopen("/dev/null", "w");
  quarlo::CImageEnc(sink, raw, stdin, console).Encode(budget, *frame, kind, layers);
  std::fclose(console);
  const Bytes& payload = sink.FinishPayload();
  Bytes file(4);
  for (int i = 0; i < 4; ++i) file[i] = static_cast<uint8_t>(payload.size() >> (8 * i));
  return file + payload;
}

// Built by appending: gcc 12 misreads "literal" + std::string as an
// overlapping copy (-Wrestrict).
std::string KindName(int kind, int layers = 0) {
  std::string name = "kind";
  name += std::to_string(kind);
  if (layers > 0) {
    name += '-';
    name += std::to_string(layers);
    name += "layers";
  }
  return name;
}

// The fuzzers' kind selector: kind 8 in bit 3, the others by the low bits.
int KindIndex(int kind) { return kind == 8 ? 8 : kind == 0 ? 0 : kind == 1 ? 1 : kind == 6 ? 2 : 3; }

Bytes Word32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

void ParamSeeds(const fs::path& dir, const fs::path& source) {
  Save(dir, "example", ReadFile(source / "examples/param.asc"));
  const char* const texts[][2] = {
      {"one-line", "16 8 2 100\n"},
      {"four-lines", "16\n8\n2\n100\n"},
      {"tabs-and-tail", "\t16  8\t2 100 anything after\n"},
      {"three-values", "16 8 2\n"},
      {"not-a-number", "16 8 x 100\n"},
      {"negative-budget", "16 8 2 -1\n"},
      {"overflow", "99999999999 8 2 100\n"},
      {"not-a-multiple", "20 8 2 100\n"},
      {"no-levels", "16 8 0 100\n"},
      {"too-wide", "8192 8 2 1\n"},
      {"signs", "+16 +8 +2 -0\n"},
  };
  for (const auto& t : texts) Save(dir, t[0], Text(t[1]));
}

// InpFuzzer's geometry: levels 1..7, sides in units of 2^(L+1) up to 256.
Bytes InpGeometry(int width, int height, int levels) {
  Bytes out;
  const int unit = 1 << (levels + 1);
  AppendRange(out, 1, 7, levels);
  AppendRange(out, 1, 256 / unit, width / unit);
  AppendRange(out, 1, 256 / unit, height / unit);
  return out;
}

void InpSeeds(const fs::path& dir, const Bytes& golden, const Bytes& corner) {
  const Bytes geometry = InpGeometry(16, 8, 2);
  Save(dir, "golden", geometry + golden);
  Save(dir, "golden-short", geometry + Bytes(golden.begin(), golden.end() - 3));
  Save(dir, "photo-corner", InpGeometry(32, 32, 1) + corner);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
                            2147483648.0f};
  const char* const names[] = {"golden-nan", "golden-inf", "golden-2p31"};
  for (int i = 0; i < 3; ++i) {
    Bytes file = golden;
    std::memcpy(file.data() + 4 * (10 + 20 * i), &specials[i], 4);
    Save(dir, names[i], geometry + file);
  }
}

void DialogueSeeds(const fs::path& dir) {
  const char* const texts[][2] = {
      {"three-layers", "3\n30 10 60\n20 10 70\n"},
      {"two-layers", "2\n50 50\n40 60\n"},
      {"one-layer", "1\n100\n100\n"},
      {"eight-layers", "8\n1 2 3 4 5 6 7 72\n9 9 9 9 9 9 9 37\n"},
      {"fractions", "2 12.5 87.5 0.25 99.75"},
      {"no-layers", "0\n"},
      {"nine-layers", "9\n"},
      {"not-a-number", "two\n"},
      {"ends-early", "2\n50 50\n40"},
      {"above-100", "1\n101\n100\n"},
      {"empty", ""},
  };
  for (const auto& t : texts) Save(dir, t[0], Text(t[1]));
}

// EncodeFuzzer's layout: kind selector, budget mode and value, answers, frame.
Bytes EncodeCase(int kind, const Bytes& budget, const Bytes& answers, const FuzzFrame& f, bool raw = false) {
  Bytes out{static_cast<uint8_t>(KindIndex(kind) | (raw ? 0x80 : 0))};
  out = out + budget + answers + FrameBytes(f);
  return out;
}

// golden as it is (values no coder takes), tamed as every coder takes it.
void EncodeSeeds(const fs::path& dir, const FuzzFrame& golden, const FuzzFrame& tamed, const FuzzFrame& photo) {
  const QualityLayers three = MakeLayers({30, 10, 60}, {20, 10, 70});
  const Bytes small{0, 20};       // budget mode 0: one byte
  const Bytes full{2};            // budget mode 2: the largest
  const Bytes medium{1, 200, 0};  // budget mode 1: two bytes
  for (const int kind : {0, 1, 6, 7, 8}) {
    const Bytes answers = kind == 6 || kind == 7 ? LayerBytes(three) : Bytes{};
    const std::string k = KindName(kind);
    Save(dir, k + "-tamed-small", EncodeCase(kind, small, answers, tamed));
    Save(dir, k + "-tamed-full", EncodeCase(kind, full, answers, tamed));
    Save(dir, k + "-edges-full", EncodeCase(kind, full, answers, EdgeFrame()));
  }
  Save(dir, "kind1-photo-medium", EncodeCase(1, medium, {}, photo));
  Save(dir, "kind1-golden", EncodeCase(1, full, {}, golden));
  Save(dir, "kind1-largest-usable", EncodeCase(1, full, {}, WithValue(tamed, 3, 2147483520.0f)));
  Save(dir, "kind6-too-large",
       EncodeCase(6, full, LayerBytes(MakeLayers({100}, {100})), WithValue(tamed, 3, 70000.0f)));
  Save(dir, "kind1-nan", EncodeCase(1, full, {}, WithValue(tamed, 5, std::nanf(""))));
  const std::string typed = "2\n50 50\n40 60\n";
  Save(dir, "kind7-typed-answers",
       EncodeCase(7, small, Bytes{static_cast<uint8_t>(typed.size())} + Text(typed), tamed, true));
}

// A chunk whose payload is the header of the largest frame (8188 x 8188,
// one level, tag 18, mean 0, exponent 20) of the kind, with one layer for
// kinds 6 and 7, then a few bytes of garbage: the frames above the decode
// target's usual cap, for a long campaign.
Bytes LargestFrameChunk(int kind) {
  std::string bits;
  const auto put = [&](uint32_t value, int width) {
    for (int b = width - 1; b >= 0; --b) bits += ((value >> b) & 1) != 0 ? '1' : '0';
  };
  put(8188, 13);
  put(8188, 13);
  put(1, 4);
  put(18, 7);
  put(0, 32);
  put(20, 5);
  put(static_cast<uint32_t>(kind), 4);
  if (kind >= 6) put(0, 3);
  while (bits.size() % 8 != 0) bits += '0';
  Bytes payload;
  for (size_t i = 0; i < bits.size(); i += 8)
    payload.push_back(static_cast<uint8_t>(std::stoi(bits.substr(i, 8), nullptr, 2)));
  payload = payload + Bytes{0xa5, 0x5a, 0x33, 0, 0};
  return Word32(static_cast<uint32_t>(payload.size())) + payload;
}

void DecodeSeeds(const fs::path& dir, const FuzzFrame& tamed, const FuzzFrame& photo) {
  const Bytes none{0, 0, 0, 0, 0};
  const auto withBudget = [](uint32_t b) { return Bytes{1} + Word32(b); };
  const auto withBytes = [](uint32_t n) { return Bytes{2} + Word32(n); };
  const QualityLayers one = MakeLayers({100}, {100});
  const QualityLayers three = MakeLayers({30, 10, 60}, {20, 10, 70});
  for (const int kind : {0, 1, 6, 7, 8}) {
    for (const QualityLayers& layers : {one, three}) {
      const bool layered = kind == 6 || kind == 7;
      if (!layered && layers.count > 1) continue;
      const std::string k = KindName(kind, layered ? layers.count : 0);
      const Bytes small = Stream(tamed, kind, 24, layers);
      const Bytes full = Stream(tamed, kind, 4096, layers);
      Save(dir, k + "-tamed-24", none + small);
      Save(dir, k + "-tamed-24-budget", withBudget(24) + small);
      Save(dir, k + "-tamed-full-budget", withBudget(4096) + full);
      Save(dir, k + "-tamed-full-prefix", withBytes(static_cast<uint32_t>(full.size() / 2)) + full);
    }
  }
  Save(dir, "kind1-photo-300", withBudget(300) + Stream(photo, 1, 300, one));
  Save(dir, "kind8-photo-300", withBudget(300) + Stream(photo, 8, 300, one));
  Save(dir, "kind0-edges-full", none + Stream(EdgeFrame(), 0, 4096, one));
  Save(dir, "empty", none);
  Save(dir, "three-bytes", none + Bytes{1, 0, 0});
  Save(dir, "length-past-end", none + Word32(100) + Bytes{0x10, 0x00, 0x80, 0, 0});
  for (const int kind : {0, 1, 6, 7}) {
    Save(dir, "largest-frame-kind" + std::to_string(kind), Bytes{1} + Word32(100000) + LargestFrameChunk(kind));
  }
}

// RoundTripFuzzer's layout: kind selector (4: drawn layers), layers, prefix
// word, frame.
Bytes RoundTripCase(int kind, const QualityLayers* layers, uint32_t prefix, const FuzzFrame& f) {
  Bytes out{static_cast<uint8_t>(KindIndex(kind) | (layers != nullptr ? 4 : 0))};
  if (layers != nullptr) out = out + LayerBytes(*layers);
  return out + Word32(prefix) + FrameBytes(f);
}

void RoundTripSeeds(const fs::path& dir, const FuzzFrame& tamed, const FuzzFrame& photo) {
  const QualityLayers three = MakeLayers({30, 10, 60}, {20, 10, 70});
  for (const int kind : {0, 1, 6, 7, 8}) {
    const std::string k = KindName(kind);
    Save(dir, k + "-tamed", RoundTripCase(kind, nullptr, 40, tamed));
    Save(dir, k + "-edges", RoundTripCase(kind, nullptr, 25, EdgeFrame()));
    if (kind == 6 || kind == 7) Save(dir, k + "-tamed-3layers", RoundTripCase(kind, &three, 60, tamed));
  }
  Save(dir, "kind1-photo", RoundTripCase(1, nullptr, 900, photo));
  Save(dir, "kind0-photo", RoundTripCase(0, nullptr, 700, photo));
  Save(dir, "kind8-photo", RoundTripCase(8, nullptr, 800, photo));
  Save(dir, "kind8-largest-usable", RoundTripCase(8, nullptr, 30, WithValue(tamed, 3, 2147483520.0f)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quarlo_fuzz_corpus SOURCE_DIR\n");
    return 2;
  }
  try {
    const fs::path source = argv[1];
    const fs::path corpus = source / "fuzz/corpus";
    const Bytes golden = ReadFile(source / "tests/data/frame/golden_16x8.dat");
    const Bytes example = ReadFile(source / "examples/inp.dat");
    const FuzzFrame goldenFrame = FrameOf(16, 8, 2, golden);
    const FuzzFrame tamed = Tamed(goldenFrame);
    const FuzzFrame photo = Corner(example, 512, 32, 1);
    Bytes corner(photo.values.size() * 4);
    std::memcpy(corner.data(), photo.values.data(), corner.size());
    ParamSeeds(corpus / "param", source);
    InpSeeds(corpus / "inp", golden, corner);
    DialogueSeeds(corpus / "dialogue");
    EncodeSeeds(corpus / "encode", goldenFrame, tamed, photo);
    DecodeSeeds(corpus / "decode", tamed, photo);
    RoundTripSeeds(corpus / "roundtrip", tamed, photo);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quarlo_fuzz_corpus: %s\n", error.what());
    return 1;
  }
  return 0;
}
