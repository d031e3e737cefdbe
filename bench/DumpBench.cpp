// The coefficient dump: the frame's own formatter and writer against a plain
// fprintf of the same format in the same run, after checking that both give
// the same bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "frame/DumpFormatter.h"

namespace quarlo {
namespace {

const char* const kNullFile = "/dev/null";

// The dump as C's printf writes it: the format of CFrameDWT::DumpText with
// rounded and allBands off.
bool FprintfDump(const CFrameDWT& frame, const char* fileName) {
  std::FILE* f = std::fopen(fileName, "wt");
  if (f == nullptr) return false;
  const unsigned L = frame.GetLevelCount();
  std::fprintf(f, "L=%d W=%d H=%d Mean=%f\n", static_cast<int>(L), frame.width, frame.height,
               static_cast<double>(frame.GetMean()));
  for (unsigned i = L; i-- > 0;) {
    const CDWTLevel& lv = frame.Level(i);
    for (int c = i == L - 1 ? 0 : 1; c < 4; ++c) {
      std::fprintf(f, "\nBand %d\n", c);
      for (uint32_t y = 0; y < lv.height; ++y) {
        const float* const row = frame.Band(static_cast<int>(i), c).Row(y);
        for (uint32_t x = 0; x < lv.width; ++x) {
          std::fprintf(f, "%9.2f (%u,%d,%u.%u)", static_cast<double>(row[x]), i, c, x, y);
        }
        std::fputc('\n', f);
      }
    }
  }
  return std::fclose(f) == 0;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ScratchName(const char* tag) {
  return (std::filesystem::temp_directory_path() / ("quarlo-bench-" + std::to_string(getpid()) + "-" + tag + ".txt"))
      .string();
}

bool DumpsAgree(const CFrameDWT& frame) {
  const std::string own = ScratchName("own");
  const std::string plain = ScratchName("plain");
  frame.DumpText(own, false, false);
  const bool written = FprintfDump(frame, plain.c_str());
  const bool same = written && ReadAll(own) == ReadAll(plain);
  std::filesystem::remove(own);
  std::filesystem::remove(plain);
  return same;
}

// Every value of the frame and a million random bit patterns (all exponents,
// NaN and infinities included) format as snprintf formats them.
bool FormatsAgree(const CFrameDWT& frame) {
  std::vector<float> values;
  for (unsigned i = 0; i < frame.GetLevelCount(); ++i) {
    for (int b = 0; b < 4; ++b) {
      const BandMatrix& band = frame.Band(static_cast<int>(i), b);
      values.insert(values.end(), band.data, band.data + band.ElementCount());
    }
  }
  std::mt19937 random(3u);
  for (int k = 0; k < 1000000; ++k) values.push_back(std::bit_cast<float>(static_cast<uint32_t>(random())));
  char own[64];
  char plain[64];
  for (const float v : values) {
    const char* const end = FormatFixed2(own, v);
    const int length = std::snprintf(plain, sizeof plain, "%9.2f", static_cast<double>(v));
    if (end - own != length || std::memcmp(own, plain, static_cast<size_t>(length)) != 0) return false;
  }
  return true;
}

size_t DumpedValues(const CFrameDWT& frame) {
  const unsigned L = frame.GetLevelCount();
  size_t count = frame.Band(L - 1, 0).ElementCount();
  for (unsigned i = 0; i < L; ++i) count += 3 * frame.Band(i, 1).ElementCount();
  return count;
}

void BM_DumpText(benchmark::State& state) {
  const CFrameDWT& frame = ExampleFrame();
  if (!DumpsAgree(frame)) {
    state.SkipWithError("the dump differs from the fprintf dump");
    return;
  }
  for (auto _ : state) frame.DumpText(kNullFile, false, false);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * DumpedValues(frame)));
}
BENCHMARK(BM_DumpText)->Unit(benchmark::kMillisecond);

void BM_DumpFprintf(benchmark::State& state) {
  const CFrameDWT& frame = ExampleFrame();
  for (auto _ : state) {
    if (!FprintfDump(frame, kNullFile)) {
      state.SkipWithError("cannot write /dev/null");
      return;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * DumpedValues(frame)));
}
BENCHMARK(BM_DumpFprintf)->Unit(benchmark::kMillisecond);

// The value field alone, over the frame's values, into memory.
std::vector<float> FrameValues(const CFrameDWT& frame) {
  std::vector<float> values;
  for (unsigned i = 0; i < frame.GetLevelCount(); ++i) {
    for (int b = 1; b < 4; ++b) {
      const BandMatrix& band = frame.Band(i, b);
      values.insert(values.end(), band.data, band.data + band.ElementCount());
    }
  }
  return values;
}

void BM_FormatFixed2(benchmark::State& state) {
  const CFrameDWT& frame = ExampleFrame();
  if (!FormatsAgree(frame)) {
    state.SkipWithError("FormatFixed2 differs from snprintf");
    return;
  }
  const std::vector<float> values = FrameValues(frame);
  std::vector<char> text(values.size() * kFixed2MaxChars);
  for (auto _ : state) {
    char* p = text.data();
    for (const float v : values) p = FormatFixed2(p, v);
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_FormatFixed2)->Unit(benchmark::kMillisecond);

void BM_SnprintfFixed2(benchmark::State& state) {
  const std::vector<float> values = FrameValues(ExampleFrame());
  std::vector<char> text(values.size() * kFixed2MaxChars);
  for (auto _ : state) {
    char* p = text.data();
    for (const float v : values) p += std::snprintf(p, kFixed2MaxChars + 1, "%9.2f", static_cast<double>(v));
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_SnprintfFixed2)->Unit(benchmark::kMillisecond);

const bool kRatiosRegistered =
    RegisterBenchRatio({"dump, own formatter vs fprintf", "BM_DumpText", "BM_DumpFprintf"}) &&
    RegisterBenchRatio({"value field, FormatFixed2 vs snprintf", "BM_FormatFixed2", "BM_SnprintfFixed2"});

}  // namespace
}  // namespace quarlo
