// Where the programs' outputs go: "-" is standard output; an existing output
// that is not a regular file (a device, a FIFO) is written in place and
// stays what it was; a symbolic link stays and the file it names is
// replaced whole; long names still get a temporary beside them; and the
// programs work with descriptors 0-2 closed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FaultSetup.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

namespace quarlo::hardening {
namespace {

namespace fs = std::filesystem;

// A folder with a stream to decode, and what decoding it writes.
class DecodeOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteRunFiles(folder, 32, 32, 2, 300, 9);
    ASSERT_EQ(RunIn("quarlo", folder).status, 0);
    const test::ScratchFolder reference;
    reference.Write("comp.dat", folder.Read("comp.dat"));
    reference.Write("param.asc", folder.Read("param.asc"));
    ASSERT_EQ(RunIn("quarlo-decode", reference).status, 0);
    decoded = reference.Read("dec.dat");
    line = "32 x 32 L=2 kind 1: ";
  }

  // The entries other than the run files, which no test touches.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.Path())) {
      const std::string name = e.path().filename().string();
      if (name.front() == '.') names.push_back(name);
    }
    return names;
  }

  test::ScratchFolder folder;
  std::string decoded;
  std::string line;  // how the result line starts
};

TEST_F(DecodeOutput, DashIsStandardOutputAndTheResultLineGoesBesideTheErrors) {
  const test::ProgramRun r = RunIn("quarlo-decode", folder, {"-o", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, decoded);
  EXPECT_EQ(r.err.rfind(line, 0), 0u) << r.err;
  EXPECT_FALSE(folder.Exists("-"));
}

// As root, mknod makes a device like /dev/null: it stays a device.
TEST_F(DecodeOutput, DeviceIsWrittenInPlaceNeverReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "mknod needs root";
  ASSERT_EQ(mknod(folder.File("n").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  for (const char* target : {"n", "/dev/null"}) {
    SCOPED_TRACE(target);
    const test::ProgramRun r = RunIn("quarlo-decode", folder, {"-o", target});
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(stat(target[0] == '/' ? target : folder.File(target).c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(Leftovers().empty());
  }
}

// A link to the program's own standard output (a pipe): written through.
TEST_F(DecodeOutput, LinkToStandardOutputIsWrittenThrough) {
  fs::create_symlink("/proc/self/fd/1", folder.Path() / "out");
  const test::ProgramRun r = RunIn("quarlo-decode", folder, {"-o", "out"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, decoded.size()), decoded);
  EXPECT_EQ(r.out.substr(decoded.size()).rfind(line, 0), 0u);
  EXPECT_TRUE(fs::is_symlink(folder.Path() / "out"));
}

TEST_F(DecodeOutput, FifoIsWrittenInPlace) {
  ASSERT_EQ(mkfifo(folder.File("f").c_str(), 0644), 0);
  test::RunningProgram child("quarlo-decode", {"-o", "f"}, folder.Path());
  const int fd = open(folder.File("f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
  close(fd);
  const test::ProgramRun r = child.Wait();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(got, decoded);
  EXPECT_TRUE(fs::is_fifo(folder.Path() / "f"));
  EXPECT_TRUE(Leftovers().empty());
}

// The link stays; the file it names, in another folder and through a second
// link, is replaced whole, or made when the link dangles.
TEST_F(DecodeOutput, LinkStaysAndTheFileItNamesIsReplaced) {
  fs::create_directory(folder.Path() / "real");
  folder.Write("real/old.dat", "earlier");
  fs::create_symlink("real/old.dat", folder.Path() / "hop");
  fs::create_symlink("hop", folder.Path() / "dec.dat");
  fs::create_symlink("real/new.dat", folder.Path() / "dangling");
  for (const char* target : {"dec.dat", "dangling"}) {
    const test::ProgramRun r = RunIn("quarlo-decode", folder, {"-o", target});
    EXPECT_EQ(r.status, 0) << r.err;
  }
  EXPECT_EQ(fs::read_symlink(folder.Path() / "dec.dat"), "hop");
  EXPECT_EQ(fs::read_symlink(folder.Path() / "hop"), "real/old.dat");
  EXPECT_EQ(folder.Read("real/old.dat"), decoded);
  EXPECT_EQ(folder.Read("real/new.dat"), decoded);
  for (const auto& e : fs::directory_iterator(folder.Path() / "real")) {
    EXPECT_NE(e.path().filename().string().front(), '.') << "temporary left: " << e.path();
  }
}

// Names up to the file system's limit of 255 bytes: the temporary's name,
// which adds 8, is cut short instead of failing.
TEST_F(DecodeOutput, LongestNamesGetATemporary) {
  for (const size_t length : {247, 248, 251, 255}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'd');
    const test::ProgramRun r = RunIn("quarlo-decode", folder, {"-o", name});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(folder.Read(name), decoded);
    EXPECT_TRUE(Leftovers().empty());
  }
}

// A closed descriptor 0, 1 or 2 is never taken by a file the program opens:
// the stream is the one a run with all three open writes, holding none of
// the console lines.
TEST(ClosedStandardStreams, OutputsAreThoseOfAnOrdinaryRun) {
  const test::ScratchFolder expected;
  WriteRunFiles(expected, 32, 32, 2, 300, 3);
  const std::string answers = "1\n50\n50\n";
  ASSERT_EQ(RunIn("quarlo", expected, {"--kind", "7"}, answers).status, 0);
  const std::vector<std::vector<int>> closings = {{1}, {2}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : closings) {
    SCOPED_TRACE("closed: " + std::to_string(closed.size()) + " descriptors, first " + std::to_string(closed[0]));
    const test::ScratchFolder folder;
    WriteRunFiles(folder, 32, 32, 2, 300, 3);
    // Without standard input the dialogue ends at once: kind 1 then.
    const bool noInput = closed[0] == 0;
    const std::vector<std::string> args = noInput ? std::vector<std::string>{} : std::vector<std::string>{"--kind", "7"};
    const test::ProgramRun r =
        test::RunProgram("quarlo", args, folder.Path(), answers, {.closedDescriptors = closed});
    EXPECT_EQ(r.status, 0) << r.err;
    if (noInput) {
      const test::ScratchFolder kindOne;
      WriteRunFiles(kindOne, 32, 32, 2, 300, 3);
      ASSERT_EQ(RunIn("quarlo", kindOne).status, 0);
      EXPECT_EQ(folder.Read("comp.dat"), kindOne.Read("comp.dat"));
    } else {
      EXPECT_EQ(folder.Read("comp.dat"), expected.Read("comp.dat"));
    }
    EXPECT_EQ(folder.Read("_temp.in.txt"), expected.Read("_temp.in.txt"));
  }
}

}  // namespace
}  // namespace quarlo::hardening
