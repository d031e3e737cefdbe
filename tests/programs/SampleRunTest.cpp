// The layered coders on the shipped sample: standard output line for line.
//
// The expected outputs were made from the sample with
//   (cd examples && printf '2\n50 50\n40 60\n' | ../build/bin/quarlo --kind 7) > tests/data/app/sample_kind7.stdout
//   (cd examples && printf '3\n30 10 60\n20 10 70\n' | ../build/bin/quarlo --kind 6) >
//   tests/data/app/sample_kind6.stdout
// and their layer lines checked by hand: with a 16364-byte budget, kind 7's
// first layer starts after 95 counted bits (byte 11) and gets
// floor(0.4 * 16364 * 8) = 52364 bits, so it ends at byte (95 + 52364) >> 3 = 6557;
// kind 6's limits are 97 + 26182, + 13091 and 97 + 130912 bits (bytes 3284,
// 4921, 16376); the sample's largest value 3106 gives threshold 2048.
#include <gtest/gtest.h>

#include <string>

#include "support/FileBytes.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

namespace quarlo::test {
namespace {

const std::string kExamples = std::string(QUARLO_TEST_DATA) + "/../../examples/";

struct SampleCase {
  const char* kind;
  const char* answers;
  const char* expectedFile;
};

class SampleRun : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleRun, PrintsExactlyTheExpectedLines) {
  const SampleCase& c = GetParam();
  const ScratchFolder folder;
  folder.Write("param.asc", ReadFileBytes(kExamples + "param.asc"));
  folder.Write("inp.dat", ReadFileBytes(kExamples + "inp.dat"));

  const ProgramRun run = RunProgram("quarlo", {"--kind", c.kind}, folder.Path(), c.answers);

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, ReadFile(std::string(QUARLO_TEST_DATA) + "/app/" + c.expectedFile));
  EXPECT_FALSE(folder.Read("comp.dat").empty());
}

INSTANTIATE_TEST_SUITE_P(LayeredKinds, SampleRun,
                         ::testing::Values(SampleCase{"7", "2\n50 50\n40 60\n", "sample_kind7.stdout"},
                                           SampleCase{"6", "3\n30 10 60\n20 10 70\n", "sample_kind6.stdout"}),
                         [](const ::testing::TestParamInfo<SampleCase>& p) {
                           return std::string("Kind") + p.param.kind;
                         });

}  // namespace
}  // namespace quarlo::test
