// Bordered matrix: clamping tables, copies, file round trips, reallocation
// and edge-replicating paste.
#include "frame/TMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/QuarloError.h"
#include "frame/CFrameRawY.h"
#include "support/FileBytes.h"
#include "support/PyramidImage.h"
#include "support/ScratchFolder.h"

namespace quarlo {
namespace {

using FloatMatrix = TMatrix<float, 64>;

// Values rise in storage order, so an element's value reveals its index. This works because the
// rows lie one after the other in data.
void FillSequence(FloatMatrix& m, float start = 0.0f) {
  for (size_t k = 0; k < m.ElementCount(); ++k) m.data[k] = start + static_cast<float>(k);
}

std::vector<float> Elements(const FloatMatrix& m) { return std::vector<float>(m.data, m.data + m.ElementCount()); }

TEST(TMatrixTest, OneByOneTablesAllAddressTheSingleElement) {
  FloatMatrix m(1, 1);
  m.data[0] = 5.0f;
  // Each table has 64 border entries, one for the single element and 64 more, 129 in all.
  for (int i = 0; i < 129; ++i) {
    EXPECT_EQ(m.rows[i], m.data) << i;
    EXPECT_EQ(m.cols[i], 0) << i;
  }
  for (int y = -64; y <= 64; ++y) {
    for (int x = -64; x <= 64; ++x) ASSERT_EQ(m.At(x, y), 5.0f) << x << "," << y;
  }
}

TEST(TMatrixTest, ReadsOutsideClampToTheNearestEdge) {
  FloatMatrix m(10, 3);
  FillSequence(m);  // element (x, y) = 10 y + x
  struct Case {
    int x, y;
    float expected;
  };
  // Valid coordinates reach 64 past each edge, so for 10 columns x runs from -64 to 73. At (4, 66)
  // the row clamps to 2 and the result is 10 * 2 + 4 = 24.
  const Case cases[] = {{-64, 0, 0},  {73, 0, 9},  {-64, 2, 20}, {73, 2, 29}, {-1, -1, 0},
                        {10, -64, 9}, {4, 66, 24}, {9, 3, 29},   {0, 1, 10},  {73, 66, 29}};
  for (const Case& c : cases) EXPECT_EQ(m.At(c.x, c.y), c.expected) << c.x << "," << c.y;
  // The whole column table: 64 zeros, 0..9, 64 nines.
  for (int i = 0; i < 10 + 128; ++i) {
    const int expected = i < 64 ? 0 : (i < 74 ? i - 64 : 9);
    EXPECT_EQ(m.cols[i], expected) << i;
  }
}

TEST(TMatrixTest, RawFrameHasTheWideByteBorderAndStartsZero) {
  CFrameRawY frame(3, 2);
  EXPECT_EQ(frame.width, 3u);
  EXPECT_EQ(frame.height, 2u);
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(frame.data[k], 0) << k;
  frame.data[2] = 7;  // (2, 0)
  frame.data[3] = 9;  // (0, 1)
  // The border here is 512: column 514 is 512 past the last column 2, and row -512 is the farthest
  // above row 0. Both clamp to element (2, 0).
  EXPECT_EQ(frame.At(514, -512), 7);
  EXPECT_EQ(frame.At(-512, 513), 9);
  // The column table has 3 + 2 * 512 = 1027 entries, so this is its last one. The row table's last
  // entry must point to row 1, which starts at data + 3.
  EXPECT_EQ(frame.cols[3 + 1023], 2);
  EXPECT_EQ(frame.rows[2 + 1023], frame.data + 3);
}

TEST(TMatrixTest, RejectsSizesTheTablesCannotHold) {
  EXPECT_THROW(FloatMatrix(0, 4), QuarloError);
  EXPECT_THROW(FloatMatrix(4, 0), QuarloError);
  // Column indexes are stored as uint16_t, so 65535 is the last one that fits and 65536 is the
  // greatest width.
  EXPECT_THROW(FloatMatrix(65537, 1), QuarloError);
  const FloatMatrix widest(65536, 1);
  // The farthest column in the right border still has to clamp to 65535 without wrapping to a
  // small index.
  EXPECT_EQ(widest.At(65536 + 63, 0), 0.0f);
  EXPECT_EQ(widest.cols[64 + 65536], 65535);
}

TEST(TMatrixTest, CopiesNeedRoomForTheWholeBlock) {
  FloatMatrix m(2, 2);
  FillSequence(m, 1.0f);  // 1, 2 / 3, 4
  struct Case {
    size_t capacity;
    size_t expected;
  };
  // The capacity is in bytes, and the 2 x 2 block needs 16. One byte less copies nothing at all,
  // and spare room does not raise the returned count.
  const Case cases[] = {{15, 0}, {16, 16}, {40, 16}, {0, 0}};
  for (const Case& c : cases) {
    // Ten floats are 40 bytes, the largest capacity in the table, so the buffer really has the
    // room it claims.
    float forward[10];
    float reversed[10];
    // No element of the matrix is -1, so a cell that still holds it was not written.
    std::fill(std::begin(forward), std::end(forward), -1.0f);
    std::fill(std::begin(reversed), std::end(reversed), -1.0f);
    EXPECT_EQ(m.CopyTo(forward, c.capacity), c.expected) << c.capacity;
    EXPECT_EQ(m.CopyReversedTo(reversed, c.capacity), c.expected) << c.capacity;
    const std::vector<float> untouched(4, -1.0f);
    const std::vector<float> inOrder{1, 2, 3, 4};
    const std::vector<float> turned{4, 3, 2, 1};
    EXPECT_EQ(std::vector<float>(forward, forward + 4), c.expected != 0 ? inOrder : untouched);
    EXPECT_EQ(std::vector<float>(reversed, reversed + 4), c.expected != 0 ? turned : untouched);
    // The fifth float catches a copy that goes by the capacity instead of the matrix size.
    EXPECT_EQ(forward[4], -1.0f);
    EXPECT_EQ(reversed[4], -1.0f);
  }
}

TEST(TMatrixTest, SaveAsWritesRawElementsThatTheFileConstructorReadsBack) {
  const test::ScratchFolder dir;
  FloatMatrix m(3, 2);
  FillSequence(m, -2.5f);
  // An ASSERT, because the checks below read this file.
  ASSERT_TRUE(m.SaveAs(dir.File("m.dat")));
  // The file must be exactly the 24 bytes of the elements, with no header or border; the size has
  // to be given again when reading.
  EXPECT_EQ(test::ReadFile(dir.File("m.dat")), std::string(reinterpret_cast<const char*>(m.data), m.ByteSize()));
  const FloatMatrix back(dir.File("m.dat"), 3, 2);
  EXPECT_EQ(Elements(back), Elements(m));
  // Reads outside the matrix prove that the file constructor also built the tables: (5, 5) clamps
  // to (2, 1), which holds 2.5.
  EXPECT_EQ(back.At(5, 5), m.At(2, 1));
}

TEST(TMatrixTest, SaveAsReportsFilesThatCannotBeCreatedOrWritten) {
  const test::ScratchFolder dir;
  const FloatMatrix m(3, 2);
  EXPECT_FALSE(m.SaveAs(dir.File("missing/m.dat")));
  // SaveAs must not create the missing folder on its way to failing.
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_FALSE(m.SaveAs("/dev/full"));
  }
}

TEST(TMatrixTest, FileConstructorWithoutFileGivesAnEmptyMatrix) {
  const test::ScratchFolder dir;
  // A missing file does not throw; callers recognise it by the zero size and null pointers.
  const FloatMatrix m(dir.File("absent.dat"), 4, 4);
  EXPECT_EQ(m.width, 0u);
  EXPECT_EQ(m.height, 0u);
  EXPECT_EQ(m.data, nullptr);
  EXPECT_EQ(m.rows, nullptr);
  EXPECT_EQ(m.cols, nullptr);
  float sink[4];
  // With no elements the copy has to return 0 even though the buffer has room.
  EXPECT_EQ(m.CopyTo(sink, sizeof sink), 0u);
}

TEST(TMatrixTest, FileConstructorLeavesUnreadElementsZero) {
  const test::ScratchFolder dir;
  // Three floats fill the first row of the 3 x 2 matrix; the second row has no data in the file.
  test::WriteFile(dir.File("short.dat"), test::FloatBytes({1.5f, 2.5f, 3.5f}));
  const FloatMatrix m(dir.File("short.dat"), 3, 2);
  EXPECT_EQ(Elements(m), (std::vector<float>{1.5f, 2.5f, 3.5f, 0, 0, 0}));
}

TEST(TMatrixTest, AssignFromReallocatesOnlyTheBlocksWhoseSizeChanges) {
  struct Case {
    uint32_t targetWidth, targetHeight, sourceWidth, sourceHeight;
    // The element block depends on width times height, the column table on the width and the row
    // table on the height. Going from 6 x 4 to 4 x 6 keeps 24 elements but changes both tables.
    bool keepsData, keepsCols, keepsRows;
  };
  const Case cases[] = {
      {4, 6, 4, 6, true, true, true},    // same shape: elements only
      {6, 4, 4, 6, true, false, false},  // same count, both tables
      {4, 6, 4, 7, false, true, false},
      {4, 6, 5, 6, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sourceWidth << " x " << c.sourceHeight << " into " << c.targetWidth << " x "
                                    << c.targetHeight);
    FloatMatrix target(c.targetWidth, c.targetHeight);
    FloatMatrix source(c.sourceWidth, c.sourceHeight);
    FillSequence(source, 100.0f);
    // The addresses are noted before the assignment, since afterwards target holds only the new
    // ones.
    const float* const oldData = target.data;
    const uint16_t* const oldCols = target.cols;
    float* const* const oldRows = target.rows;
    target.AssignFrom(source);
    EXPECT_EQ(target.data == oldData, c.keepsData);
    EXPECT_EQ(target.cols == oldCols, c.keepsCols);
    EXPECT_EQ(target.rows == oldRows, c.keepsRows);
    EXPECT_EQ(target.width, c.sourceWidth);
    EXPECT_EQ(target.height, c.sourceHeight);
    EXPECT_EQ(Elements(target), Elements(source));
    const int w = static_cast<int>(c.sourceWidth);
    const int h = static_cast<int>(c.sourceHeight);
    // A kept block can still need new contents. From 4 x 6 to 5 x 6 the row table stays, but its
    // pointers must move to the new elements, five apart; reading the full border would expose old
    // ones.
    for (int y = -64; y < h + 64; ++y) {
      for (int x = -64; x < w + 64; ++x) ASSERT_EQ(target.At(x, y), source.At(x, y)) << x << "," << y;
    }
  }
}

TEST(TMatrixTest, AssignFromFillsAnEmptyMatrix) {
  const test::ScratchFolder dir;
  // The absent file is used to get a matrix without any blocks, so AssignFrom has to allocate all
  // three.
  FloatMatrix target(dir.File("absent.dat"), 2, 2);
  FloatMatrix source(3, 2);
  FillSequence(source);
  target.AssignFrom(source);
  EXPECT_EQ(Elements(target), Elements(source));
  // (-3, 9) clamps to column 0, row 1, the fourth element, which holds 3.
  EXPECT_EQ(target.At(-3, 9), 3.0f);
}

TEST(TMatrixTest, PasteExtendedSurroundsTheSourceWithItsEdges) {
  struct Case {
    uint32_t width, height, column, row;
    std::vector<float> expected;
  };
  // Source a, b / c, d as 1, 2 / 3, 4.
  const Case cases[] = {
      {4, 3, 1, 1, {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4}},
      {2, 2, 0, 0, {1, 2, 3, 4}},
      {3, 4, 0, 0, {1, 2, 2, 3, 4, 4, 3, 4, 4, 3, 4, 4}},
      {3, 4, 1, 2, {1, 1, 2, 1, 1, 2, 1, 1, 2, 3, 3, 4}},
  };
  FloatMatrix source(2, 2);
  FillSequence(source, 1.0f);
  for (const Case& c : cases) {
    FloatMatrix target(c.width, c.height);
    // The old contents start at 50, far from the source's 1 to 4, so a cell the paste skips stands
    // out.
    FillSequence(target, 50.0f);
    // The source's top left element lands at (column, row) and the nearest source edge fills the
    // rest. At (1, 1) in 4 x 3 the top row repeats the source's first row as 1, 1, 2, 2.
    target.PasteExtended(source, c.column, c.row);
    EXPECT_EQ(Elements(target), c.expected) << c.width << " x " << c.height << " at " << c.column << "," << c.row;
  }
}

TEST(TMatrixTest, PasteExtendedRejectsASourceThatDoesNotFit) {
  FloatMatrix source(2, 2);
  FloatMatrix target(4, 3);
  // Two columns from column 3 would end at 5 in a width of 4, and two rows from row 2 at 4 in a
  // height of 3.
  EXPECT_THROW(target.PasteExtended(source, 3, 0), QuarloError);
  EXPECT_THROW(target.PasteExtended(source, 0, 2), QuarloError);
  // Column 5 lies beyond the width itself. In unsigned arithmetic 4 - 5 wraps to a huge number, so
  // a test of the remaining room alone would let it through.
  EXPECT_THROW(target.PasteExtended(source, 5, 0), QuarloError);
}

}  // namespace
}  // namespace quarlo
