// Clicks, taps and drags as the magazine's keys: each place of each screen, the shorter way
// round the menus and items, the drop-down's edges and what lies outside it, and a drag's speed
// held to the reader's four scan lines a frame.
#include "src/host/common/pointer_keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "src/host/common/key_map.h"

namespace emag::host {
namespace {

using driver::Screen;

// Keys spelled one letter each, so that a case reads at a glance: R L D U E (Enter) X (Esc)
// S (Space).
std::string Spelled(const std::vector<uint16_t>& keys) {
  std::string text;
  // Keys keep their order, so the text checks the sequence as well as the counts; no keys at all
  // give an empty string.
  for (const uint16_t key : keys) {
    switch (key) {
      case usage::kRight:
        text += 'R';
        break;
      case usage::kLeft:
        text += 'L';
        break;
      case usage::kDown:
        text += 'D';
        break;
      case usage::kUp:
        text += 'U';
        break;
      case usage::kEnter:
        text += 'E';
        break;
      case usage::kEscape:
        text += 'X';
        break;
      case 0x2C:
        text += 'S';
        break;
      default:
        // No expected string holds a question mark, so an unforeseen key fails its case instead of
        // dropping out unseen.
        text += '?';
        break;
    }
  }
  return text;
}

// Menus and items count from 1; the cases for an empty menu pass 0 for both the item and the
// count. Fields not set here keep their defaults.
driver::Shown Menus(int menu, int item, int item_count) {
  driver::Shown shown;
  shown.screen = Screen::kMenus;
  shown.menu = menu;
  shown.item = item;
  shown.item_count = item_count;
  return shown;
}

driver::Shown Viewer(int rows, int velocity) {
  // Starts from a menu state, so the menu fields hold ordinary values while the viewer is up; only
  // the screen, the article's rows and its speed differ.
  driver::Shown shown = Menus(1, 1, 3);
  shown.screen = Screen::kViewer;
  shown.rows = rows;
  shown.velocity = velocity;
  return shown;
}

TEST(PointerKeys, AClickIsTheKeysOfThePlaceItLandsOn) {
  driver::Shown intro;
  intro.screen = Screen::kIntro;
  driver::Shown exit = Menus(1, 1, 3);
  exit.screen = Screen::kExit;
  // Four menus wrap round, so two titles on is equally far either way, and that case settles the
  // tie as Right. Item n lies on row n + 1, between box edges on row 1 and row item_count + 2:
  // with item 1 highlighted, a click on row 4 means item 3, hence two Downs and Enter. With 20
  // items, the last is one Up from the first.
  const struct {
    const char* what;
    driver::Shown shown;
    // Column first, then row, both from 0; the cases at 80, 25 and -1 lie just outside the 80 by
    // 25 screen.
    TextCell cell;
    const char* keys;
  } kCases[] = {
      {"the intro, anywhere", intro, {40, 12}, "S"},
      {"before the intro", driver::Shown(), {0, 0}, "S"},
      {"the open menu's own title", Menus(2, 3, 5), {25, 0}, ""},
      {"the next title", Menus(1, 1, 5), {20, 0}, "R"},
      {"two titles on", Menus(1, 1, 5), {45, 0}, "RR"},
      {"the title before", Menus(3, 1, 5), {39, 0}, "L"},
      {"menu 4 from menu 1, round the end", Menus(1, 1, 5), {79, 0}, "L"},
      {"menu 1 from menu 4, round the end", Menus(4, 2, 5), {0, 0}, "R"},
      {"the highlighted item", Menus(1, 2, 5), {5, 3}, "E"},
      {"an item below", Menus(1, 1, 5), {5, 4}, "DDE"},
      {"an item above", Menus(2, 4, 5), {30, 3}, "UUE"},
      {"the last item from the first, round the end", Menus(1, 1, 20), {10, 21}, "UE"},
      {"the first item from the last, round the end", Menus(1, 20, 20), {10, 2}, "DE"},
      {"an item of menu 4, at the box's right edge", Menus(4, 1, 3), {79, 4}, "UE"},
      {"the box's top edge", Menus(2, 1, 3), {30, 1}, ""},
      {"the box's bottom edge", Menus(2, 1, 3), {30, 5}, ""},
      {"below the box", Menus(2, 1, 3), {30, 6}, "X"},
      {"beside the box", Menus(2, 1, 3), {19, 3}, "X"},
      {"an empty menu's box", Menus(3, 0, 0), {45, 2}, ""},
      {"under an empty menu's box", Menus(3, 0, 0), {45, 3}, "X"},
      {"the viewer's header", Viewer(50, 0), {10, 20}, "X"},
      {"the viewer's last header row", Viewer(50, 0), {79, 24}, "X"},
      {"the viewer's article", Viewer(50, 0), {10, 19}, ""},
      {"the exit screen", exit, {10, 10}, ""},
      {"off the screen to the right", Menus(1, 1, 5), {80, 0}, ""},
      {"off the screen below", Viewer(50, 0), {0, 25}, ""},
      {"off the screen above", Menus(1, 1, 5), {5, -1}, ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Spelled(ClickKeys(c.shown, c.cell)), c.keys) << c.what;
  }
}

TEST(PointerKeys, ADragSetsTheArticlesSpeedUpToFourScanLinesAFrame) {
  EXPECT_TRUE(StartsDrag(Viewer(50, 0), {0, 0}));
  // Row 19 is the article's last row, so these two cells are its opposite corners.
  EXPECT_TRUE(StartsDrag(Viewer(50, 0), {79, 19}));
  EXPECT_FALSE(StartsDrag(Viewer(50, 0), {0, 20}));  // the header
  EXPECT_FALSE(StartsDrag(Menus(1, 1, 3), {0, 10}));

  // Speeds round to the nearest whole line, halves away from zero, before the limit of four
  // applies either way. NaN needs an answer of its own, since converting it to an int is undefined
  // in C++.
  const struct {
    double scan_lines_per_frame;
    int speed;
  } kSpeeds[] = {{0, 0},   {0.4, 0}, {0.6, 1},  {2.5, 3},         {-2.5, -3},
                 {3.9, 4}, {40, 4},  {-40, -4}, {std::nan(""), 0}};
  for (const auto& c : kSpeeds) {
    EXPECT_EQ(DragSpeed(c.scan_lines_per_frame), c.speed) << c.scan_lines_per_frame;
  }

  // Each key changes the speed by one, so the count is the difference between the wanted speed and
  // the current one: from 2 to -2 takes four Ups. A wanted 9 is held to 4 first, which from -4
  // makes eight Downs.
  const struct {
    const char* what;
    driver::Shown shown;
    // Positive runs towards the article's end. It is the speed to reach, not a change to add to
    // the current one.
    int speed;
    const char* keys;
  } kCases[] = {
      {"from rest towards the end", Viewer(50, 0), 3, "DDD"},
      {"from rest towards the start", Viewer(50, 0), -2, "UU"},
      {"faster the same way", Viewer(50, 1), 4, "DDD"},
      {"turned round", Viewer(50, 2), -2, "UUUU"},
      {"to rest", Viewer(50, -3), 0, "DDD"},
      {"already at that speed", Viewer(50, 4), 4, ""},
      {"beyond the reader's four", Viewer(50, -4), 9, "DDDDDDDD"},
      {"an article that never moves", Viewer(20, 0), 4, ""},
      {"the menus", Menus(1, 1, 3), 4, ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Spelled(DragKeys(c.shown, c.speed)), c.keys) << c.what;
  }
}

}  // namespace
}  // namespace emag::host
