// CAcPlusRlcEnc: which symbol each model receives in which call, under the
// budget rules. Observed twice: the models' totals after every call give the
// timing, and decoding the stream in the expected order gives the symbols.
#include "entropy/CAcPlusRlcEnc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "bitio/COutBitBuffer.h"
#include "decoder/ArithDecoder.h"
#include "decoder/CBasicDecoder.h"
#include "decoder/CInBitStream.h"

namespace quarlo {
namespace {

constexpr int kFlush = -1;
constexpr uint32_t kNoLimit = std::numeric_limits<uint32_t>::max();

// One symbol coded during call number `call` (1-based) by the symbol model
// ('S'), the adaptive run model ('R') or as plain run-length bits ('B').
struct Coded {
  int call;
  char model;
  int symbol;
};

struct RlcCase {
  const char* name;
  int a, b, k;
  bool adaptive;
  uint32_t limit;  // a fresh encoder stands at BitsUsed 2
  std::vector<int> inputs;
  std::vector<Coded> coded;
  std::vector<int> refused;  // calls that return true: the budget refused them
  int finalRun;              // RunCounter after the last call
};

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const std::vector<int>& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
std::vector<int> Zeros(int n) { return std::vector<int>(static_cast<size_t>(n), 0); }

std::vector<Coded> Repeat(int call, char model, int symbol, int times) {
  return std::vector<Coded>(static_cast<size_t>(times), Coded{call, model, symbol});
}
std::vector<Coded> Cat(std::initializer_list<std::vector<Coded>> parts) {
  std::vector<Coded> all;
  for (const std::vector<Coded>& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

int CountIn(const std::vector<Coded>& coded, int call, char model) {
  int n = 0;
  for (const Coded& c : coded) n += (c.call == call && c.model == model) ? 1 : 0;
  return n;
}

void RunCase(const RlcCase& c) {
  SCOPED_TRACE(c.name);
  COutBitBuffer out;
  ArithEncoder encoder(out);
  CAcPlusRlcEnc rlc(encoder, c.a, c.b, c.k, c.adaptive);
  rlc.SetBitLimit(c.limit);
  rlc.Reset();
  for (size_t i = 0; i < c.inputs.size(); ++i) {
    const int call = static_cast<int>(i) + 1;
    const int symbolsBefore = rlc.SymbolCoder().model.total;
    const int runsBefore = rlc.RunCoder().model.total;
    const bool result = c.inputs[i] == kFlush ? rlc.Flush() : rlc.Encode(c.inputs[i]);
    const bool refused = std::find(c.refused.begin(), c.refused.end(), call) != c.refused.end();
    EXPECT_EQ(result, refused) << "call " << call;
    EXPECT_EQ(rlc.SymbolCoder().model.total - symbolsBefore, CountIn(c.coded, call, 'S')) << "call " << call;
    EXPECT_EQ(rlc.RunCoder().model.total - runsBefore, CountIn(c.coded, call, 'R')) << "call " << call;
  }
  EXPECT_EQ(rlc.RunCounter(), c.finalRun);
  const uint32_t codedBits = encoder.BitsUsed();
  encoder.Flush();

  CInBitStream in(out.FinishPayload());
  ArithDecoder decoder(in);
  CBasicDecoder symbols(decoder, rlc.SymbolCount(), rlc.SymbolLimit());
  CBasicDecoder runs(decoder, rlc.RunSymbolCount(), rlc.RunSymbolLimit());
  for (size_t i = 0; i < c.coded.size(); ++i) {
    const Coded& e = c.coded[i];
    const int got = e.model == 'S'   ? symbols.Decode()
                    : e.model == 'R' ? runs.Decode()
                                     : static_cast<int>(runs.DecodeBits(c.k));
    EXPECT_EQ(got, e.symbol) << "coded symbol " << i << " (call " << e.call << ")";
  }
  EXPECT_EQ(decoder.BitsUsed(), codedBits);  // nothing else was coded
}

TEST(CAcPlusRlcEnc, CodesRunsAsTheTableSays) {
  const int esc = 2;  // a = 2: values 0, 1 and the escape
  const std::vector<RlcCase> cases = {
      // clang-format off
      {"7 zeros then 1", 2, 8, 8, true, kNoLimit, Join({Zeros(7), {1}}), Cat({Repeat(8, 'S', 0, 7), {{8, 'S', 1}}}),
       {}, -8},
      {"8 zeros then 1", 2, 8, 8, true, kNoLimit, Join({Zeros(8), {1}}), {{8, 'S', esc}, {9, 'R', 0}, {9, 'S', 1}},
       {}, -8},
      {"10 zeros then Flush", 2, 8, 8, true, kNoLimit, Join({Zeros(10), {kFlush}}), {{8, 'S', esc}, {11, 'R', 2}},
       {}, -8},
      {"263 zeros then Flush", 2, 8, 8, true, kNoLimit, Join({Zeros(263), {kFlush}}),
       {{8, 'S', esc}, {263, 'R', 255}}, {}, -8},
      {"270 zeros then 1", 2, 8, 8, true, kNoLimit, Join({Zeros(270), {1}}),
       Cat({{{8, 'S', esc}, {263, 'R', 255}}, Repeat(271, 'S', 0, 7), {{271, 'S', 1}}}), {}, -8},
      {"a maximal run restarts the escape", 2, 8, 8, true, kNoLimit, Join({Zeros(271), {kFlush}}),
       {{8, 'S', esc}, {263, 'R', 255}, {271, 'S', esc}, {272, 'R', 0}}, {}, -8},
      {"Flush after Reset", 2, 8, 8, true, kNoLimit, {kFlush}, {}, {}, -8},
      {"values between short runs", 2, 8, 8, true, kNoLimit, {1, 0, 1, 1, 0, 0, kFlush},
       {{1, 'S', 1}, {3, 'S', 0}, {3, 'S', 1}, {4, 'S', 1}, {7, 'S', 0}, {7, 'S', 0}}, {}, -8},
      {"plain run-length bits", 2, 3, 3, false, kNoLimit, Join({Zeros(5), {1}, Zeros(10), {kFlush}}),
       {{3, 'S', esc}, {6, 'B', 2}, {6, 'S', 1}, {9, 'S', esc}, {16, 'B', 7}}, {}, -3},
      {"no run mode", 3, 0, 0, false, kNoLimit, {0, 0, 0, 2, 0, 0, kFlush},
       Cat({Repeat(4, 'S', 0, 3), {{4, 'S', 2}}, Repeat(7, 'S', 0, 2)}), {}, -CAcPlusRlc::kNoRunThreshold},
      // Budget. Coding one 0 from fresh counts takes BitsUsed from 2 to 3.
      {"over budget at Reset", 2, 8, 8, true, 2, {1, 0, kFlush}, {}, {1, 2}, -8},
      {"run settled, value refused", 2, 8, 8, true, 3, {0, 1, kFlush}, {{2, 'S', 0}}, {2}, -8},
      {"a refused run lets one escape through", 2, 8, 8, true, 3, Join({Zeros(7), {1, 0, kFlush, 1, 0}}),
       {{8, 'S', 0}, {9, 'S', esc}}, {8, 10, 11, 12}, 0},
      {"a refused maximal run halts", 2, 8, 8, true, 3, Join({Zeros(263), {kFlush, 0}}), {{8, 'S', esc}},
       {263, 264, 265}, 255},
      // clang-format on
  };
  for (const RlcCase& c : cases) RunCase(c);
}

TEST(CAcPlusRlcEnc, HaltedCoderCodesNothingUntilReset) {
  COutBitBuffer out;
  ArithEncoder encoder(out);
  CAcPlusRlcEnc rlc(encoder, 2, 8, 8, true);
  rlc.SetBitLimit(3);
  rlc.Reset();
  for (int i = 0; i < 262; ++i) ASSERT_FALSE(rlc.Encode(0));
  EXPECT_TRUE(rlc.Encode(0));  // the run length 255 is refused
  EXPECT_TRUE(rlc.Halted());
  rlc.SetBitLimit(kNoLimit);
#ifdef NDEBUG
  const uint32_t before = encoder.BitsUsed();
  EXPECT_TRUE(rlc.Encode(1));
  EXPECT_TRUE(rlc.Flush());
  EXPECT_EQ(encoder.BitsUsed(), before);
#else
  EXPECT_DEATH(static_cast<void>(rlc.Encode(1)), "needs Reset");
#endif
  rlc.Reset();
  EXPECT_FALSE(rlc.Halted());
  EXPECT_FALSE(rlc.Encode(1));
}

// Without run mode a run may not reach the escape step: at 16,777,214 zeros
// the pending zeros are coded out as 0 symbols and counting starts again.
TEST(CAcPlusRlcEnc, LongRunWithoutRunModeIsCodedOut) {
  const int longRun = CAcPlusRlc::kNoRunThreshold - 1;
  COutBitBuffer out;
  ArithEncoder encoder(out);
  CAcPlusRlcEnc rlc(encoder, 3, 0, 0, false);
  rlc.Reset();
  int refusals = 0;
  for (int i = 1; i < longRun; ++i) refusals += rlc.Encode(0) ? 1 : 0;
  EXPECT_EQ(refusals, 0);
  EXPECT_EQ(rlc.RunCounter(), -2);
  EXPECT_EQ(rlc.SymbolCoder().model.total, 3);  // nothing coded yet
  EXPECT_FALSE(rlc.Encode(0));
  EXPECT_EQ(rlc.RunCounter(), -CAcPlusRlc::kNoRunThreshold);
  EXPECT_NE(rlc.SymbolCoder().model.total, 3);
  const uint32_t afterCodeOut = encoder.BitsUsed();
  for (const int v : {0, 0, 2}) EXPECT_FALSE(rlc.Encode(v));
  EXPECT_FALSE(rlc.Flush());
  const uint32_t codedBits = encoder.BitsUsed();
  EXPECT_GT(codedBits, afterCodeOut);
  encoder.Flush();

  CInBitStream in(out.FinishPayload());
  ArithDecoder decoder(in);
  CBasicDecoder symbols(decoder, 3, rlc.SymbolLimit());
  int wrong = 0;
  for (int i = 0; i < longRun; ++i) wrong += symbols.Decode() == 0 ? 0 : 1;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(decoder.BitsUsed(), afterCodeOut);
  for (const int v : {0, 0, 2}) EXPECT_EQ(symbols.Decode(), v);
  EXPECT_EQ(decoder.BitsUsed(), codedBits);
}

// The code-out tests the budget before each zero; a refusal part way halts
// the coder, since its run can no longer be coded without repeating zeros.
TEST(CAcPlusRlcEnc, LongRunCodeOutObeysTheBudget) {
  COutBitBuffer out;
  ArithEncoder encoder(out);
  CAcPlusRlcEnc rlc(encoder, 3, 0, 0, false);
  rlc.SetBitLimit(40);
  rlc.Reset();
  for (int i = 2; i < CAcPlusRlc::kNoRunThreshold; ++i) static_cast<void>(rlc.Encode(0));
  EXPECT_EQ(encoder.BitsUsed(), 2u);
  EXPECT_TRUE(rlc.Encode(0));
  const uint32_t stopped = encoder.BitsUsed();
  EXPECT_GE(stopped, 40u);
  EXPECT_TRUE(rlc.Halted());
  EXPECT_TRUE(rlc.Encode(0));
  EXPECT_TRUE(rlc.Flush());
  EXPECT_EQ(encoder.BitsUsed(), stopped);
}

}  // namespace
}  // namespace quarlo
