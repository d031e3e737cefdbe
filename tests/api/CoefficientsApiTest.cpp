// The public coefficient calls on their own: the same bytes from several
// threads at once, the reconstruction point, what a prefix reports, and the
// error kind and message of every argument they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "ApiFrames.h"
#include "quarlo/coefficients.h"

namespace quarlo {
namespace {

using test::ApiFrame;

// Derives the encoding from the frame, so a caller can rebuild the same settings for decoding. The
// budget is an eighth of the coefficient count: 1920 for 96 x 160. Kinds 6 and 7 get two layers,
// each a coefficient percentage followed by a bit percentage, and both columns add up to 100 (60 +
// 40 and 50 + 50). The other kinds keep an empty list, since kinds 1 and 8 refuse layers.
CoefficientEncoding EncodingOf(const ApiFrame& f, int kind) {
  CoefficientEncoding e{f.width, f.height, f.levels, f.width * f.height / 8, kind, {}};
  if (kind == 6 || kind == 7) e.layers = {{60, 50}, {40, 50}};
  return e;
}

TEST(CoefficientsApi, ThreadsEncodingDifferentFramesAtOnceGiveTheSerialBytes) {
  const std::vector<ApiFrame> frames = test::ApiFrames();
  struct Job {
    const ApiFrame* frame;
    int kind;
    std::vector<uint8_t> serial;
    std::vector<uint8_t> parallel;
    std::vector<float> serialDecoded;
    std::vector<float> parallelDecoded;
  };
  // Four frames times five kinds make 20 jobs, and later as many threads. The list is complete
  // before a thread starts, so the references the threads hold to its elements stay valid.
  std::vector<Job> jobs;
  for (const ApiFrame& f : frames) {
    for (const int kind : {0, 1, 6, 7, 8}) jobs.push_back({&f, kind, {}, {}, {}, {}});
  }
  // Writes only to the two buffers it is handed, so concurrent runs share nothing but the constant
  // frames. The budget is passed to the decoder because kinds 6 and 7 need it.
  auto run = [](const Job& job, std::vector<uint8_t>& stream, std::vector<float>& decoded) {
    const CoefficientEncoding e = EncodingOf(*job.frame, job.kind);
    stream = EncodeCoefficients(job.frame->values, e);
    decoded = DecodeCoefficients(stream, test::Decoding(e.budget)).values;
  };
  // The serial pass comes first and sets the reference. It also brings out an encoding error on
  // the main thread, where the test framework can report it; an exception leaving a thread would
  // end the process.
  for (Job& job : jobs) run(job, job.serial, job.serialDecoded);
  std::vector<std::thread> threads;
  for (Job& job : jobs) threads.emplace_back([&run, &job] { run(job, job.parallel, job.parallelDecoded); });
  for (std::thread& t : threads) t.join();
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.frame->name + " kind " + std::to_string(job.kind));
    // Four bytes precede the payload, so a longer stream shows that the equality below does not
    // merely compare empty results.
    ASSERT_GT(job.serial.size(), 4u);
    EXPECT_EQ(job.parallel, job.serial);
    EXPECT_EQ(job.parallelDecoded, job.serialDecoded);
  }
}

// Decodes one stream per kind under each rule, so a difference can only come from the rule. Kinds
// other than 8 must give identical values under all three.
TEST(CoefficientsApi, TheReconstructionRuleMovesOnlyKind8Values) {
  const ApiFrame frame = test::ApiFrames()[0];
  for (const int kind : {0, 1, 6, 7, 8}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const CoefficientEncoding e = EncodingOf(frame, kind);
    const std::vector<uint8_t> stream = EncodeCoefficients(frame.values, e);
    const auto with = [&](Reconstruction rule) {
      return DecodeCoefficients(stream, test::Decoding(e.budget, std::nullopt, rule)).values;
    };
    const std::vector<float> fixed = with(Reconstruction::kFixed);
    const std::vector<float> middle = with(Reconstruction::kMiddle);
    // Expects equality for kinds 0, 1 and 8 and a difference for 6 and 7. For kind 8 this also
    // pins the default rule to kFixed.
    EXPECT_EQ(DecodeCoefficients(stream).values == fixed, kind != 6 && kind != 7);  // 6, 7 need the budget
    if (kind != 8) {
      EXPECT_EQ(fixed, middle);
      EXPECT_EQ(with(Reconstruction::kAdaptive), middle);
      continue;
    }
    // Counts the values that kFixed really pulls toward zero. In an interval from 8 to 16 it gives
    // 11.2 where the middle is 12. Zeros compare equal and are not counted, so without this count
    // two identical decodes would pass the loop.
    size_t lower = 0;
    for (size_t i = 0; i < middle.size(); ++i) {
      ASSERT_EQ(std::signbit(fixed[i]), std::signbit(middle[i])) << i;
      ASSERT_LE(std::fabs(fixed[i]), std::fabs(middle[i])) << i;  // 0.4 of the way up, or the middle
      if (std::fabs(fixed[i]) < std::fabs(middle[i])) ++lower;
    }
    EXPECT_GT(lower, 1000u);
    EXPECT_NE(with(Reconstruction::kAdaptive), middle);
  }
}

