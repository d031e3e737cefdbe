// The quality-layer dialogue.
#include "app/QualityLayers.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/QuarloError.h"

namespace quarlo {

namespace {

// Asks for the layer count and two tables of percentages, and checks each answer as it is read.
// AnswerReader cuts the input into words and converts them; the first bad one throws, so a caller
// gets either complete layers or none. The count must come first, since it sets how many entries
// each table takes. The sum of the bit shares can be tested only once that table is full.
constexpr size_t kMaxAnswer = 32;  // longer than any number worth typing

// Reads one white-space separated answer. The whole word must be the number,
// so that "30,10" is rejected rather than read as 30 with the rest left over.
class AnswerReader final {
 public:
  explicit AnswerReader(std::FILE* inputIn) : input(inputIn) {}

  int Count() {
    const std::string word = Word("the number of quality layers");
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(word.c_str(), &end, 10);
    // Word never returns an empty string, so text without digits leaves end on a character that is
    // not the terminator and fails here too.
    if (*end != '\0' || errno == ERANGE) Fail("the number of quality layers", word, "is not an integer");
    if (value < 1 || value > QualityLayers::kMaxLayers) {
      Fail("the number of quality layers", word, "is outside 1..8");
    }
    return static_cast<int>(value);
  }

  float Percent(const std::string& what) {
    const std::string word = Word(what);
    char* end = nullptr;
    const float value = std::strtof(word.c_str(), &end);
    if (*end != '\0') Fail(what, word, "is not a number");
    // Written as a negated range so that NaN, which strtof accepts as "nan", is refused as well.
    if (!(value >= 0.0f && value <= 100.0f)) Fail(what, word, "is outside 0..100");
    return value;
  }

 private:
  std::string Word(const std::string& what) {
    int c = std::getc(input);
    while (c != EOF && std::isspace(c) != 0) c = std::getc(input);
    std::string word;
    for (; c != EOF && std::isspace(c) == 0; c = std::getc(input)) {
      // Characters past the cap are still consumed, so the tail of a long word is not taken for
      // the next answer. A NUL byte becomes '?' and cannot end the C string early.
      if (word.size() < kMaxAnswer) word += std::isprint(c) != 0 ? static_cast<char>(c) : '?';
    }
    if (word.empty())
      throw QuarloError(ErrorKind::kBadAnswer, "quality layers: standard input ended before " + what + " was given");
    if (word.size() >= kMaxAnswer) Fail(what, word + "...", "is not a number");
    return word;
  }

  [[noreturn]] static void Fail(const std::string& what, const std::string& word, const char* rule) {
    throw QuarloError(ErrorKind::kBadAnswer, "quality layers: " + what + " '" + word + "' " + rule);
  }

  std::FILE* input;
};

void Prompt(std::FILE* console, const char* text) {
  std::fputs(text, console);
  std::fflush(console);
}

// percent must have room for count entries; Count has already limited that to kMaxLayers.
void ReadPercentages(AnswerReader& reader, const char* table, int count, float* percent) {
  for (int i = 0; i < count; ++i) {
    percent[i] = reader.Percent(std::string(table) + " percentage of layer " + std::to_string(i + 1));
  }
}

// Shares above the whole budget make the layers spend several times it.
// Decimal answers that add up to 100 may sum a little above it in binary.
void CheckBitShareSum(const QualityLayers& layers) {
  // A sum of 100.0005 passes and 100.01 is refused. Sums below 100 are accepted.
  constexpr double kSlack = 1e-3;
  double sum = 0;
  for (int i = 0; i < layers.count; ++i) sum += layers.bitPercent[i];
  if (sum <= 100.0 + kSlack) return;
  char text[32];
  std::snprintf(text, sizeof text, "%g", sum);
  throw QuarloError(ErrorKind::kBadAnswer,
                    std::string("quality layers: the bit budget percentages sum to ") + text + ", above 100");
}

}  // namespace

// The input "3 30 10 60 20 10 70" gives three layers with coefficient shares 30, 10, 60 and bit
// shares 20, 10, 70. Entries past the count stay zero.
QualityLayers ReadQualityLayers(std::FILE* input, std::FILE* console) {
  AnswerReader reader(input);
  QualityLayers layers;
  Prompt(console, "Number of quality layers (1-8): ");
  layers.count = reader.Count();
  Prompt(console, "Percentage of coef budget for each level (eg 30 10 60 ): ");
  ReadPercentages(reader, "coefficient budget", layers.count, layers.coefPercent);
  Prompt(console, "Percentage of bit budget for each level (eg 20 10 70 ): ");
  ReadPercentages(reader, "bit budget", layers.count, layers.bitPercent);
  CheckBitShareSum(layers);
  return layers;
}

void PercentToFractions(const float* percent, int count, float* fractions) {
  for (int i = 0; i < count; ++i) fractions[i] = percent[i] / 100.0f;
}

}  // namespace quarlo
