// The main menu loop's decisions as tables.
#include "src/driver/menu_logic.h"

#include <gtest/gtest.h>

#include <vector>

namespace emag::driver {
namespace {

TEST(PulseStep, ATriangleBetween31And63WithAPeriodOf64) {
  PulseState pulse{32, true};
  std::vector<int> levels;
  for (int pass = 0; pass < 130; ++pass) {
    pulse = PulseStep(pulse);
    levels.push_back(pulse.PulseLevel);
  }
  std::vector<int> expected;
  for (int period = 0; period < 3; ++period) {
    for (int level = 33; level <= 63; ++level) expected.push_back(level);
    for (int level = 62; level >= 31; --level) expected.push_back(level);
    expected.push_back(32);
  }
  expected.resize(levels.size());
  EXPECT_EQ(levels, expected);
}

TEST(PulseStep, TurnsAtBothEnds) {
  struct Case {
    PulseState from, to;
  };
  const Case cases[] = {
      {{62, true}, {63, false}}, {{63, false}, {62, false}}, {{32, false}, {31, true}},
      {{31, true}, {32, true}},  {{40, true}, {41, true}},   {{40, false}, {39, false}},
  };
  for (const Case& c : cases) {
    const PulseState next = PulseStep(c.from);
    EXPECT_EQ(next.PulseLevel, c.to.PulseLevel) << int{c.from.PulseLevel};
    EXPECT_EQ(next.PulseRising, c.to.PulseRising) << int{c.from.PulseLevel};
  }
}

TEST(ItemWrap, DownAndUpOverMenusOfEverySize) {
  struct Case {
    uint8_t count, item, down, up;
  };
  const Case cases[] = {
      {0, 1, 1, 0}, {0, 0, 1, 0},   {1, 1, 1, 1},    {3, 1, 2, 3},     {3, 2, 3, 1},
      {3, 3, 1, 2}, {20, 1, 2, 20}, {20, 20, 1, 19}, {20, 11, 12, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextItem(c.item, c.count), c.down) << int{c.count} << "/" << int{c.item};
    EXPECT_EQ(PreviousItem(c.item, c.count), c.up) << int{c.count} << "/" << int{c.item};
  }
}

TEST(MenuWrap, RightAndLeftOverTheFourMenus) {
  const uint8_t right[] = {0, 2, 3, 4, 1};
  const uint8_t left[] = {0, 4, 1, 2, 3};
  for (uint8_t menu = 1; menu <= 4; ++menu) {
    EXPECT_EQ(NextMenu(menu), right[menu]) << int{menu};
    EXPECT_EQ(PreviousMenu(menu), left[menu]) << int{menu};
  }
}

}  // namespace
}  // namespace emag::driver
