// README's walk from a photograph and back, run as it is written: each "$ "
// line of the section's first block is a command, the lines after it what
// the command prints.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/FileBytes.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

namespace quarlo {
namespace {

struct Step {
  std::vector<std::string> words;
  std::string prints;
};

// The steps of the first block after the heading.
std::vector<Step> WalkSteps(const std::string& readme, const std::string& heading) {
  const size_t section = readme.find(heading);
  const size_t open = readme.find("```\n", section);
  const size_t close = readme.find("```\n", open + 4);
  std::istringstream block(readme.substr(open + 4, close - open - 4));
  std::vector<Step> steps;
  for (std::string line; std::getline(block, line);) {
    if (line.starts_with("$ ")) {
      steps.push_back({test::Words(line.substr(2)), ""});
    } else if (!steps.empty()) {
      steps.back().prints += line + "\n";
    }
  }
  return steps;
}

TEST(ReadmeWalk, FromAPhotographAndBack) {
  const std::string root = std::string(QUARLO_TEST_DATA) + "/../..";
  const std::vector<Step> steps = WalkSteps(test::ReadFile(root + "/README.md"), "## From a photograph and back");
  ASSERT_EQ(steps.size(), 3u);
  const test::ScratchFolder dir;
  dir.Write("photo.png", test::ReadFile(root + "/examples/astronaut.png"));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.words.front());
    const std::vector<std::string> args(step.words.begin() + 1, step.words.end());
    const test::ProgramRun run = test::RunProgram(step.words.front(), args, dir.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out + run.err, step.prints);
  }
}

}  // namespace
}  // namespace quarlo
