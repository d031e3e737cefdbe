// Inputs that are cut short or cannot be read: inp.dat and comp.dat
// truncated at every length, and input files the user may not read. Each run
// ends with one clear error line and its exit status, creates nothing, and
// leaves the results of an earlier run as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FaultSetup.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

namespace quarlo::hardening {
namespace {

TEST(InputFault, CoefficientFileTruncatedAtEveryLength) {
  const test::ScratchFolder folder;
  WriteRunFiles(folder, 8, 8, 1, 100, 4);
  ASSERT_EQ(RunIn("quarlo", folder).status, 0);
  const std::string whole = folder.Read("inp.dat");
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE("inp.dat of " + std::to_string(length) + " bytes");
    folder.Write("inp.dat", whole.substr(0, length));
    const auto before = folder.Entries();
    const test::ProgramRun r = RunIn("quarlo", folder);
    ASSERT_EQ(r.status, 3);
    ASSERT_EQ(r.err, "quarlo: inp.dat: " + std::to_string(length) + " bytes, 8 x 8 floats need 256 bytes\n");
    ASSERT_EQ(folder.Entries(), before);
  }
}

// Every cut of a valid chunk: inside the length field or the stream header it
// is refused; any longer cut decodes as the prefix it holds, with one line
// saying where it was cut, to the coefficients the whole chunk gives when
// decoding is limited to the bytes the cut kept.
TEST(InputFault, StreamTruncatedAtEveryLength) {
  const test::ScratchFolder folder;
  WriteRunFiles(folder, 16, 16, 2, 60, 5);
  ASSERT_EQ(RunIn("quarlo", folder).status, 0);
  const std::string whole = folder.Read("comp.dat");
  constexpr size_t kHeaderEnd = 4 + 10;  // the length field and the 78 header bits
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE("comp.dat of " + std::to_string(length) + " bytes");
    folder.Write("comp.dat", whole.substr(0, length));
    const auto before = folder.Entries();
    const std::string cut = "cut at " + std::to_string(length) + " of " + std::to_string(whole.size()) + " bytes";
    const test::ProgramRun r = RunIn("quarlo-decode", folder, {"-o", "cut.dat"});
    if (length < kHeaderEnd) {
      ASSERT_EQ(r.status, 3);
      ASSERT_EQ(r.err.rfind(length < 4 ? "quarlo-decode: comp.dat: " + std::to_string(length) +
                                             " bytes; a chunk starts with a 4-byte length\n"
                                       : "quarlo-decode: comp.dat (" + cut + "): the payload of " +
                                             std::to_string(length - 4) + " bytes ends inside the stream header's",
                            0),
                0u)
          << r.err;
      ASSERT_EQ(folder.Entries(), before);
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.err, "quarlo-decode: comp.dat: " + cut + ": decoding the prefix; budget 60 from param.asc\n");
    folder.Write("comp.dat", whole);
    const test::ProgramRun limited =
        RunIn("quarlo-decode", folder, {"-o", "limited.dat", "--bytes", std::to_string(length - 4)});
    ASSERT_EQ(limited.status, 0) << limited.err;
    ASSERT_EQ(folder.Read("cut.dat"), folder.Read("limited.dat"));
  }
}

// Root reads any file whatever its permission bits, so as root the program
// runs as "nobody" in a folder handed to it.
TEST(InputFault, InputFileWithoutReadPermission) {
  struct Case {
    const char* program;
    const char* file;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"quarlo", "param.asc", 255, "quarlo: param.asc: cannot open the file: Permission denied\n"},
      {"quarlo", "inp.dat", 3, "quarlo: inp.dat: cannot open: Permission denied\n"},
      {"quarlo-decode", "comp.dat", 3, "quarlo-decode: comp.dat: cannot be opened: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " with an unreadable " + c.file);
    const test::ScratchFolder folder;
    WriteRunFiles(folder, 16, 16, 2, 60, 6);
    ASSERT_EQ(RunIn("quarlo", folder).status, 0);
    GiveFolderAway(folder);
    std::filesystem::permissions(folder.Path() / c.file, std::filesystem::perms::none);
    const auto before = folder.Entries();
    const test::ProgramRun r = test::RunProgram(c.program, {}, folder.Path(), "", {.asUnprivileged = true});
    if (r.status == test::kUserSwitchRefused) GTEST_SKIP() << "running as root, and the switch to nobody was refused";
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(folder.Entries(), before);
  }
}

}  // namespace
}  // namespace quarlo::hardening
