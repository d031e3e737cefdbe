// The quality-layer dialogue: prompts, answers read, and every way an answer
// can be refused.
#include "app/QualityLayers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/QuarloError.h"
#include "support/ScratchFile.h"

namespace quarlo {
namespace {

using test::ScratchFile;

// Feeds typed answers to ReadQualityLayers through one scratch file and captures its prompts in
// another. The prompts come in a fixed order, count, coefficient table, bit table, so the captured
// text also shows how far the dialogue got before a refusal. The last test covers the separate
// step from percentages to fractions.
const std::string kCountPrompt = "Number of quality layers (1-8): ";
const std::string kCoefPrompt = "Percentage of coef budget for each level (eg 30 10 60 ): ";
const std::string kBitPrompt = "Percentage of bit budget for each level (eg 20 10 70 ): ";

TEST(QualityLayersTest, ReadsCountAndBothTablesAfterTheirPrompts) {
  struct Case {
    std::string input;
    int count;
    std::vector<float> coef;
    std::vector<float> bit;
  };
  // Answers are split at any white space, not by line. Text after the last needed number is
  // ignored, and signs, exponents and hexadecimal are accepted, so 0x10 reads as 16.
  const Case cases[] = {
      {"3\n30 10 60\n20 10 70\n", 3, {30, 10, 60}, {20, 10, 70}},
      {"1 100 100", 1, {100}, {100}},
      {"  2\t\t0.5 99.5\n\n\n0 100\n", 2, {0.5f, 99.5f}, {0, 100}},
      {"8 1 2 3 4 5 6 7 8 8 7 6 5 4 3 2 1 trailing", 8, {1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"+2 1e1 9.75e1 50. 0x10", 2, {10, 97.5f}, {50, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ScratchFile input(c.input);
    ScratchFile console;
    const QualityLayers layers = ReadQualityLayers(input.get(), console.get());
    EXPECT_EQ(console.Text(), kCountPrompt + kCoefPrompt + kBitPrompt);
    ASSERT_EQ(layers.count, c.count);
    // Runs over the full capacity, not just count, to check that unused entries are zero. The
    // condition also keeps the index inside the expected tables, which hold only count values.
    for (int i = 0; i < QualityLayers::kMaxLayers; ++i) {
      EXPECT_EQ(layers.coefPercent[i], i < c.count ? c.coef[static_cast<size_t>(i)] : 0.0f) << i;
      EXPECT_EQ(layers.bitPercent[i], i < c.count ? c.bit[static_cast<size_t>(i)] : 0.0f) << i;
    }
  }
}

TEST(QualityLayersTest, RefusesAnswersItCannotUse) {
  struct Case {
    std::string input;
    // A refusal comes before the next prompt: a bad coefficient percentage shows two prompts, a
    // bad bit percentage all three.
    std::string prompted;  // the prompts shown before the refusal
    std::vector<std::string> messageParts;
  };
  const std::string one = kCountPrompt;
  const std::string two = kCountPrompt + kCoefPrompt;
  const std::string three = two + kBitPrompt;
  // A word is judged whole, so "2.5" is not taken as 2 followed by .5. The nan row matters because
  // NaN compares false with both limits, so a check for below 0 or above 100 would let it pass.
  // Layers are numbered from 1 in the messages.
  const Case cases[] = {
      {"", one, {"standard input ended before the number of quality layers"}},
      {"  \n\t", one, {"standard input ended before the number of quality layers"}},
      {"0", one, {"number of quality layers '0'", "outside 1..8"}},
      {"9 1 1", one, {"number of quality layers '9'", "outside 1..8"}},
      {"-1", one, {"'-1'", "outside 1..8"}},
      {"three", one, {"number of quality layers 'three'", "not an integer"}},
      {"2.5 50 50 50 50", one, {"'2.5'", "not an integer"}},
      {"99999999999999999999", one, {"not an integer"}},
      {"3 30 10", two, {"standard input ended before coefficient budget percentage of layer 3"}},
      {"2 50 abc 1 1", two, {"coefficient budget percentage of layer 2 'abc'", "not a number"}},
      {"2 30,70 1 1", two, {"coefficient budget percentage of layer 1 '30,70'", "not a number"}},
      {"2 50 100.5", two, {"'100.5'", "outside 0..100"}},
      {"1 -0.5", two, {"'-0.5'", "outside 0..100"}},
      {"1 nan 1", two, {"'nan'", "outside 0..100"}},
      {"1 50 inf", three, {"bit budget percentage of layer 1 'inf'", "outside 0..100"}},
      {"2 50 50 40", three, {"standard input ended before bit budget percentage of layer 2"}},
      {"2 50 50 40 120", three, {"bit budget percentage of layer 2 '120'", "outside 0..100"}},
      {"1 50 " + std::string(100, '1'), three, {"bit budget percentage of layer 1", "not a number"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ScratchFile input(c.input);
    ScratchFile console;
    try {
      ReadQualityLayers(input.get(), console.get());
      // Records the failure without throwing, so the handler below is skipped and the prompts are
      // still compared.
      ADD_FAILURE() << "accepted";
    } catch (const QuarloError& e) {
      const std::string message = e.what();
      EXPECT_TRUE(message.starts_with("quality layers: ")) << message;
      for (const std::string& part : c.messageParts) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
    EXPECT_EQ(console.Text(), c.prompted);
  }
}

TEST(QualityLayersTest, PercentagesBecomeFractions) {
  const float percent[] = {20, 10, 70, 12.5f};
  // The -1 marks entries that were not written: with a count of 3, the fourth must keep it.
  float fractions[4] = {-1, -1, -1, -1};
  PercentToFractions(percent, 3, fractions);
  // Exact equality holds for a single float division by 100, which rounds to the float nearest
  // 0.2; multiplying by 0.01f could land on a neighbouring value.
  EXPECT_EQ(fractions[0], 0.2f);
  EXPECT_EQ(fractions[1], 0.1f);
  EXPECT_EQ(fractions[2], 0.7f);
  EXPECT_EQ(fractions[3], -1.0f) << "only count entries are converted";
}

}  // namespace
}  // namespace quarlo
