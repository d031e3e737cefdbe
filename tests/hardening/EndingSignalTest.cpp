// Signals that end a run: SIGTERM, SIGINT and SIGHUP at any moment leave no
// temporary, and the outputs are the earlier pair or, once both were moved,
// the new one; a reader that quit (SIGPIPE) and a file size limit (SIGXFSZ,
// in OutputFaultTest) end the run with status 5 and its message. No signal
// is ignored or blocked in the programs the tests start.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "FaultSetup.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

namespace quarlo::hardening {
namespace {

struct Pair {
  std::string stream;
  std::string dump;
  bool operator==(const Pair&) const = default;
};

Pair Outputs(const test::ScratchFolder& folder) { return {folder.Read("comp.dat"), folder.Read("_temp.in.txt")}; }

// A run long enough to be caught while it writes: most of it is the dump.
void WriteBigRun(const test::ScratchFolder& folder, unsigned seed) {
  WriteRunFiles(folder, 1024, 1024, 5, 400000, seed);
}

bool HasTemporary(const test::ScratchFolder& folder) {
  for (const auto& e : std::filesystem::directory_iterator(folder.Path())) {
    if (e.path().filename().string().front() == '.') return true;
  }
  return false;
}

TEST(EndingSignal, LeavesNoTemporaryAndAWholePair) {
  const test::ScratchFolder fresh;
  WriteBigRun(fresh, 8);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunIn("quarlo", fresh).status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Pair fresher = Outputs(fresh);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("signal times drawn with seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> moment(0.0, 1.1 * seconds);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    int ended = 0;
    for (int run = 0; run < 6; ++run) {
      const test::ScratchFolder folder;
      WriteBigRun(folder, 7);
      ASSERT_EQ(RunIn("quarlo", folder).status, 0);
      const Pair earlier = Outputs(folder);
      WriteBigRun(folder, 8);
      const double delay = moment(random);
      SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(delay) + " s");
      test::RunningProgram child("quarlo", {}, folder.Path());
      std::this_thread::sleep_for(std::chrono::duration<double>(delay));
      child.Kill(signal);
      const test::ProgramRun r = child.Wait();
      if (r.signal == signal) ++ended;
      EXPECT_TRUE(r.signal == signal || r.status == 0) << r.status << ": " << r.err;
      EXPECT_FALSE(HasTemporary(folder));
      const Pair now = Outputs(folder);
      EXPECT_TRUE(now == earlier || now == fresher) << "a pair of mixed or partial outputs";
    }
    // Otherwise the runs were too quick for the signals to land inside them.
    EXPECT_GT(ended, 0) << "signal " << signal;
  }
}

// `quarlo --kind 7 < answers | head -c1`: the prompts cannot be written.
TEST(EndingSignal, ReaderThatQuitEndsTheRunWithStatusFive) {
  const test::ScratchFolder folder;
  WriteRunFiles(folder, 64, 64, 3, 4000, 1);
  ASSERT_EQ(RunIn("quarlo", folder).status, 0);
  WriteRunFiles(folder, 64, 64, 3, 2000, 2);
  const auto before = folder.Entries();
  const test::ProgramRun r =
      test::RunProgram("quarlo", {"--kind", "7"}, folder.Path(), "1\n100\n100\n", {.outputReaderGone = true});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err, "quarlo: standard output: cannot be written: Broken pipe\n");
  EXPECT_EQ(folder.Entries(), before) << "temporaries left, or an earlier output changed";
}

}  // namespace
}  // namespace quarlo::hardening
