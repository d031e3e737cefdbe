// Fuzz target: the quality-layer dialogue over arbitrary standard input,
// against a reference reading of the answers: the same verdict, the same
// values, the rule a rejected answer breaks, and exactly the prompts asked
// up to the answer that stopped it.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzMemFile.h"
#include "app/QualityLayers.h"
#include "base/QuarloError.h"

namespace {

using quarlo::QualityLayers;
using quarlo::fuzz::Finding;

const char* const kPrompts[3] = {
    "Number of quality layers (1-8): ",
    "Percentage of coef budget for each level (eg 30 10 60 ): ",
    "Percentage of bit budget for each level (eg 20 10 70 ): ",
};

bool IsCSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::vector<std::string> Words(std::span<const uint8_t> b) {
  std::vector<std::string> words;
  for (size_t i = 0; i < b.size();) {
    if (IsCSpace(b[i])) {
      ++i;
      continue;
    }
    std::string word;
    for (; i < b.size() && !IsCSpace(b[i]); ++i) word += static_cast<char>(b[i]);
    words.push_back(word);
  }
  return words;
}

// The reference verdict: the layers, or the rule and how many prompts were
// shown before the answer that broke it.
struct Verdict {
  bool accepted = false;
  QualityLayers layers;
  const char* rule = nullptr;
  int prompts = 0;
};

// A whole word that is one number: a NUL or anything after the number
// makes it none. Returns the rule broken, or nullptr.
const char* ParseWhole(const std::string& word, bool integer, double& value) {
  // Words of 32 characters and more are refused before they are parsed.
  if (word.size() >= 32) return "is not a number";
  const char* const rule = integer ? "is not an integer" : "is not a number";
  if (word.find('\0') != std::string::npos) return rule;
  char* end = nullptr;
  errno = 0;
  value = integer ? static_cast<double>(std::strtol(word.c_str(), &end, 10)) : std::strtof(word.c_str(), &end);
  return *end == '\0' && !(integer && errno == ERANGE) ? nullptr : rule;
}

Verdict ReadReference(std::span<const uint8_t> bytes) {
  const std::vector<std::string> words = Words(bytes);
  Verdict v;
  size_t next = 0;
  v.prompts = 1;
  if (next == words.size()) return v.rule = "standard input ended", v;
  double count = 0;
  if ((v.rule = ParseWhole(words[next++], true, count)) != nullptr) return v;
  if (count < 1 || count > 8) return v.rule = "is outside 1..8", v;
  v.layers.count = static_cast<int>(count);
  for (float* table : {v.layers.coefPercent, v.layers.bitPercent}) {
    ++v.prompts;
    for (int i = 0; i < v.layers.count; ++i) {
      if (next == words.size()) return v.rule = "standard input ended", v;
      double percent = 0;
      if ((v.rule = ParseWhole(words[next++], false, percent)) != nullptr) return v;
      if (!(percent >= 0 && percent <= 100)) return v.rule = "is outside 0..100", v;
      table[i] = static_cast<float>(percent);
    }
  }
  double sum = 0;
  for (int i = 0; i < v.layers.count; ++i) sum += v.layers.bitPercent[i];
  if (sum > 100.001) return v.rule = "above 100", v;
  v.accepted = true;
  return v;
}

void ExpectSameLayers(const QualityLayers& got, const QualityLayers& expected) {
  if (got.count != expected.count) Finding("layer count " + std::to_string(got.count) + " differs");
  for (int i = 0; i < got.count; ++i) {
    if (got.coefPercent[i] != expected.coefPercent[i] || got.bitPercent[i] != expected.bitPercent[i]) {
      Finding("percentages of layer " + std::to_string(i + 1) + " differ");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const Verdict expected = ReadReference(bytes);
  quarlo::fuzz::MemoryInput input(bytes);
  quarlo::fuzz::MemoryOutput console;
  std::string asked;
  try {
    const QualityLayers layers = quarlo::ReadQualityLayers(input.get(), console.get());
    if (!expected.accepted) Finding(std::string("accepted answers the reference rejects: ") + expected.rule);
    ExpectSameLayers(layers, expected.layers);
  } catch (const quarlo::QuarloError& error) {
    const std::string message = error.what();
    quarlo::fuzz::ExpectOneLineMessage(message, "dialogue");
    if (expected.accepted) Finding("rejected answers the reference accepts: " + message);
    if (message.find(expected.rule) == std::string::npos) {
      Finding(std::string("message does not name the rule '") + expected.rule + "': " + message);
    }
  }
  for (int i = 0; i < (expected.accepted ? 3 : expected.prompts); ++i) asked += kPrompts[i];
  if (console.Text() != asked) Finding("prompts differ from the questions asked: " + console.Text());
  return 0;
}
