// Outputs that cannot be written: a folder that refuses new files, an output
// name taken by a folder, a disk that fills up (a file size limit: every
// write past it fails, the one that crosses it is short), memory that runs
// out. Each run ends with one clear error line and its exit status, and the
// comp.dat, _temp.in.txt or dec.dat of an earlier run stay as they were.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FaultSetup.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

namespace quarlo::hardening {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A folder holding the results of a good run, with the run files changed
// since, so that a new complete run would replace both outputs.
void EarlierRun(const test::ScratchFolder& folder) {
  WriteRunFiles(folder, 64, 64, 3, 4000, 1);
  ASSERT_EQ(RunIn("quarlo", folder).status, 0);
  WriteRunFiles(folder, 64, 64, 3, 2000, 2);
}

void ExpectOneLine(const test::ProgramRun& r) { EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err; }

TEST(OutputFault, OutputNameTakenByAFolder) {
  struct Case {
    const char* folderName;
    const char* message;
  };
  const Case cases[] = {
      {"comp.dat", "quarlo: comp.dat: is a directory, cannot replace it with the output\n"},
      {"_temp.in.txt", "quarlo: _temp.in.txt: is a directory, cannot replace it with the output\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folderName);
    const test::ScratchFolder folder;
    EarlierRun(folder);
    std::filesystem::remove(folder.Path() / c.folderName);
    std::filesystem::create_directories(folder.Path() / c.folderName / "inside");
    folder.Write(std::string(c.folderName) + "/inside/kept", "kept");
    const auto before = folder.Entries();
    const test::ProgramRun r = RunIn("quarlo", folder);
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(folder.Entries(), before);
  }
}

// Root ignores permission bits, so as root the program runs as "nobody".
TEST(OutputFault, FolderWithoutWritePermission) {
  const test::ScratchFolder folder;
  EarlierRun(folder);
  GiveFolderAway(folder);
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                  std::filesystem::perms::group_read |
                                                  std::filesystem::perms::group_exec);
  const auto before = folder.Entries();
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"quarlo", {}, 5, "quarlo: comp.dat: cannot create a file in its folder: Permission denied\n"},
      {"quarlo-decode",
       {"--budget", "4000"},
       5,
       "quarlo-decode: dec.dat: cannot create a file in its folder: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const test::ProgramRun r = test::RunProgram(c.program, c.args, folder.Path(), "", {.asUnprivileged = true});
    if (r.status == test::kUserSwitchRefused) GTEST_SKIP() << "running as root, and the switch to nobody was refused";
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(folder.Entries(), before);
  }
}

// The dump is written first and is the larger output (about 20 bytes per
// coefficient), so every limit below its size stops the run there, with
// nothing moved into place.
TEST(OutputFault, DiskFullWhileWritingTheDump) {
  const test::ScratchFolder folder;
  EarlierRun(folder);
  const auto before = folder.Entries();
  const unsigned long dumpSize = before.at("_temp.in.txt").size();
  for (const unsigned long limit : {0ul, 1ul, 4096ul, 4097ul, dumpSize / 2, dumpSize - 1}) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    const test::ProgramRun r = test::RunProgram("quarlo", {}, folder.Path(), "", {.fileSizeLimit = limit});
    EXPECT_EQ(r.status, 5);
    ExpectOneLine(r);
    EXPECT_THAT(r.err, StartsWith("quarlo: _temp.in.txt: "));
    EXPECT_THAT(r.err, HasSubstr("File too large"));
    EXPECT_EQ(folder.Entries(), before) << "temporaries left, or an earlier output changed";
  }
}

TEST(OutputFault, DiskFullWhileWritingTheDecodedFrame) {
  const test::ScratchFolder folder;
  EarlierRun(folder);
  ASSERT_EQ(RunIn("quarlo-decode", folder, {"--budget", "4000"}).status, 0);
  const auto before = folder.Entries();
  const unsigned long size = before.at("dec.dat").size();
  for (const unsigned long limit : {0ul, 100ul, size - 1}) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    const test::ProgramRun r =
        test::RunProgram("quarlo-decode", {"--budget", "4000"}, folder.Path(), "", {.fileSizeLimit = limit});
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.err, "quarlo-decode: dec.dat: cannot be written: File too large\n");
    EXPECT_EQ(folder.Entries(), before);
  }
}

// In a sticky folder open to all, an unprivileged run may create its
// temporaries but not rename over a file root owns: with a comp.dat of
// root's and a dump of its own, the stream's move fails. comp.dat moves
// first, so the earlier pair stays whole.
TEST(OutputFault, FailedMoveOfTheStreamLeavesTheEarlierPair) {
  const std::optional<uid_t> user = test::UnprivilegedUser();
  if (!user) GTEST_SKIP() << "needs root, to run as another user";
  const test::ScratchFolder folder;
  EarlierRun(folder);
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  ASSERT_EQ(chown(folder.File("_temp.in.txt").c_str(), *user, static_cast<gid_t>(-1)), 0);
  const auto before = folder.Entries();
  const test::ProgramRun r = test::RunProgram("quarlo", {}, folder.Path(), "", {.asUnprivileged = true});
  if (r.status == test::kUserSwitchRefused) GTEST_SKIP() << "the switch to nobody was refused";
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err, "quarlo: comp.dat: cannot move the output into place: Operation not permitted\n");
  EXPECT_EQ(folder.Entries(), before) << "an output of the earlier pair changed, or temporaries were left";
}

// A link stays a link and what it names is the output: a link to
// /dev/full is written through, in place (a device is never replaced), and
// the run fails with the device's error.
TEST(OutputFault, LinkToAFullDeviceIsWrittenThroughAndFails) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const test::ScratchFolder folder;
  WriteRunFiles(folder, 64, 64, 3, 2000, 2);
  for (const char* name : {"comp.dat", "_temp.in.txt"}) {
    std::filesystem::create_symlink("/dev/full", folder.Path() / name);
  }
  const auto before = folder.Entries();
  const test::ProgramRun r = RunIn("quarlo", folder);
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err, "quarlo: _temp.in.txt: write failed: No space left on device\n");
  EXPECT_EQ(folder.Entries(), before) << "the links changed, or temporaries were left";
}

// AddressSanitizer reserves terabytes of address space, so no limit can be
// set under it. The encoder's case is a 2048 x 2048 frame, whose bands and
// coder copies pass the 64 MiB limit; the decoder's a valid header of the
// largest frame (8188 x 8188), whose coefficients alone need 268 MB.
TEST(OutputFault, OutOfMemory) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "address space limits do not work under AddressSanitizer";
  const test::ScratchFolder folder;
  EarlierRun(folder);
  ASSERT_EQ(RunIn("quarlo-decode", folder, {"--budget", "4000"}).status, 0);
  WriteRunFiles(folder, 2048, 2048, 5, 100000, 3);
  // Width and height 8188, L = 1, tag 18, mean 0, exponent 20, kind 1, and
  // the two closing zero bytes.
  folder.Write("big.dat", std::string("\x0c\x00\x00\x00\xff\xe7\xff\x04\x90\x00\x00\x00\x05\x04\x00\x00", 16));
  const auto before = folder.Entries();
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"quarlo", {}, "quarlo: out of memory\n"},
      {"quarlo-decode", {"big.dat", "--budget", "100"}, "quarlo-decode: out of memory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const test::ProgramRun r = test::RunProgram(c.program, c.args, folder.Path(), "", {.addressLimit = 64ul << 20});
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(folder.Entries(), before);
  }
}

}  // namespace
}  // namespace quarlo::hardening
