// Decoding crunched screens and the encoder's round trip.
#include "src/screen/crunch.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "tests/screen/cells.h"

namespace emag::screen {
namespace {

using testing::Attr;
using testing::Char;
using testing::Offset;
using testing::Text;

struct Cell {
  int column, row;
  uint8_t ch, attr;
};

class DecodeTest : public ::testing::Test {
 protected:
  DecodeTest() { memory_.FillText(0, 0xEE, pc::kTextWindowBytes); }
  void Decode(const std::vector<uint8_t>& bytes, uint16_t dest = 0) {
    DecodeCrunched(memory_, bytes.data(), dest, static_cast<uint16_t>(bytes.size()));
  }
  size_t CellsWritten() const {
    size_t count = 0;
    for (size_t i = 0; i < pc::kTextWindowBytes; i += 2) count += memory_.text()[i] != 0xEE;
    return count;
  }
  pc::Memory memory_;
};

TEST_F(DecodeTest, CodesAndLiterals) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<Cell> cells;  // every cell written, nothing else
  };
  const std::vector<Case> cases = {
      {"nothing", {}, {}},
      {"literals start black on black", {0x41, 0x42}, {{1, 1, 'A', 0x00}, {2, 1, 'B', 0x00}}},
      {"foreground then background", {0x0F, 0x14, 0x41}, {{1, 1, 'A', 0x4F}}},
      {"blink toggle", {0x0F, 0x14, 0x1B, 0x41}, {{1, 1, 'A', 0xCF}}},
      {"blink toggled twice", {0x0F, 0x14, 0x1B, 0x1B, 0x41}, {{1, 1, 'A', 0x4F}}},
      {"background keeps the blink bit",
       {0x17, 0x1B, 0x04, 0x41, 0x10, 0x42},
       {{1, 1, 'A', 0xF4}, {2, 1, 'B', 0x84}}},
      {"one space", {0x07, 0x19, 0x00}, {{1, 1, ' ', 0x07}}},
      {"character run", {0x1A, 0x02, 0xDB}, {{1, 1, 0xDB, 0}, {2, 1, 0xDB, 0}, {3, 1, 0xDB, 0}}},
      {"row break", {0x41, 0x18, 0x42}, {{1, 1, 'A', 0}, {1, 2, 'B', 0}}},
      {"two row breaks skip a row", {0x41, 0x18, 0x18, 0x42}, {{1, 1, 'A', 0}, {1, 3, 'B', 0}}},
      {"1Ch-1Fh do nothing", {0x1C, 0x1D, 0x1E, 0x1F, 0x41}, {{1, 1, 'A', 0}}},
      {"19h without its operand", {0x41, 0x19}, {{1, 1, 'A', 0}}},
      {"1Ah with one operand", {0x41, 0x1A, 0x05}, {{1, 1, 'A', 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory_.FillText(0, 0xEE, pc::kTextWindowBytes);
    Decode(c.bytes);
    for (const Cell& cell : c.cells) {
      EXPECT_EQ(Char(memory_, cell.column, cell.row), cell.ch) << cell.column << "," << cell.row;
      EXPECT_EQ(Attr(memory_, cell.column, cell.row), cell.attr) << cell.column << "," << cell.row;
    }
    EXPECT_EQ(CellsWritten(), c.cells.size());
  }
}

TEST_F(DecodeTest, LongRunCrossesRowsAndRowBreakCountsFromRowStart) {
  Decode({0x19, 0xFF, 0x18, 0x41});
  EXPECT_EQ(CellsWritten(), 256u);
  EXPECT_EQ(Char(memory_, 16, 4), ' ');
  EXPECT_EQ(Char(memory_, 17, 4), 0xEE);
  // The row break goes to the row below the row start (row 1), over the run's cells.
  EXPECT_EQ(Char(memory_, 1, 2), 'A');
}

TEST_F(DecodeTest, ReadsNothingPastLengthAndDropsCellsPastTheWindow) {
  const std::vector<uint8_t> bytes = {0x41, 0x1A, 0x03, 0x42};
  DecodeCrunched(memory_, bytes.data(), 0, 2);  // the run's operands lie beyond the length
  EXPECT_EQ(CellsWritten(), 1u);

  const auto last_cell = static_cast<uint16_t>(pc::kTextWindowBytes - 2);
  Decode({0x1A, 0x09, 'x'}, last_cell);
  EXPECT_EQ(memory_.text()[last_cell], 'x');
  EXPECT_EQ(memory_.text()[0], 'A');  // the offset did not wrap into the window
}

// Cells of every kind: control characters, spaces, runs, all attributes, blink bits.
std::vector<uint8_t> MixedCells(int rows) {
  std::mt19937 random(1995);
  std::vector<uint8_t> cells;
  for (int i = 0; i < rows * 80; ++i) {
    const auto r = random();
    const int kind = static_cast<int>(r % 4);
    const uint8_t ch = kind == 0   ? ' '
                       : kind == 1 ? static_cast<uint8_t>(r >> 8 & 0x1F)
                                   : static_cast<uint8_t>(r >> 8);
    const uint8_t attr = static_cast<uint8_t>(r >> 16);
    const int repeat = static_cast<int>(r >> 24 & 7);
    for (int k = 0; k <= repeat && static_cast<int>(cells.size()) < rows * 160; ++k) {
      cells.push_back(ch);
      cells.push_back(attr);
    }
  }
  cells.resize(static_cast<size_t>(rows) * 160);
  return cells;
}

TEST_F(DecodeTest, EncodeThenDecodeGivesTheSameCells) {
  for (const int rows : {1, 5, 25}) {
    SCOPED_TRACE(rows);
    const std::vector<uint8_t> cells = MixedCells(rows);
    const std::vector<uint8_t> crunched = EncodeCrunched(cells.data(), rows);
    ASSERT_FALSE(crunched.empty());
    EXPECT_EQ(crunched.back(), 0x18);
    memory_.FillText(0, 0xEE, pc::kTextWindowBytes);
    Decode(crunched);
    EXPECT_TRUE(std::equal(cells.begin(), cells.end(), memory_.text().begin()));
    EXPECT_EQ(memory_.text()[cells.size()], 0xEE);
  }
}

TEST_F(DecodeTest, EncoderShrinksArt) {
  // A row of art: a frame of blocks, a title, spaces.
  std::vector<uint8_t> cells;
  auto add = [&](uint8_t ch, uint8_t attr, int n) {
    for (int i = 0; i < n; ++i) {
      cells.push_back(ch);
      cells.push_back(attr);
    }
  };
  add(0xDB, 0x04, 3);
  add(0xDF, 0x08, 30);
  add(' ', 0x07, 10);
  for (const char c : std::string("krond")) add(static_cast<uint8_t>(c), 0x0C, 1);
  add(0xB0, 0x48, 32);
  const std::vector<uint8_t> crunched = EncodeCrunched(cells.data(), 1);
  EXPECT_LT(crunched.size(), 40u);
  Decode(crunched);
  EXPECT_TRUE(std::equal(cells.begin(), cells.end(), memory_.text().begin()));
}

}  // namespace
}  // namespace emag::screen