// Here the bytes themselves are missing, unlike a payload limit set on a complete stream. The
// decoder sees only the shortened span, so the full size in its note has to come from the bytes
// that remain.
TEST(CoefficientsApi, BytesCutShortDecodeTheirPrefixAndSaySo) {
  const ApiFrame frame = test::ApiFrames()[1];
  const std::vector<uint8_t> stream = EncodeCoefficients(frame.values, EncodingOf(frame, 1));
  for (const size_t cut : {size_t{1}, size_t{50}, stream.size() / 2}) {
    SCOPED_TRACE(cut);
    const std::span<const uint8_t> held = std::span(stream).first(stream.size() - cut);
    const DecodedCoefficients d = DecodeCoefficients(held);
    EXPECT_TRUE(d.stoppedEarly);
    // A reverse search from position 0 can match only at the start, so this checks the note's
    // beginning and leaves its ending free.
    EXPECT_EQ(d.note.rfind("cut at " + std::to_string(held.size()) + " of " + std::to_string(stream.size()) +
                               " bytes: decoding the prefix",
                           0),
              0u)
        << d.note;
    // The read count covers the payload without the four leading bytes. The subtraction is
    // unsigned, so the held part must keep at least those four.
    EXPECT_LE(d.bytesRead, held.size() - 4);
  }
}

TEST(CoefficientsApi, APrefixStopsEarlyAndSaysSo) {
  const ApiFrame frame = test::ApiFrames()[1];
  const CoefficientEncoding e = EncodingOf(frame, 1);
  const std::vector<uint8_t> stream = EncodeCoefficients(frame.values, e);
  const DecodedCoefficients whole = DecodeCoefficients(stream);
  EXPECT_FALSE(whole.stoppedEarly) << whole.note;
  EXPECT_LE(whole.bytesRead, stream.size() - 4);
  // All bytes are present, but the limit allows half the payload, rounded down. The checks below
  // need that half to lose at least one complete plane.
  const DecodedCoefficients cut = DecodeCoefficients(stream, test::Decoding(std::nullopt, (stream.size() - 4) / 2));
  EXPECT_TRUE(cut.stoppedEarly);
  EXPECT_LT(cut.planesCompleted, whole.planesCompleted);
  EXPECT_LE(cut.bytesRead, (stream.size() - 4) / 2);
  EXPECT_LT(cut.bytesRead, whole.bytesRead);
  EXPECT_NE(cut.values, whole.values);
}

// One refused call. The encoding lists width, height, levels, budget, kind and layers; the message
// is a fragment that must occur somewhere in the error text.
struct BadCall {
  const char* what;
  CoefficientEncoding encoding;
  size_t values;  // how many coefficients are given
  ErrorKind kind;
  const char* message;
};

