// Whole runs of the article viewer: page 1 and the header panel after opening, paging and
// scrolling to the end, the way back to the menus, short and empty articles, and Enter in an
// empty menu.
#include <gtest/gtest.h>

#include "src/screen/screen_font.h"
#include "tests/e2e/menu_fixtures.h"

namespace e2e {
namespace {

constexpr int kPage1Row = 26;  // screen memory row of offset 4000

// Page 1 holds article rows first, first + 1, ... up to `rows` rows of it; 0 for none.
void ExpectPage1(const MemDump& mem, int first, int article_rows, const std::string& what) {
  for (int i = 0; i < 26; ++i) {
    const int k = first + i;
    const uint8_t expected = k < article_rows ? static_cast<uint8_t>(0x30 + k) : 0;
    EXPECT_EQ(mem.Char(40, kPage1Row + i), expected) << what << " page row " << i;
  }
}

// The percentage field and the legend's colours for a legend count.
void ExpectPanel(const MemDump& mem, const std::string& percent, int count,
                 const std::string& what) {
  EXPECT_EQ(mem.Text(36, 3, 4), percent) << what;
  EXPECT_EQ(mem.Attr(36, 3), 0x07) << what;
  EXPECT_EQ(mem.Text(17, 4, 24), "eyeblowyou,motherbitch!!") << what;
  for (int i = 1; i <= 24; ++i) {
    const int expected = i < count ? 0x0F : (i == count ? 0x07 : 0x08);
    EXPECT_EQ(mem.Attr(16 + i, 4), expected) << what << " legend cell " << i;
  }
}

void WriteArticles(const TempDir& dir, const std::vector<std::vector<uint8_t>>& articles) {
  std::vector<DatRecord> records;
  for (const auto& article : articles) records.push_back({"article", article});
  WriteDat(dir / "int-art.dat", records);
}

TEST(Viewer, OpenPageDownTwiceAndBackToTheMenus) {
  TempDir dir;
  WriteInterfaces(dir);
  WriteArticles(dir, {Article(50)});
  const RunResult run = RunKeys(
      dir, std::string(kToMenus) +
               "enter wait:10 mem:open state:open.json pgdn wait:4 mem:pg1 pgdn wait:4 mem:pg2 "
               "esc wait:10 mem:back state:back.json font:font esc wait:end");
  EXPECT_EQ(run.status, 0);

  const MemDump open = ReadMem(dir / "open");
  // The first copy is 25 rows; the 26th row of page 1 stays zero until a re-copy.
  ExpectPage1(open, 0, 25, "open");
  ExpectPanel(open, " 42%", 11, "open");
  EXPECT_EQ(open.Text(6, 3, 16), "artikle title : ");
  for (int row = 6; row <= 25; ++row) EXPECT_EQ(open.Char(1, row), 0) << row;
  const Json state = ReadJson(dir / "open.json");
  EXPECT_EQ(state["latched"]["start_address"].Int(), 2000);
  EXPECT_EQ(state["latched"]["preset_row_scan"].Int(), 0);
  EXPECT_EQ(state["latched"]["pel_panning"].Int(), 8);
  EXPECT_EQ(state["line_compare"].Int(), 320);
  EXPECT_FALSE(state["cursor"]["visible"].Bool());

  ExpectPage1(ReadMem(dir / "pg1"), 20, 50, "pgdn");
  const MemDump pg2 = ReadMem(dir / "pg2");
  ExpectPage1(pg2, 30, 50, "pgdn twice");
  ExpectPanel(pg2, "102%", 25, "pgdn twice");

  // The menus are back in the program's own font, without the hint line.
  const MemDump back = ReadMem(dir / "back");
  EXPECT_EQ(back.Attr(2, 1), 0x0A);
  EXPECT_EQ(back.Char(1, 3), 0xDB);
  EXPECT_EQ(back.Text(30, 25, 22), std::string(22, 'A'));
  const Json after = ReadJson(dir / "back.json");
  EXPECT_EQ(after["line_compare"].Int(), 0x3FF);
  EXPECT_EQ(after["start_address"].Int(), 0);
  EXPECT_FALSE(after["blink_enabled"].Bool());
  const std::vector<uint8_t> font = ReadBytes(dir / "font");
  EXPECT_TRUE(std::equal(font.begin(), font.end(), emag::screen::ScreenFont.begin()));
}

TEST(Viewer, DownScrollsToTheEndAndPgUpJumpsBack) {
  TempDir dir;
  WriteInterfaces(dir);
  WriteArticles(dir, {Article(50)});
  RunKeys(dir, std::string(kToMenus) +
                   "enter wait:4 down wait:20 state:moving.json wait:500 mem:end state:end.json "
                   "pgup wait:3 mem:up state:up.json esc wait:4 esc wait:end");
  const Json moving = ReadJson(dir / "moving.json");
  EXPECT_GT(moving["latched"]["preset_row_scan"].Int(), 0);

  const MemDump end = ReadMem(dir / "end");
  ExpectPage1(end, 29, 50, "end");
  ExpectPanel(end, "100%", 25, "end");
  const Json at_end = ReadJson(dir / "end.json");
  // Row 29 at scan offset 16 is row 30 from its first scan line.
  EXPECT_EQ(at_end["latched"]["start_address"].Int(), 2080);
  EXPECT_EQ(at_end["latched"]["preset_row_scan"].Int(), 0);

  // PgUp from the end: page 1 from row 9 at offset 16, which the same pass turns into row 10 at
  // offset 0 without a re-copy, so the display shows rows 9 to 28 while the panel counts 10.
  const MemDump up = ReadMem(dir / "up");
  ExpectPage1(up, 9, 50, "pgup");
  ExpectPanel(up, " 61%", 15, "pgup");
  EXPECT_EQ(ReadJson(dir / "up.json")["latched"]["start_address"].Int(), 2000);
}

TEST(Viewer, ShortAndEmptyArticles) {
  struct Case {
    int item;
    const char* percent;
    int count;
    int page_rows;  // article rows that page 1 holds
  };
  // Items: 10 rows (never moves), 0 bytes, 25 rows (no paging), 30 rows.
  const Case cases[] = {
      {1, "209%", 25, 10}, {2, "100%", 25, 0}, {3, " 84%", 21, 25}, {4, " 69%", 17, 25}};
  for (const Case& c : cases) {
    TempDir dir;
    WriteInterfaces(dir);
    WriteArticles(dir, {Article(10), {}, Article(25), Article(30)});
    std::string keys = kToMenus;
    for (int i = 1; i < c.item; ++i) keys += "down wait:2 ";
    // Paging articles of 4000 bytes or less, and moving those under 21 rows, does nothing.
    keys += "enter wait:4 ";
    if (c.item <= 3) keys += "pgdn wait:2 ";
    if (c.item <= 2) keys += "down down wait:40 ";
    keys += "mem:m state:s.json ";
    RunKeys(dir, keys + "esc wait:4 esc wait:end");
    const std::string what = "item " + std::to_string(c.item);
    const MemDump mem = ReadMem(dir / "m");
    ExpectPage1(mem, 0, c.page_rows, what);
    ExpectPanel(mem, c.percent, c.count, what);
    const Json state = ReadJson(dir / "s.json");
    EXPECT_EQ(state["latched"]["start_address"].Int(), 2000) << what;
    EXPECT_EQ(state["latched"]["preset_row_scan"].Int(), 0) << what;
  }
}

TEST(Viewer, EnterInAnEmptyMenuLeavesABlackScreenUntilAKeyRedraws) {
  TempDir dir;
  WriteInterfaces(dir);
  RunKeys(dir, std::string(kToMenus) +
                   "enter wait:6 mem:black state:black.json down wait:4 mem:menus font:font "
                   "esc wait:end");
  const MemDump black = ReadMem(dir / "black");
  EXPECT_TRUE(
      std::all_of(black.bytes().begin(), black.bytes().end(), [](uint8_t b) { return b == 0; }));
  const Json state = ReadJson(dir / "black.json");
  EXPECT_EQ(state["line_compare"].Int(), 0x3FF);
  EXPECT_FALSE(state["cursor"]["visible"].Bool());
  EXPECT_FALSE(state["program_ended"].Bool());
  const MemDump menus = ReadMem(dir / "menus");
  EXPECT_EQ(menus.Attr(2, 1), 0x0A);
  EXPECT_EQ(menus.Char(50, 10), 0);
  // The menus come back in the program's own font, as they do after an article.
  const std::vector<uint8_t> font = ReadBytes(dir / "font");
  EXPECT_TRUE(std::equal(font.begin(), font.end(), emag::screen::ScreenFont.begin()));
}

}  // namespace
}  // namespace e2e
