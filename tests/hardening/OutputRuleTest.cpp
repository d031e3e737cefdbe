// Where the programs' outputs go: "-" is standard output; an existing output
// that is not a regular file (a device, a FIFO) is written in place and
// stays what it was; a symbolic link stays and the file it names is
// replaced whole; long names still get a temporary beside them; and the
// programs work with descriptors 0-2 closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "FaultSetup.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

namespace quarlo::hardening {
namespace {

namespace fs = std::filesystem;

// A program writing one output named by -o, its inputs made in SetUp.
struct OneOutput {
  const char* program;
  std::vector<std::string> args;  // before "-o TARGET"
  const char* outAfter;           // how standard output starts after the content
  const char* dashErr;            // how standard error starts with "-o -"
};

std::ostream& operator<<(std::ostream& os, const OneOutput& o) { return os << o.program; }

const OneOutput kOneOutputs[] = {
    {"quarlo-decode", {}, "32 x 32 L=2 kind 1: ", "32 x 32 L=2 kind 1: "},
    {"quarlo-image", {"encode", "in.pgm", "--bytes", "300"}, "", "quarlo-image: standard output: 32 x 32, 8 bits"},
};

// A 32 x 32 gray gradient with texture.
std::string TestPgm() {
  std::string pgm = "P5\n32 32\n255\n";
  for (int i = 0; i < 32 * 32; ++i) pgm += static_cast<char>((i % 32) * 7 + (i / 32) * 3 + (i * 37) % 11);
  return pgm;
}

// A folder with the inputs of every program, and what the program writes.
class OneOutputRule : public ::testing::TestWithParam<OneOutput> {
 protected:
  void SetUp() override {
    WriteRunFiles(folder, 32, 32, 2, 300, 9);
    ASSERT_EQ(RunIn("quarlo", folder).status, 0);
    folder.Write("in.pgm", TestPgm());
    const test::ProgramRun r = Run("reference.out");
    ASSERT_EQ(r.status, 0) << r.err;
    expected = folder.Read("reference.out");
    fs::remove(folder.Path() / "reference.out");
  }

  test::ProgramRun Run(const std::string& target, const test::ChildSetting& setting = {}) const {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"-o", target});
    return test::RunProgram(GetParam().program, args, folder.Path(), "", setting);
  }

  // The hidden entries, which only a temporary left behind would be.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.Path())) {
      const std::string name = e.path().filename().string();
      if (name.front() == '.') names.push_back(name);
    }
    return names;
  }

  test::ScratchFolder folder;
  std::string expected;
};

INSTANTIATE_TEST_SUITE_P(Programs, OneOutputRule, ::testing::ValuesIn(kOneOutputs), [](const auto& programInfo) {
  std::string name = programInfo.param.program;
  std::erase(name, '-');
  return name;
});

TEST_P(OneOutputRule, DashIsStandardOutputAndTheResultLineGoesBesideTheErrors) {
  const test::ProgramRun r = Run("-");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err.rfind(GetParam().dashErr, 0), 0u) << r.err;
  EXPECT_FALSE(folder.Exists("-"));
}

// As root, mknod makes a device like /dev/null: it stays a device.
TEST_P(OneOutputRule, DeviceIsWrittenInPlaceNeverReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "mknod needs root";
  ASSERT_EQ(mknod(folder.File("n").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  for (const char* target : {"n", "/dev/null"}) {
    SCOPED_TRACE(target);
    const test::ProgramRun r = Run(target);
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(stat(target[0] == '/' ? target : folder.File(target).c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(Leftovers().empty());
  }
}

// A link to the program's own standard output (a pipe): written through.
TEST_P(OneOutputRule, LinkToStandardOutputIsWrittenThrough) {
  fs::create_symlink("/proc/self/fd/1", folder.Path() / "out");
  const test::ProgramRun r = Run("out");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, expected.size()), expected);
  EXPECT_EQ(r.out.substr(std::min(expected.size(), r.out.size())).rfind(GetParam().outAfter, 0), 0u);
  EXPECT_TRUE(fs::is_symlink(folder.Path() / "out"));
}

TEST_P(OneOutputRule, FifoIsWrittenInPlace) {
  ASSERT_EQ(mkfifo(folder.File("f").c_str(), 0644), 0);
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"-o", "f"});
  test::RunningProgram child(GetParam().program, args, folder.Path());
  const int fd = open(folder.File("f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
  close(fd);
  const test::ProgramRun r = child.Wait();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(fs::is_fifo(folder.Path() / "f"));
  EXPECT_TRUE(Leftovers().empty());
}

// The link stays; the file it names, in another folder and through a second
// link, is replaced whole, or made when the link dangles.
TEST_P(OneOutputRule, LinkStaysAndTheFileItNamesIsReplaced) {
  fs::create_directory(folder.Path() / "real");
  folder.Write("real/old.dat", "earlier");
  fs::create_symlink("real/old.dat", folder.Path() / "hop");
  fs::create_symlink("hop", folder.Path() / "out.dat");
  fs::create_symlink("real/new.dat", folder.Path() / "dangling");
  for (const char* target : {"out.dat", "dangling"}) {
    const test::ProgramRun r = Run(target);
    EXPECT_EQ(r.status, 0) << r.err;
  }
  EXPECT_EQ(fs::read_symlink(folder.Path() / "out.dat"), "hop");
  EXPECT_EQ(fs::read_symlink(folder.Path() / "hop"), "real/old.dat");
  EXPECT_EQ(folder.Read("real/old.dat"), expected);
  EXPECT_EQ(folder.Read("real/new.dat"), expected);
  for (const auto& e : fs::directory_iterator(folder.Path() / "real")) {
    EXPECT_NE(e.path().filename().string().front(), '.') << "temporary left: " << e.path();
  }
}

// Names up to the file system's limit of 255 bytes: the temporary's name,
// which adds 8, is cut short instead of failing.
TEST_P(OneOutputRule, LongestNamesGetATemporary) {
  for (const size_t length : {247, 248, 251, 255}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'd');
    const test::ProgramRun r = Run(name);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(folder.Read(name), expected);
    EXPECT_TRUE(Leftovers().empty());
  }
}

// With descriptors 1 and 2 closed, or all three, the output is the same and
// holds none of the program's lines.
TEST_P(OneOutputRule, ClosedStandardStreamsChangeNothing) {
  for (const std::vector<int>& closed : {std::vector<int>{1, 2}, std::vector<int>{0, 1, 2}}) {
    SCOPED_TRACE(closed.size());
    const test::ProgramRun r = Run("closed.out", {.closedDescriptors = closed});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(folder.Read("closed.out"), expected);
  }
}

// `... -o - | head -c1`: the output cannot be written, status 5.
TEST_P(OneOutputRule, ReaderThatQuitEndsTheRunWithStatusFive) {
  const auto before = folder.Entries();
  const test::ProgramRun r = Run("-", {.outputReaderGone = true});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_NE(r.err.find("Broken pipe"), std::string::npos) << r.err;
  EXPECT_EQ(folder.Entries(), before);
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
    const std::vector<std::string> args =
        noInput ? std::vector<std::string>{} : std::vector<std::string>{"--kind", "7"};
    const test::ProgramRun r = test::RunProgram("quarlo", args, folder.Path(), answers, {.closedDescriptors = closed});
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
