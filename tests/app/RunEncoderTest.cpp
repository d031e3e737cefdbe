// The run's handling of the payload limit: a stream that reaches it is cut
// there, still a valid prefix, with one warning and a successful exit.
#include "app/RunEncoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/QuarloError.h"
#include "support/FileBytes.h"
#include "support/ScratchFile.h"
#include "support/ScratchFolder.h"

namespace quarlo::test {
namespace {

const std::string kExamples = std::string(QUARLO_TEST_DATA) + "/../../examples/";

struct RunResult {
  bool succeeded;  // the run ended without an error
  std::string err;
  std::vector<uint8_t> stream;
};

// Runs the encoder on the shipped sample in a fresh folder (the run's file
// names are relative to the working folder).
RunResult RunOnSample(const RunOptions& options) {
  const ScratchFolder folder;
  folder.Write("param.asc", ReadFileBytes(kExamples + "param.asc"));
  folder.Write("inp.dat", ReadFileBytes(kExamples + "inp.dat"));
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  const ScratchFile in, out, err;
  bool succeeded = true;
  try {
    RunEncoder(options, in.get(), out.get(), err.get());
  } catch (const QuarloError&) {
    succeeded = false;
  }
  std::filesystem::current_path(previous);
  return {succeeded, err.Text(), ReadFileBytes(folder.File("comp.dat"))};
}

TEST(RunEncoder, CutsTheStreamAtThePayloadLimitWithOneWarning) {
  const RunResult whole = RunOnSample({});
  ASSERT_TRUE(whole.succeeded);
  EXPECT_EQ(whole.err, "");

  constexpr uint32_t kLimit = 1000;
  RunOptions options;
  options.payloadLimit = kLimit;
  const RunResult cut = RunOnSample(options);
  EXPECT_TRUE(cut.succeeded);
  EXPECT_EQ(cut.err,
            "quarlo: warning: comp.dat: the stream reached the limit of 1000 payload bytes and was cut there\n");
  // Length field 1000, then exactly the first 1000 payload bytes of the whole stream.
  ASSERT_EQ(cut.stream.size(), 4 + kLimit);
  EXPECT_EQ(std::vector<uint8_t>(cut.stream.begin(), cut.stream.begin() + 4), (std::vector<uint8_t>{0xE8, 0x03, 0, 0}));
  ASSERT_GT(whole.stream.size(), cut.stream.size());
  EXPECT_EQ(std::vector<uint8_t>(cut.stream.begin() + 4, cut.stream.end()),
            std::vector<uint8_t>(whole.stream.begin() + 4, whole.stream.begin() + 4 + kLimit));
}

}  // namespace
}  // namespace quarlo::test
