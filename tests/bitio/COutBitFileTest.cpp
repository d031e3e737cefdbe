// The output file: chunk bytes, creation errors and failed writes.
#include "bitio/COutBitFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/QuarloError.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace quarlo {
namespace {

using test::ReadFileBytes;

// Members are built in declaration order, so scratch has to stay above folder, which binds a
// reference to the path scratch owns.
class COutBitFileTest : public testing::Test {
 protected:
  const test::ScratchFolder scratch;
  const std::filesystem::path& folder = scratch.Path();
};

TEST_F(COutBitFileTest, WritesOneLengthPrefixedChunk) {
  struct Case {
    std::vector<int> bits;
    std::vector<uint8_t> file;
  };
  const std::vector<int> thirteen(13, 1);
  // The length counts the payload with its two closing zero bytes but not its own four bytes:
  // three bits pad to 0xA0, which gives 3, and no bits at all give 2.
  const std::vector<Case> cases = {
      {{}, {0x02, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {{1, 0, 1}, {0x03, 0x00, 0x00, 0x00, 0xA0, 0x00, 0x00}},
      {{1, 1, 0, 0, 1, 0, 1, 0}, {0x03, 0x00, 0x00, 0x00, 0xCA, 0x00, 0x00}},
      {thirteen, {0x04, 0x00, 0x00, 0x00, 0xFF, 0xF8, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits.size() << " bits");
    const std::filesystem::path path = folder / "comp.dat";
    COutBitFile out(path.string());
    for (const int b : c.bits) out.PutBit(b);
    EXPECT_EQ(out.GetBitCount(), c.bits.size());
    out.Finish();
    // The file is read while out is still alive, so Finish itself must have delivered the bytes;
    // the destructor has not run yet.
    EXPECT_EQ(ReadFileBytes(path), c.file);
  }
}

TEST_F(COutBitFileTest, LengthIsLittleEndian) {
  const std::filesystem::path path = folder / "long.dat";
  COutBitFile out(path.string());
  // 0x1234 - 2 data bytes plus the two zero bytes make a length of 0x1234. Its two low bytes
  // differ, so a swapped order would show.
  for (int i = 0; i < 0x1234 - 2; ++i) out.PutBits(0x5A, 8);
  out.Finish();
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  // This has to stop the test on a mismatch, because the next check reads the first five bytes.
  ASSERT_EQ(bytes.size(), 0x1234u + 4);
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5)),
            (std::vector<uint8_t>{0x34, 0x12, 0x00, 0x00, 0x5A}));
}

TEST_F(COutBitFileTest, CreatesTheFileAtConstruction) {
  const std::filesystem::path path = folder / "early.dat";
  {
    const COutBitFile out(path.string());
    EXPECT_TRUE(std::filesystem::exists(path));
  }
  // Destroyed without Finish: closed, nothing written.
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(COutBitFileTest, UncreatableFileThrowsNamingIt) {
  // The folder "missing" is never created, so opening the file fails in the constructor.
  const std::string path = (folder / "missing" / "comp.dat").string();
  try {
    const COutBitFile out(path);
    FAIL() << "no error for " << path;
  } catch (const QuarloError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
}

TEST_F(COutBitFileTest, FullDiskThrowsOnFinish) {
  // On Linux this device opens normally and fails writes with a disk-full error, so the error has
  // to surface by the time Finish returns.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  COutBitFile out("/dev/full");
  out.PutBits(0xCA, 8);
  try {
    out.Finish();
    FAIL() << "a write to /dev/full was reported as done";
  } catch (const QuarloError& e) {
    EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace quarlo
