// The coefficient file: little-endian float32 bytes and exact-size reads.
#include "transform/PyramidFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/FileHandle.h"
#include "base/QuarloError.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace quarlo {
namespace {

using test::ScratchFolder;

// Writes coefficient files and checks their exact bytes, the values read back and the full text of
// each error. The file handle is local to WriteValues, so it is gone before a test reads the file.
void WriteValues(const std::string& path, std::span<const float> values) {
  const FileHandle file(std::fopen(path.c_str(), "wb"));
  // A fatal assertion leaves only this function; the calling test goes on.
  ASSERT_TRUE(file) << path;
  WritePyramidFile(file.get(), path, values);
}

TEST(PyramidFileTest, WritesLittleEndianFloatsAndReadsThemBack) {
  const ScratchFolder dir;
  const std::string path = dir.File("inp.dat");
  const std::vector<float> values = {1.0f, -2.5f, 0.0f, 1e-3f};
  WriteValues(path, values);
  const std::string bytes = test::ReadFile(path);
  ASSERT_EQ(bytes.size(), 16u);
  // 1.0f is 0x3f800000 and -2.5f is 0xc0200000. The length 8 has to be given, because the literal
  // starts with a zero byte and would otherwise end there.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x00\x00\x80\x3f\x00\x00\x20\xc0", 8));
  EXPECT_EQ(ReadPyramidFile(path, 4), values);
}

TEST(PyramidFileTest, LargeFilesCrossTheChunkSize) {
  const ScratchFolder dir;
  std::vector<float> values(40000);
  // Multiples of a quarter in this range are exact in a float, and no two are equal, so a lost,
  // repeated or swapped chunk shows in the comparison.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) * 0.25f - 7.0f;
  WriteValues(dir.File("big.dat"), values);
  EXPECT_EQ(ReadPyramidFile(dir.File("big.dat"), values.size()), values);
}

TEST(PyramidFileTest, RejectsMissingFilesAndWrongSizes) {
  const ScratchFolder dir;
  const std::string path = dir.File("dec.dat");
  // Six floats make 24 bytes. The cases ask for one float fewer and one more, so a file that is
  // too long is refused just like one that is too short.
  WriteValues(path, std::vector<float>(6, 1.0f));
  struct Case {
    std::string path;
    size_t count;
    std::string message;
  };
  const std::vector<Case> cases = {
      {path, 5, path + ": holds 24 bytes, expected 20 for 5 floats"},
      {path, 7, path + ": holds 24 bytes, expected 28 for 7 floats"},
      {dir.File("none.dat"), 1, dir.File("none.dat") + ": cannot open the coefficient file"},
  };
  for (const Case& c : cases) {
    try {
      ReadPyramidFile(c.path, c.count);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const QuarloError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

// A full disk, whether it refuses the first chunk or only the flushed rest.
TEST(PyramidFileTest, FailedWritesNameTheFile) {
  // This device, where it exists, fails writes as a full disk would.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // One float is 4 bytes, which can wait in the stdio buffer until a flush; 40000 floats are
  // 160000 bytes. The error is expected while the handle is still open, so WritePyramidFile cannot
  // leave the flush to the closing of the file.
  for (const size_t count : {size_t{1}, size_t{40000}}) {
    SCOPED_TRACE(count);
    const FileHandle file(std::fopen("/dev/full", "wb"));
    ASSERT_TRUE(file);
    try {
      // The name serves the message only; the bytes go to the open stream.
      WritePyramidFile(file.get(), "inp.dat", std::vector<float>(count));
      ADD_FAILURE() << "/dev/full took the values";
    } catch (const QuarloError& error) {
      EXPECT_STREQ(error.what(), "inp.dat: cannot write the coefficient file");
    }
  }
}

}  // namespace
}  // namespace quarlo
