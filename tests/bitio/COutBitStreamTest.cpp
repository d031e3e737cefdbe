// Bit packing into words, refused words and FlushWord.
#include "bitio/COutBitStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace quarlo {
namespace {

// Records every offered word; refuses while `accept` is false.
class WordRecorder final : public COutBitStream {
 public:
  explicit WordRecorder(unsigned bitsPerWord) : COutBitStream(bitsPerWord) {}
  bool accept = true;
  std::vector<uint32_t> words;
  int offers = 0;

 protected:
  bool WriteWord(uint32_t word) override {
    ++offers;
    if (accept) words.push_back(word);
    return accept;
  }
};

struct PackCase {
  unsigned wordBits;
  std::vector<int> bits;
  std::vector<uint32_t> fullWords;  // written by PutBit alone
  int flushResult;                  // FlushWord(true) afterwards
  std::vector<uint32_t> allWords;   // after FlushWord(true)
};

TEST(COutBitStream, PacksMostSignificantBitFirst) {
  const std::vector<PackCase> cases = {
      {8, {}, {}, 0, {}},
      {8, {1, 0, 1}, {}, 8, {0xA0}},
      {8, {1, 1, 0, 0, 1, 0, 1, 0}, {0xCA}, 0, {0xCA}},
      {8, {1, 1, 0, 0, 1, 0, 1, 0, 1}, {0xCA}, 8, {0xCA, 0x80}},
      {3, {1, 0, 0, 1, 1}, {4}, 3, {4, 6}},
      {1, {1, 0, 1}, {1, 0, 1}, 0, {1, 0, 1}},
      {40, std::vector<int>(32, 1), {0xFFFFFFFFu}, 0, {0xFFFFFFFFu}},  // above 32 is taken as 32
      {32, {1}, {}, 32, {0x80000000u}},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "wordBits " << c.wordBits << ", " << c.bits.size() << " bits");
    WordRecorder s(c.wordBits);
    for (const int b : c.bits) EXPECT_EQ(s.PutBit(b), 1);
    EXPECT_EQ(s.words, c.fullWords);
    EXPECT_EQ(s.GetBitCount(), c.bits.size());
    EXPECT_EQ(s.FlushWord(false), 0);  // never a partial word, and a written word is gone
    EXPECT_EQ(s.words, c.fullWords);
    EXPECT_EQ(s.FlushWord(true), c.flushResult);
    EXPECT_EQ(s.words, c.allWords);
    EXPECT_EQ(s.FlushWord(true), 0);  // nothing left
  }
}

TEST(COutBitStream, AnyNonZeroIsAOneBit) {
  WordRecorder s(8);
  for (const int b : {-1, 0, 2, 0, 0x100, 0, 0, 7}) s.PutBit(b);
  EXPECT_EQ(s.words, std::vector<uint32_t>{0xA9});
}

TEST(COutBitStream, PutBitsMatchesPutBit) {
  WordRecorder bits(8);
  WordRecorder packed(8);
  const uint32_t values[] = {0x5u, 0xFFFFFFFFu, 0x12345678u, 0u, 0x2Au};
  const int widths[] = {3, 32, 29, 1, 7};
  for (int i = 0; i < 5; ++i) {
    for (int k = widths[i] - 1; k >= 0; --k) bits.PutBit(static_cast<int>((values[i] >> k) & 1u));
    EXPECT_EQ(packed.PutBits(values[i], widths[i]), widths[i]);
  }
  bits.FlushWord(true);
  packed.FlushWord(true);
  EXPECT_EQ(packed.words, bits.words);
  EXPECT_EQ(packed.GetBitCount(), 72u);
  // 0b101 then 29 ones: the first byte is 101 11111.
  EXPECT_EQ(packed.words.front(), 0xBFu);
}

TEST(COutBitStream, RefusedWordIsOfferedAgainAndLaterBitsAreDropped) {
  WordRecorder s(8);
  s.accept = false;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(s.PutBit(i % 2 == 0), 1);
  EXPECT_EQ(s.PutBit(0), 0);  // completes 1010 1010, refused
  EXPECT_EQ(s.PutBit(1), 0);  // offered again, refused again; this bit is lost
  EXPECT_EQ(s.FlushWord(false), -1);
  EXPECT_EQ(s.GetBitCount(), 9u);
  s.accept = true;
  EXPECT_EQ(s.PutBit(1), 1);  // dropped, but the waiting word goes out
  EXPECT_EQ(s.words, std::vector<uint32_t>{0xAA});
  EXPECT_EQ(s.GetBitCount(), 10u);
  EXPECT_EQ(s.PutBit(1), 1);  // a fresh word starts
  EXPECT_EQ(s.FlushWord(true), 8);
  EXPECT_EQ(s.words, (std::vector<uint32_t>{0xAA, 0x80}));
}

TEST(COutBitStream, FlushWordWritesARefusedFullWord) {
  WordRecorder s(8);
  s.accept = false;
  s.PutBits(0xCA, 8);
  s.accept = true;
  EXPECT_EQ(s.FlushWord(false), 8);
  EXPECT_EQ(s.words, std::vector<uint32_t>{0xCA});
  EXPECT_EQ(s.FlushWord(false), 0);
}

TEST(COutBitStream, PutBitsStopsAtTheRefusedBitWithoutCountingIt) {
  WordRecorder s(8);
  EXPECT_EQ(s.PutBits(0xF, 4), 4);
  s.accept = false;
  EXPECT_EQ(s.PutBits(0xFFF, 12), 3);  // the 4th bit completes the refused word
  EXPECT_EQ(s.GetBitCount(), 7u);
  EXPECT_EQ(s.offers, 1);
}

}  // namespace
}  // namespace quarlo
