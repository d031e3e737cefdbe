// A run killed at a random moment (SIGKILL: no handler, no clean-up) leaves
// under each real name either the complete file of the earlier run or the
// complete new one, never a partial file. Leftover temporaries under their
// own names are allowed: nothing can remove them after SIGKILL.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "FaultSetup.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

namespace quarlo::hardening {
namespace {

const char* const kOutputs[] = {"comp.dat", "_temp.in.txt"};

struct Outputs {
  std::string stream;
  std::string dump;
  const std::string& Of(const std::string& name) const { return name == "comp.dat" ? stream : dump; }
};

// A frame big enough for a run to take a while: most of it goes into the
// dump of about 20 bytes per coefficient.
void WriteBigRun(const test::ScratchFolder& folder, unsigned seed) {
  WriteRunFiles(folder, 1024, 1024, 5, 400000, seed);
}

Outputs CompleteRun(unsigned seed, double& seconds) {
  const test::ScratchFolder folder;
  WriteBigRun(folder, seed);
  const auto start = std::chrono::steady_clock::now();
  const test::ProgramRun r = RunIn("quarlo", folder);
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.status, 0) << r.err;
  return {folder.Read("comp.dat"), folder.Read("_temp.in.txt")};
}

void RemoveLeftovers(const test::ScratchFolder& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    if (entry.path().filename().string().front() == '.') std::filesystem::remove(entry.path());
  }
}

TEST(InterruptedRun, EachNameHoldsTheOldOrTheNewCompleteFile) {
  double oldSeconds = 0;
  double newSeconds = 0;
  const Outputs old = CompleteRun(7, oldSeconds);
  const Outputs fresh = CompleteRun(8, newSeconds);
  ASSERT_NE(old.stream, fresh.stream);
  ASSERT_NE(old.dump, fresh.dump);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("kill times drawn with seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> moment(0.0, 1.1 * newSeconds);
  const test::ScratchFolder folder;
  int killedMidway = 0;
  for (int run = 0; run < 36; ++run) {
    // One run in three starts without earlier outputs.
    const bool withEarlier = run % 3 != 0;
    RemoveLeftovers(folder);
    for (const char* name : kOutputs) std::filesystem::remove(folder.Path() / name);
    if (withEarlier) {
      folder.Write("comp.dat", old.stream);
      folder.Write("_temp.in.txt", old.dump);
    }
    WriteBigRun(folder, 8);
    const double delay = moment(random);
    SCOPED_TRACE("run " + std::to_string(run) + ", killed after " + std::to_string(delay) + " s");
    test::RunningProgram child("quarlo", {}, folder.Path());
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    child.Kill(SIGKILL);
    const test::ProgramRun r = child.Wait();
    if (r.signal == SIGKILL) ++killedMidway;
    for (const char* name : kOutputs) {
      SCOPED_TRACE(name);
      if (!folder.Exists(name)) {
        EXPECT_FALSE(withEarlier) << "the earlier file is gone";
        continue;
      }
      const std::string now = folder.Read(name);
      EXPECT_TRUE(now == fresh.Of(name) || (withEarlier && now == old.Of(name)))
          << "a partial or foreign file of " << now.size() << " bytes";
    }
  }
  // Otherwise the runs were too quick for the kills to land inside them.
  EXPECT_GT(killedMidway, 0);
}

}  // namespace
}  // namespace quarlo::hardening
