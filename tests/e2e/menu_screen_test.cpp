// Whole runs on the menu screen: the bar, the drop-down, the keys of the menu loop, the
// interface screens and the pulse of the open menu's title.
#include <gtest/gtest.h>

#include "tests/e2e/menu_fixtures.h"

namespace e2e {
namespace {

TEST(MenuScreen, TheBarHighlightsTheOpenMenu) {
  TempDir dir;
  WriteInterfaces(dir);
  RunKeys(dir, std::string(kToMenus) + "mem:m1 left wait:4 mem:m4 esc wait:end");
  struct Run {
    std::string text;
    uint8_t attribute;
  };
  struct Case {
    const char* dump;
    std::vector<Run> row;  // row 1 from column 1 to 80
  };
  // Every space the padding adds keeps the colour of the title before it; columns 78 to 80
  // are not written and stay as start-up cleared them.
  const Case cases[] = {
      {"m1",
       {{" ", 0x07},
        {"i", 0x0A},
        {"ntvuz/artiklz     ", 0x0B},
        {"b", 0x0F},
        {"bs/pack revuz      ", 0x07},
        {"t", 0x0F},
        {"op twenty pix      ", 0x07},
        {"a", 0x0F},
        {"bout krond      ", 0x07},
        {std::string(3, '\0'), 0x00}}},
      {"m4",
       {{" ", 0x07},
        {"i", 0x0F},
        {"ntvuz/artiklz     ", 0x07},
        {"b", 0x0F},
        {"bs/pack revuz      ", 0x07},
        {"t", 0x0F},
        {"op twenty pix      ", 0x07},
        {"a", 0x0A},
        {"bout krond", 0x0B},
        {"      ", 0x07},
        {std::string(3, '\0'), 0x00}}},
  };
  for (const Case& c : cases) {
    const MemDump mem = ReadMem(dir / c.dump);
    int column = 1;
    for (const Run& run : c.row) {
      EXPECT_EQ(mem.Text(column, 1, static_cast<int>(run.text.size())), run.text)
          << c.dump << " column " << column;
      for (size_t i = 0; i < run.text.size(); ++i, ++column) {
        EXPECT_EQ(mem.Attr(column, 1), run.attribute) << c.dump << " column " << column;
      }
    }
    EXPECT_EQ(column, 81) << c.dump;
    // The drop-down's top edge under the open menu.
    EXPECT_EQ(mem.Char(c.dump == std::string("m1") ? 1 : 61, 2), 0xDB) << c.dump;
  }
}

TEST(MenuScreen, TwentyItemsAndNoMore) {
  TempDir dir;
  WriteInterfaces(dir);
  WriteDat(dir / "int-art.dat", Items(23));
  RunKeys(dir, std::string(kToMenus) +
                   "mem:first down wait:2 mem:second up up wait:4 mem:last "
                   "esc wait:end");
  const MemDump first = ReadMem(dir / "first");
  EXPECT_EQ(first.Text(3, 3, 6), "item 1");
  EXPECT_EQ(first.Attr(3, 3), 0x7F);
  EXPECT_EQ(first.Text(3, 22, 7), "item 20");
  EXPECT_EQ(first.Attr(3, 22), 0x70);
  // The bottom edge on row 23; row 24 is the interface screen's.
  EXPECT_EQ(first.Char(2, 23), 0xDC);
  EXPECT_EQ(first.Char(2, 24), 'A');
  const MemDump second = ReadMem(dir / "second");
  EXPECT_EQ(second.Attr(3, 3), 0x70);
  EXPECT_EQ(second.Attr(3, 4), 0x7F);
  // Up from item 2 to 1, then round to item 20.
  const MemDump last = ReadMem(dir / "last");
  EXPECT_EQ(last.Attr(3, 22), 0x7F);
  EXPECT_EQ(last.Attr(3, 3), 0x70);
}

TEST(MenuScreen, AnEmptyMenuClosesUnderItsTopEdge) {
  struct Case {
    const char* missing;  // the one menu file left out
    const char* key;      // from menu 1 to its menu
    int column;           // the drop-down's left column
  };
  const char* const files[] = {"int-art.dat", "bbs-pack.dat", "top20.dat", "about.dat"};
  for (const Case& c : {Case{"bbs-pack.dat", "right", 21}, Case{"about.dat", "left", 61}}) {
    SCOPED_TRACE(c.missing);
    TempDir dir;
    WriteInterfaces(dir);
    for (const char* file : files) {
      if (std::string(file) != c.missing) WriteDat(dir / file, Items(3));
    }
    // Up in the empty menu selects item 0, which highlights nothing.
    RunKeys(dir, std::string(kToMenus) + "mem:first " + c.key +
                     " wait:4 mem:empty up wait:4 mem:up esc wait:end");
    // The other menus are read as usual.
    EXPECT_EQ(ReadMem(dir / "first").Text(3, 5, 6), "item 3");
    for (const char* dump : {"empty", "up"}) {
      const MemDump mem = ReadMem(dir / dump);
      EXPECT_EQ(mem.Attr(c.column, 1), 0x0A) << dump;  // the open title's initial
      EXPECT_EQ(mem.Char(c.column, 2), 0xDB) << dump;
      EXPECT_EQ(mem.Char(c.column + 18, 2), 0xDF) << dump;
      EXPECT_EQ(mem.Char(c.column, 3), 0xDC) << dump;
      EXPECT_EQ(mem.Attr(c.column, 3), 0xF8) << dump;
      EXPECT_EQ(mem.Char(c.column + 18, 3), 0xDB) << dump;
      EXPECT_EQ(mem.Char(c.column, 4), 'A') << dump;
      // Menu 1's drop-down was erased by the interface screen.
      EXPECT_EQ(mem.Char(1, 3), 'A') << dump;
    }
  }
}

TEST(MenuScreen, F2SwitchesTheInterfaceScreenAndBack) {
  TempDir dir;
  WriteInterfaces(dir);
  WriteDat(dir / "int-art.dat", Items(3));
  RunKeys(dir, std::string(kToMenus) +
                   "down wait:2 f2 wait:2 mem:two f2 wait:2 mem:one esc "
                   "wait:end");
  struct Case {
    const char* dump;
    char fill;
    uint8_t attribute;
  };
  for (const Case& c : {Case{"two", 'B', 0x2F}, Case{"one", 'A', 0x1E}}) {
    const MemDump mem = ReadMem(dir / c.dump);
    EXPECT_EQ(mem.Char(70, 10), c.fill) << c.dump;
    EXPECT_EQ(mem.Attr(70, 10), c.attribute) << c.dump;
    // The same item stays selected, and the hint line is back on row 25.
    EXPECT_EQ(mem.Attr(3, 4), 0x7F) << c.dump;
    EXPECT_EQ(mem.Text(30, 25, 22), "F2 - Change interface!") << c.dump;
  }
}

TEST(MenuScreen, WithoutAnInterfaceScreenTheMenusLieOnBlack) {
  TempDir dir;
  // An intro that leaves its picture in screen memory: it must not show under the menus.
  WriteDat(dir / "misc.dat", {{"intro", ScreenPayload(25, 'I', 0x4E)}});
  WriteDat(dir / "int-art.dat", Items(2));
  WriteDat(dir / "about.dat", Items(1));
  const RunResult run = RunKeys(dir, "space wait:200 mem:menu esc wait:end");
  EXPECT_EQ(run.status, 0);
  const MemDump mem = ReadMem(dir / "menu");
  for (int row : {5, 10, 20, 24}) {
    EXPECT_EQ(mem.Char(50, row), 0) << row;
    EXPECT_EQ(mem.Attr(50, row), 0) << row;
  }
  EXPECT_EQ(mem.Text(3, 3, 6), "item 1");
  EXPECT_EQ(mem.Text(30, 25, 22), "F2 - Change interface!");
}

TEST(MenuScreen, TitlesWithPipeCodesAreDrawnInTheirColours) {
  TempDir dir;
  WriteInterfaces(dir);
  WriteDat(dir / "top20.dat", {{"|0Cred|0Fwhite", ScreenPayload(1, 'x', 7)}});
  RunKeys(dir, std::string(kToMenus) + "left left wait:4 mem:m esc wait:end");
  const MemDump mem = ReadMem(dir / "m");
  EXPECT_EQ(mem.Text(43, 3, 8), "redwhite");
  EXPECT_EQ(mem.Attr(43, 3), 0x0C);
  EXPECT_EQ(mem.Attr(46, 3), 0x0F);
}

TEST(MenuScreen, TheOpenTitlePulsesInPaletteEntries58And59) {
  TempDir dir;
  WriteInterfaces(dir);
  RunKeys(dir, std::string(kToMenus) + "state:a.json wait:20 state:b.json esc wait:end");
  const Json a = ReadJson(dir / "a.json");
  const Json b = ReadJson(dir / "b.json");
  const int64_t level_a = a["dac"][58].Ints().at(0);
  const int64_t level_b = b["dac"][58].Ints().at(0);
  for (const Json* state : {&a, &b}) {
    const std::vector<int64_t> grey = (*state)["dac"][58].Ints();
    const std::vector<int64_t> half = (*state)["dac"][59].Ints();
    EXPECT_EQ(grey, std::vector<int64_t>(3, grey.at(0)));
    EXPECT_GE(grey.at(0), 31);
    EXPECT_LE(grey.at(0), 63);
    EXPECT_EQ(half, std::vector<int64_t>(3, grey.at(0) / 2));
  }
  // Twenty frames are ten passes: ten steps along the triangle, one way or the other.
  const int64_t distance = level_b > level_a ? level_b - level_a : level_a - level_b;
  const bool turned = level_a + level_b > 2 * 63 - 20 || level_a + level_b < 2 * 31 + 20;
  EXPECT_TRUE(distance == 10 || turned) << level_a << " " << level_b;
  EXPECT_NE(level_a, level_b);
}

TEST(MenuScreen, GreyBlockKeysDoNothing) {
  TempDir dir;
  WriteInterfaces(dir);
  WriteDat(dir / "int-art.dat", Items(3));
  RunKeys(dir, std::string(kToMenus) + "grey-down grey-right kp-enter wait:8 mem:m esc wait:end");
  const MemDump mem = ReadMem(dir / "m");
  EXPECT_EQ(mem.Attr(3, 3), 0x7F);
  EXPECT_EQ(mem.Attr(2, 1), 0x0A);
}

}  // namespace
}  // namespace e2e
