// Drawing quality layers and writing them as dialogue answers.
#include "FuzzLayers.h"

#include <algorithm>
#include <cstdio>

namespace quarlo::fuzz {

namespace {

float DrawPercent(FuzzInput& input) {
  const uint8_t b = input.Byte();
  const float whole = static_cast<float>((b & 0x7f) % 101);
  return (b & 0x80) != 0 && whole < 100.0f ? whole + 0.5f : whole;
}

void AppendLine(std::string& text, const float* percent, int count) {
  for (int i = 0; i < count; ++i) {
    char word[16];
    std::snprintf(word, sizeof word, i == 0 ? "%g" : " %g", static_cast<double>(percent[i]));
    text += word;
  }
  text += '\n';
}

}  // namespace

QualityLayers DrawLayers(FuzzInput& input) {
  QualityLayers layers;
  layers.count = input.Range(1, QualityLayers::kMaxLayers);
  for (int i = 0; i < layers.count; ++i) layers.coefPercent[i] = DrawPercent(input);
  // Bit shares within what the earlier layers left: the dialogue refuses a
  // sum above 100.
  float left = 100.0f;
  for (int i = 0; i < layers.count; ++i) {
    layers.bitPercent[i] = std::min(DrawPercent(input), left);
    left -= layers.bitPercent[i];
  }
  return layers;
}

std::string AnswerText(const QualityLayers& layers) {
  std::string text = std::to_string(layers.count) + "\n";
  AppendLine(text, layers.coefPercent, layers.count);
  AppendLine(text, layers.bitPercent, layers.count);
  return text;
}

}  // namespace quarlo::fuzz