TEST(CoefficientsApi, EncodeRefusesBadArgumentsWithTheirKindAndRule) {
  // Each row breaks one rule and keeps the rest valid, so the expected error has one cause. Side
  // 12 comes with 12 x 16 = 192 values to keep the count right; it divides by 4, so the multiple
  // demanded for two levels must be larger. The row with width -16 expects a parameter error
  // although 256 values cannot match it, so geometry is checked before the count.
  const BadCall calls[] = {
      {"unknown kind", {16, 16, 2, 100, 3, {}}, 256, ErrorKind::kUsage, "coder kind 3 is not one of 0, 1, 6, 7, 8"},
      {"negative budget", {16, 16, 2, -1, 1, {}}, 256, ErrorKind::kBadParameters, "budget -1 is negative"},
      {"side not a multiple", {12, 16, 2, 100, 1, {}}, 192, ErrorKind::kBadParameters, "multiple"},
      {"no levels", {16, 16, 0, 100, 1, {}}, 256, ErrorKind::kBadParameters, "level"},
      {"negative width", {-16, 16, 2, 100, 1, {}}, 256, ErrorKind::kBadParameters, "-16"},
      {"too few values",
       {16, 16, 2, 100, 1, {}},
       255,
       ErrorKind::kBadInput,
       "coefficients: 255 values given, 16 x 16 = 256 needed"},
      {"too many values", {16, 16, 2, 100, 1, {}}, 257, ErrorKind::kBadInput, "257 values given"},
      {"layers for kind 1",
       {16, 16, 2, 100, 1, {{50, 50}}},
       256,
       ErrorKind::kBadAnswer,
       "coder kind 1 takes none, 1 given"},
      {"layers for kind 8",
       {16, 16, 2, 100, 8, {{50, 50}}},
       256,
       ErrorKind::kBadAnswer,
       "coder kind 8 takes none, 1 given"},
      {"nine layers",
       {16, 16, 2, 100, 7, std::vector<QualityLayer>(9)},
       256,
       ErrorKind::kBadAnswer,
       "9 given, a stream holds 1..8"},
      {"percentage above 100",
       {16, 16, 2, 100, 6, {{50, 50}, {50, 101}}},
       256,
       ErrorKind::kBadAnswer,
       "bit budget percentage of layer 2 (101.000000) is outside 0..100"},
      {"negative percentage",
       {16, 16, 2, 100, 7, {{-1, 50}}},
       256,
       ErrorKind::kBadAnswer,
       "coefficient budget percentage of layer 1"},
      {"NaN percentage", {16, 16, 2, 100, 7, {{50, std::nanf("")}}}, 256, ErrorKind::kBadAnswer, "outside 0..100"},
  };
  for (const BadCall& call : calls) {
    SCOPED_TRACE(call.what);
    const std::vector<float> values(call.values, 1.0f);
    try {
      EncodeCoefficients(values, call.encoding);
      // Reached only when the call returns normally. It records the failure without throwing, so
      // the loop goes on to the next row.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.Kind(), call.kind) << e.what();
      EXPECT_NE(std::string(e.what()).find(call.message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    }
  }
}

TEST(CoefficientsApi, EncodeRefusesValuesNoStreamCanHold) {
  for (const float bad :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -2147483648.0f}) {
    std::vector<float> values(256, 1.0f);
    // Index 17 in rows of 16 is 1 x 16 + 1, hence the column 1, row 1 expected in the message,
    // both counted from zero. The last bad value has magnitude 2^31, just past the range, as
    // magnitudes must stay below it.
    values[17] = bad;
    try {
      EncodeCoefficients(values, {16, 16, 2, 100, 1, {}});
      ADD_FAILURE() << "no error for " << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.Kind(), ErrorKind::kBadInput);
      EXPECT_EQ(std::string(e.what()).rfind("coefficients: ", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find("column 1, row 1"), std::string::npos) << e.what();
    }
  }
}

TEST(CoefficientsApi, DecodeRefusesBytesThatAreNotAStream) {
  const ApiFrame frame = test::ApiFrames()[2];
  const std::vector<uint8_t> good = EncodeCoefficients(frame.values, EncodingOf(frame, 1));
  std::vector<uint8_t> badKind = good;
  // Bit 74 lies in payload byte 9 (9 x 8 = 72), and the 4 skips the bytes ahead of the payload.
  // The mask flips two of the field's four bits along with two neighbouring bits.
  badKind[4 + 9] ^= 0x0F;  // the kind field lies in bits 74..77 of the payload
  std::vector<uint8_t> garbage = good;
  // The first 40 bytes and the total length stay as they were, so the damage is met in the data
  // and not in the header. The pattern is fixed, which keeps the case repeatable: offset 40 gets
  // 1480 mod 256 = 200.
  for (size_t i = 40; i < garbage.size() - 2; ++i) garbage[i] = static_cast<uint8_t>(i * 37);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    CoefficientDecoding options;
    ErrorKind kind;
  } cases[] = {
      {"empty", {}, test::Decoding(std::nullopt), ErrorKind::kBadInput},
      {"three bytes", {1, 0, 0}, test::Decoding(std::nullopt), ErrorKind::kBadInput},
      {"bytes after the chunk",
       [&] {
         // One surplus byte is refused, whereas a stream that is cut short still decodes as a
         // prefix.
         std::vector<uint8_t> longer = good;
         longer.push_back(0);
         return longer;
       }(),
       test::Decoding(std::nullopt), ErrorKind::kBadInput},
      {"bad header", badKind, test::Decoding(std::nullopt), ErrorKind::kBadInput},
      {"damaged data", garbage, test::Decoding(std::nullopt), ErrorKind::kBadInput},
      {"negative budget", good, test::Decoding(-5), ErrorKind::kBadParameters},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      DecodeCoefficients(c.bytes, c.options);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.Kind(), c.kind) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("stream", 0), 0u) << e.what();
    }
  }
}

// Python shows these names as quarlo.Error.kind.
TEST(CoefficientsApi, EveryErrorKindHasItsOwnName) {
  // The table is kept by hand, so a new kind is tested only once it gets a row here. The names are
  // compared as exact text.
  const struct {
    ErrorKind kind;
    const char* name;
  } kinds[] = {{ErrorKind::kUsage, "usage"},
               {ErrorKind::kBadParameters, "bad_parameters"},
               {ErrorKind::kBadInput, "bad_input"},
               {ErrorKind::kBadAnswer, "bad_answer"},
               {ErrorKind::kOutputFailed, "output_failed"},
               {ErrorKind::kCannotCode, "cannot_code"},
               {ErrorKind::kOutOfMemory, "out_of_memory"}};
  for (const auto& k : kinds) EXPECT_STREQ(ErrorKindName(k.kind), k.name);
}

}  // namespace
}  // namespace quarlo
