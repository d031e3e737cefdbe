// The public coefficient calls against the programs: EncodeCoefficients
// gives the bytes quarlo writes in comp.dat, DecodeCoefficients the values
// quarlo-decode writes in dec.dat, whole and from a prefix, for every kind.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "ApiFrames.h"
#include "quarlo/coefficients.h"
#include "support/FileBytes.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

namespace quarlo {
namespace {

using test::ApiFrame;

// Puts one small frame through the library calls and through the built programs, then compares the
// results byte for byte. A test's parameter is a pair of indexes, into Frames and into KindCases,
// and the fixture's scratch folder carries every file between the steps. ProgramStream leaves
// comp.dat in that folder and ProgramDecode reads whatever comp.dat lies there, so the first has
// to run before the second.
struct KindCase {
  const char* name;
  int kind;
  std::vector<QualityLayer> layers;  // what the API is given
  std::string answers;               // what the program's dialogue reads
};

const std::vector<KindCase>& KindCases() {
  // Each layer pair is coefficient percent, then bit percent, while the answers hold one row per
  // table, so they are the transpose. {30, 20}, {30, 30}, {40, 50} becomes the rows "30 30 40" and
  // "20 30 50". The row with no layers expects the API to act like a single layer of 100 and 100.
  static const std::vector<KindCase> cases = {
      {"zerotree", 0, {}, ""},
      {"setpartition", 1, {}, ""},
      {"rlc_two_layers", 6, {{50, 40}, {50, 60}}, "2\n50 50\n40 60\n"},
      {"layers_two", 7, {{50, 40}, {50, 60}}, "2\n50 50\n40 60\n"},
      {"layers_default_one", 7, {}, "1\n100\n100\n"},
      {"rlc_three_layers", 6, {{30, 20}, {30, 30}, {40, 50}}, "3\n30 30 40\n20 30 50\n"},
      {"contextsets", 8, {}, ""},
  };
  return cases;
}

const std::vector<ApiFrame>& Frames() {
  static const std::vector<ApiFrame> frames = test::ApiFrames();
  return frames;
}

// About half a bit per coefficient: every coder stops inside its planes.
int BudgetOf(const ApiFrame& f) { return f.width * f.height / 16; }

std::vector<uint8_t> FloatFileBytes(const std::vector<float>& values) {
  std::vector<uint8_t> bytes(values.size() * 4);
  // Copies the floats' bit patterns, so the comparisons are exact: 0 and -0 differ, and equal NaN
  // patterns match.
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

class CoefficientsProgramTest : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {
 protected:
  const ApiFrame& Frame() const { return Frames()[std::get<0>(GetParam())]; }
  const KindCase& Kind() const { return KindCases()[std::get<1>(GetParam())]; }

  // Runs quarlo on the frame in the scratch folder and returns its comp.dat.
  std::vector<uint8_t> ProgramStream() const {
    const ApiFrame& f = Frame();
    folder.Write("param.asc", std::to_string(f.width) + " " + std::to_string(f.height) + " " +
                                  std::to_string(f.levels) + " " + std::to_string(BudgetOf(f)) + "\n");
    folder.Write("inp.dat", FloatFileBytes(f.values));
    const test::ProgramRun run =
        test::RunProgram("quarlo", {"--kind", std::to_string(Kind().kind)}, folder.Path(), Kind().answers);
    // A fatal ASSERT needs a function returning void, so a failed run is only recorded here; the
    // callers stop on the stream's size.
    EXPECT_EQ(run.status, 0) << run.err;
    return test::ReadFileBytes(folder.File("comp.dat"));
  }

  std::vector<uint8_t> ApiStream() const {
    const ApiFrame& f = Frame();
    return EncodeCoefficients(f.values, {f.width, f.height, f.levels, BudgetOf(f), Kind().kind, Kind().layers});
  }

  // quarlo-decode's dec.dat for the scratch folder's comp.dat.
  std::vector<uint8_t> ProgramDecode(const std::vector<std::string>& options) const {
    std::vector<std::string> args = {"--budget", std::to_string(BudgetOf(Frame()))};
    args.insert(args.end(), options.begin(), options.end());
    const test::ProgramRun run = test::RunProgram("quarlo-decode", args, folder.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    return test::ReadFileBytes(folder.File("dec.dat"));
  }

  // GoogleTest builds a new fixture for each test, so no files carry over from one case to the
  // next.
  test::ScratchFolder folder;
};

TEST_P(CoefficientsProgramTest, EncodeGivesTheProgramsCompDat) {
  const std::vector<uint8_t> program = ProgramStream();
  // The first four bytes are the length field, so a usable stream must be longer than that.
  ASSERT_GT(program.size(), 4u);
  EXPECT_EQ(ApiStream(), program);
}

TEST_P(CoefficientsProgramTest, DecodeGivesTheProgramsDecDatWholeAndFromAPrefix) {
  const std::vector<uint8_t> stream = ProgramStream();
  ASSERT_GT(stream.size(), 4u);
  const int64_t budget = BudgetOf(Frame());
  const DecodedCoefficients whole = DecodeCoefficients(stream, test::Decoding(budget));
  EXPECT_EQ(whole.width, Frame().width);
  EXPECT_EQ(whole.height, Frame().height);
  EXPECT_EQ(whole.levels, Frame().levels);
  EXPECT_EQ(whole.kind, Kind().kind);
  EXPECT_EQ(FloatFileBytes(whole.values), ProgramDecode({}));

  // A file cut short decodes to the prefix it holds, as the program decodes it.
  const std::vector<uint8_t> cutFile(stream.begin(), stream.end() - static_cast<ptrdiff_t>(stream.size() / 4));
  // The cut drops a quarter of the file, rounded down: 1003 bytes lose 250 and keep 753. The
  // length field in front still states the full payload.
  const DecodedCoefficients cutShort = DecodeCoefficients(cutFile, test::Decoding(budget));
  EXPECT_TRUE(cutShort.stoppedEarly);
  folder.Write("comp.dat", cutFile);
  EXPECT_EQ(FloatFileBytes(cutShort.values), ProgramDecode({}));
  // The later ProgramDecode calls need the whole stream again.
  folder.Write("comp.dat", stream);

  // The prefix counts payload bytes without the length field: a file of 1003 bytes gives 999 / 3 =
  // 333.
  const uint64_t prefix = (stream.size() - 4) / 3;
  const DecodedCoefficients cut = DecodeCoefficients(stream, test::Decoding(budget, prefix));
  EXPECT_EQ(FloatFileBytes(cut.values), ProgramDecode({"--bytes", std::to_string(prefix)}));
  EXPECT_LE(cut.bytesRead, prefix);
  EXPECT_LE(cut.planesCompleted, whole.planesCompleted);

  // The calls above pass no rule; here each rule is named on both sides, with no prefix given.
  for (const auto& [rule, name] :
       {std::pair{Reconstruction::kAdaptive, "adaptive"}, std::pair{Reconstruction::kMiddle, "middle"}}) {
    const DecodedCoefficients other = DecodeCoefficients(stream, test::Decoding(budget, std::nullopt, rule));
    EXPECT_EQ(FloatFileBytes(other.values), ProgramDecode({"--reconstruction", name})) << name;
  }
}

// GoogleTest needs unique names made of letters, digits and underscores. Kinds 6 and 7 occur in
// several rows, so the row's name is used and not its kind number.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
  return Frames()[std::get<0>(info.param)].name + "_" + KindCases()[std::get<1>(info.param)].name;
}

// Four frames by seven kinds give 28 cases for each test. The 7 must follow the number of rows in
// KindCases: a larger value indexes past the table, a smaller one leaves rows untested.
INSTANTIATE_TEST_SUITE_P(EveryKind, CoefficientsProgramTest,
                         ::testing::Combine(::testing::Range<size_t>(0, 4), ::testing::Range<size_t>(0, 7)), CaseName);

}  // namespace
}  // namespace quarlo
