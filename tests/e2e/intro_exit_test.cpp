// Whole runs through the intro and the exit screen, and golden frames of the intro mid-roll
// and of the viewer mid-scroll.
#include <gtest/gtest.h>

#include "src/common/png/png_file.h"
#include "tests/e2e/menu_fixtures.h"
#include "tests/support/golden.h"

namespace e2e {
namespace {

// Rows of a tall picture: row k holds a diagonal band and its number's letter, so a frame shows
// where the roll stands.
std::vector<uint8_t> Picture(int rows) {
  std::vector<uint8_t> payload;
  for (int k = 0; k < rows; ++k) {
    for (int column = 0; column < 80; ++column) {
      const bool band = (column + k) % 16 < 4;
      payload.push_back(static_cast<uint8_t>(band ? 0xDB : 'a' + k % 26));
      payload.push_back(static_cast<uint8_t>(band ? 0x0C + (k / 8) % 3 : 0x17));
    }
  }
  return payload;
}

void ExpectShotMatches(const TempDir& dir, const std::string& shot, const std::string& golden) {
  const std::optional<emag::common::Image> image = emag::common::ReadPng(dir / shot);
  ASSERT_TRUE(image.has_value()) << shot;
  EXPECT_TRUE(
      emag::test_support::ImageMatchesGolden(*image, emag::test_support::GoldenPath(golden)));
}

TEST(IntroAndExit, TheIntroRollsThenTheExitScreenStaysUnderTheClosingLines) {
  TempDir dir;
  WriteDat(dir / "misc.dat", {{"intro", Picture(60)}, {"exit", ScreenPayload(25, 'E', 0x4F)}});
  WriteInterfaces(dir);
  // Keys typed during the roll wait for its end; the first ends the intro and is not seen by
  // the menu loop (a Down would move the selection).
  const RunResult run = RunKeys(dir,
                                "wait:100 shot:intro_mid_roll.png state:roll.json down "
                                "wait:200 mem:menu state:menu.json esc wait:end mem:exit "
                                "state:exit.json");
  EXPECT_EQ(run.status, 0);
  ExpectShotMatches(dir, "intro_mid_roll.png", "e2e/intro_mid_roll");
  const Json roll = ReadJson(dir / "roll.json");
  EXPECT_GT(roll["latched"]["start_address"].Int(), 0);
  EXPECT_TRUE(roll["blink_enabled"].Bool());

  const MemDump menu = ReadMem(dir / "menu");
  EXPECT_EQ(menu.Text(30, 25, 22), "F2 - Change interface!");
  EXPECT_EQ(menu.Char(50, 10), 'A');
  EXPECT_EQ(ReadJson(dir / "menu.json")["start_address"].Int(), 0);

  const MemDump exit = ReadMem(dir / "exit");
  EXPECT_EQ(exit.Char(40, 1), 'E');
  EXPECT_EQ(exit.Char(40, 21), 'E');
  EXPECT_EQ(exit.Text(1, 22, 12), "- emag: a kr");
  EXPECT_EQ(exit.Text(1, 23, 39), "- Pimpin dem bitches 'n` hoes in da 95!");
  // The closing lines in the console's attribute; the rest of their rows keep the exit screen.
  EXPECT_EQ(exit.Attr(1, 22), 0x07);
  EXPECT_EQ(exit.Char(80, 22), 'E');
  const Json state = ReadJson(dir / "exit.json");
  EXPECT_EQ(state["cursor"]["row"].Int(), 24);
  EXPECT_EQ(state["cursor"]["column"].Int(), 1);
  EXPECT_EQ(state["cursor"]["shape"].Int(), 0x0607);
  EXPECT_TRUE(state["cursor"]["visible"].Bool());
  EXPECT_TRUE(state["blink_enabled"].Bool());
  EXPECT_EQ(state["dac"][7].Ints(), (std::vector<int64_t>{0x2A, 0x2A, 0x2A}));
}

TEST(IntroAndExit, TheViewerMidScroll) {
  TempDir dir;
  WriteInterfaces(dir);
  WriteDat(dir / "int-art.dat", {{"tall", Picture(60)}});
  RunKeys(dir, std::string(kToMenus) +
                   "enter wait:4 down wait:24 shot:viewer_mid_scroll.png "
                   "state:s.json esc wait:4 esc wait:end");
  const Json state = ReadJson(dir / "s.json");
  // A partial row at the top: the view is between two row boundaries.
  EXPECT_GT(state["latched"]["preset_row_scan"].Int(), 0);
  ExpectShotMatches(dir, "viewer_mid_scroll.png", "e2e/viewer_mid_scroll");
}

}  // namespace
}  // namespace e2e
