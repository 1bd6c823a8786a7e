// The menu bar and the drop-down box, cell by cell.
#include "src/screen/menus.h"

#include <gtest/gtest.h>

#include "src/pc/machine.h"
#include "tests/screen/cells.h"

namespace emag::screen {
namespace {

using testing::Attr;
using testing::Char;
using testing::Text;

class DrawMenusTest : public ::testing::Test {
 protected:
  DrawMenusTest() : writer_(machine_, 1, 1, 80, 25) {
    memory().FillText(0, 0xEE, 32 * 1024);
    SetItems(1, {"first item title 20c", "second              ", "third               ",
                 "fourth              "});
  }
  pc::Memory& memory() { return machine_.memory(); }
  void SetItems(uint8_t menu, const std::vector<std::string>& titles) {
    data::Menu& m = catalogue_.menu(menu);
    m.ItemCount = static_cast<uint8_t>(titles.size());
    for (size_t i = 0; i < titles.size(); ++i) m.Titles[i + 1] = titles[i];
  }
  void Draw(uint8_t menu, uint8_t item) { DrawMenus(writer_, catalogue_, menu, item); }
  // Expects the characters `text` from (column, row) in attribute `attr`.
  void ExpectCells(int column, int row, const std::string& text, uint8_t attr) {
    EXPECT_EQ(Text(memory(), column, row, static_cast<int>(text.size())), text)
        << column << "," << row;
    for (size_t i = 0; i < text.size(); ++i) {
      EXPECT_EQ(Attr(memory(), column + static_cast<int>(i), row), attr)
          << column + static_cast<int>(i) << "," << row;
    }
  }

  pc::Machine machine_;
  ScreenWriter writer_;
  data::MenuCatalogue catalogue_;
};

TEST_F(DrawMenusTest, DropLiteralsHaveTheirLengths) {
  EXPECT_EQ(DropTop.size(), 25u);
  EXPECT_EQ(DropItem.size(), 8u);
  EXPECT_EQ(DropCurrent.size(), 8u);
  EXPECT_EQ(DropRight.size(), 4u);
  EXPECT_EQ(DropBottom.size(), 25u);
}

TEST_F(DrawMenusTest, BarHighlightsTheOpenMenu) {
  Draw(1, 1);
  ExpectCells(1, 1, " ", 0x07);
  ExpectCells(2, 1, "i", 0x0A);
  ExpectCells(3, 1, "ntvuz/artiklz", 0x0B);
  ExpectCells(16, 1, "     ", 0x0B);  // the padding takes the attribute in force
  ExpectCells(21, 1, "b", 0x0F);
  ExpectCells(22, 1, "bs/pack revuz      ", 0x07);
  ExpectCells(41, 1, "t", 0x0F);
  ExpectCells(42, 1, "op twenty pix      ", 0x07);
  ExpectCells(61, 1, "a", 0x0F);
  ExpectCells(62, 1, "bout krond      ", 0x07);
  EXPECT_EQ(Char(memory(), 78, 1), 0xEE);  // columns 78 to 80 are not written
}

TEST_F(DrawMenusTest, LastMenuOpensAtColumn61) {
  SetItems(4, {"credits             "});
  Draw(4, 1);
  ExpectCells(61, 1, "a", 0x0A);
  ExpectCells(62, 1, "bout krond", 0x0B);
  ExpectCells(2, 1, "i", 0x0F);
  EXPECT_EQ(Char(memory(), 61, 2), 0xDB);
  EXPECT_EQ(Char(memory(), 79, 2), 0xDF);
  EXPECT_EQ(Char(memory(), 80, 2), 0xEE);
  EXPECT_EQ(Char(memory(), 60, 2), 0xEE);
}

TEST_F(DrawMenusTest, BoxIsARaisedPanel) {
  Draw(1, 2);
  const std::string top(17, '\xDF');
  ExpectCells(1, 2, "\xDB" + top, 0x7F);
  ExpectCells(19, 2, "\xDF", 0x8F);
  // An item row: the first 16 characters of its title, black on light grey.
  ExpectCells(1, 3, "\xDB ", 0x7F);
  ExpectCells(3, 3, "first item title", 0x70);
  ExpectCells(19, 3, "\xDB", 0x78);
  // The selected row: white on light grey.
  ExpectCells(1, 4, "\xDB ", 0x7F);
  ExpectCells(3, 4, "second          ", 0x7F);
  ExpectCells(19, 4, "\xDB", 0x78);
  // The bottom edge under the last item.
  ExpectCells(1, 7, "\xDC", 0xF8);
  ExpectCells(2, 7, std::string(17, '\xDC'), 0x78);
  ExpectCells(19, 7, "\xDB", 0x78);
  EXPECT_EQ(Char(memory(), 1, 8), 0xEE);
  EXPECT_EQ(Char(memory(), 20, 3), 0xEE);
}

TEST_F(DrawMenusTest, MovingTheHighlightRedrawsOnlyTwoRowsColours) {
  Draw(1, 3);
  const auto before = memory().text();
  Draw(1, 4);
  const auto& after = memory().text();
  for (size_t i = 0; i < before.size(); ++i) {
    const int row = static_cast<int>(i / 160) + 1;
    const int column = static_cast<int>(i % 160) / 2 + 1;
    const bool title_colour = i % 2 == 1 && (row == 5 || row == 6) && column >= 3 && column <= 18;
    if (!title_colour) {
      ASSERT_EQ(before[i], after[i]) << column << "," << row;
    }
  }
  EXPECT_EQ(Attr(memory(), 3, 5), 0x70);
  EXPECT_EQ(Attr(memory(), 3, 6), 0x7F);
}

TEST_F(DrawMenusTest, FullMenuClosesOnRow23) {
  std::vector<std::string> titles;
  for (int i = 1; i <= 20; ++i) titles.push_back("item                ");
  SetItems(2, titles);
  Draw(2, 20);
  ExpectCells(21, 23, "\xDC", 0xF8);
  ExpectCells(23, 22, "item            ", 0x7F);
  EXPECT_EQ(Char(memory(), 21, 24), 0xEE);
}

TEST_F(DrawMenusTest, EmptyMenuClosesUnderItsTopEdge) {
  for (const uint8_t item : {uint8_t{1}, uint8_t{0}}) {
    SCOPED_TRACE(int{item});
    memory().FillText(0, 0xEE, 32 * 1024);
    Draw(3, item);
    ExpectCells(41, 2, "\xDB", 0x7F);
    ExpectCells(59, 2, "\xDF", 0x8F);
    ExpectCells(41, 3, "\xDC", 0xF8);
    ExpectCells(42, 3, std::string(17, '\xDC'), 0x78);
    EXPECT_EQ(Char(memory(), 41, 4), 0xEE);
  }
}

}  // namespace
}  // namespace emag::screen
