// The viewer's pure decisions as tables of cases.
#include "src/viewer/viewer_logic.h"

#include <gtest/gtest.h>

#include "src/screen/key_words.h"

namespace emag::viewer {
namespace {

using screen::kKeyDown;
using screen::kKeyEsc;
using screen::kKeyPgDn;
using screen::kKeyPgUp;
using screen::kKeyUp;

ViewerState State(uint16_t length, int16_t top, int8_t offset, int8_t velocity) {
  ViewerState s;
  s.ArticleLength = length;
  s.TopRow = top;
  s.ScanOffset = offset;
  s.Velocity = velocity;
  return s;
}

void ExpectState(const ViewerState& s, int16_t top, int8_t offset, int8_t velocity,
                 const std::string& what) {
  EXPECT_EQ(s.TopRow, top) << what;
  EXPECT_EQ(s.ScanOffset, offset) << what;
  EXPECT_EQ(s.Velocity, velocity) << what;
}

TEST(FrameStep, MovesCarriesAndStops) {
  struct Case {
    const char* what;
    ViewerState from;
    int16_t top;
    int8_t offset, velocity;
  };
  const Case cases[] = {
      {"at rest nothing moves", State(8000, 5, 7, 0), 5, 7, 0},
      {"one scan line down", State(8000, 5, 7, 1), 5, 8, 1},
      {"lines past the boundary are dropped", State(8000, 0, 14, 4), 1, 0, 4},
      {"up across a boundary", State(8000, 5, 3, -4), 4, 16, -4},
      {"up exactly onto a boundary", State(8000, 5, 4, -4), 4, 16, -4},
      {"the start stops the motion", State(8000, 0, 3, -4), 0, 0, 0},
      {"Up at the very top", State(8000, 0, 0, -1), 0, 0, 0},
      {"the row before the end still advances", State(8000, 28, 15, 1), 29, 0, 1},
      {"the end stops at 16", State(8000, 29, 15, 1), 29, 16, 0},
      {"a rest at 16 short of the end", State(8000, 9, 16, 0), 10, 0, 0},
      {"a 25-row article ends at row 4", State(4000, 4, 13, 4), 4, 16, 0},
      {"21 full rows end at row 0", State(3360, 0, 15, 1), 0, 16, 0},
  };
  for (const Case& c : cases) {
    ViewerState s = c.from;
    FrameStep(s);
    ExpectState(s, c.top, c.offset, c.velocity, c.what);
  }
}

TEST(ApplyViewerKey, SpeedAndJumps) {
  struct Case {
    const char* what;
    ViewerState from;
    uint16_t key;
    bool jump;
    int16_t top;
    int8_t offset, velocity;
  };
  const Case cases[] = {
      {"Down speeds up", State(8000, 0, 0, 0), kKeyDown, false, 0, 0, 1},
      {"Down stops at 4", State(8000, 0, 0, 4), kKeyDown, false, 0, 0, 4},
      {"Up brakes", State(8000, 0, 0, 4), kKeyUp, false, 0, 0, 3},
      {"Up stops at -4", State(8000, 3, 0, -4), kKeyUp, false, 3, 0, -4},
      {"21 full rows move", State(3360, 0, 0, 0), kKeyDown, false, 0, 0, 1},
      {"20 full rows do not", State(3359, 0, 0, 0), kKeyDown, false, 0, 0, 0},
      {"10 rows do not move up", State(1600, 0, 0, 0), kKeyUp, false, 0, 0, 0},
      {"PgDn", State(8000, 0, 5, 0), kKeyPgDn, true, 20, 0, 0},
      {"PgDn to the limit", State(8000, 20, 0, 0), kKeyPgDn, true, 30, 0, 0},
      {"PgDn stops an upward motion", State(8000, 5, 3, -2), kKeyPgDn, true, 25, 0, 0},
      {"PgDn keeps a downward motion", State(8000, 5, 3, 2), kKeyPgDn, true, 25, 0, 2},
      {"PgUp keeps the offset", State(8000, 25, 9, 0), kKeyPgUp, true, 5, 9, 0},
      {"PgUp to the top", State(8000, 5, 9, 0), kKeyPgUp, true, 0, 9, 0},
      {"PgUp from row 20", State(8000, 20, 0, 0), kKeyPgUp, true, 0, 0, 0},
      {"PgUp stops a downward motion", State(8000, 25, 2, 3), kKeyPgUp, true, 5, 2, 0},
      {"PgUp keeps an upward motion", State(8000, 25, 2, -3), kKeyPgUp, true, 5, 2, -3},
      {"4000 bytes: no PgDn", State(4000, 0, 0, 0), kKeyPgDn, false, 0, 0, 0},
      {"4000 bytes: no PgUp", State(4000, 3, 0, 0), kKeyPgUp, false, 3, 0, 0},
      {"4001 bytes page", State(4001, 0, 0, 0), kKeyPgDn, true, 5, 0, 0},
      {"grey Down is nothing", State(8000, 0, 0, 0), 0x50E0, false, 0, 0, 0},
      {"Enter is nothing", State(8000, 0, 0, 0), 0x1C0D, false, 0, 0, 0},
      {"Esc changes nothing", State(8000, 2, 3, 1), kKeyEsc, false, 2, 3, 1},
  };
  for (const Case& c : cases) {
    ViewerState s = c.from;
    EXPECT_EQ(ApplyViewerKey(s, c.key), c.jump) << c.what;
    ExpectState(s, c.top, c.offset, c.velocity, c.what);
  }
}

TEST(ApplyViewerKey, FivePressesOfDownThenOneUp) {
  ViewerState s = State(8000, 0, 0, 0);
  for (int i = 0; i < 5; ++i) ApplyViewerKey(s, kKeyDown);
  EXPECT_EQ(s.Velocity, 4);
  ApplyViewerKey(s, kKeyUp);
  EXPECT_EQ(s.Velocity, 3);
}

TEST(NeedsRecopy, OnlyAMovingViewOnARowBoundary) {
  EXPECT_TRUE(NeedsRecopy(State(8000, 1, 0, 4)));
  EXPECT_TRUE(NeedsRecopy(State(8000, 4, 16, -4)));
  EXPECT_FALSE(NeedsRecopy(State(8000, 1, 5, 4)));
  EXPECT_FALSE(NeedsRecopy(State(8000, 29, 16, 0)));
  EXPECT_FALSE(NeedsRecopy(State(8000, 0, 0, 0)));
}

TEST(ReadFraction, IsTheQuotientRoundedToFortyBits) {
  // 0.7 and 0.42 are not representable: 40 bits put the first below and the second above.
  EXPECT_LT(ReadFraction(State(4800, 0, 0, 0)), 0.7);
  EXPECT_GT(ReadFraction(State(8000, 0, 0, 0)), 0.42);
  EXPECT_DOUBLE_EQ(ReadFraction(State(4800, 0, 0, 0)), 0.699999999999818101);
  EXPECT_DOUBLE_EQ(ReadFraction(State(8000, 0, 0, 0)), 0.420000000000072760);
  // Exact quotients stay exact.
  EXPECT_EQ(ReadFraction(State(4000, 4, 0, 0)), 1.0);
  EXPECT_EQ(ReadFraction(State(6720, 0, 0, 0)), 0.5);
}

TEST(ComputePanel, PercentageAndLegendCount) {
  struct Case {
    ViewerState s;
    const char* text;
    int count;
  };
  const Case cases[] = {
      {State(8000, 0, 0, 0), " 42%", 11},
      {State(4800, 0, 0, 0), " 69%", 17},
      {State(4000, 0, 0, 0), " 84%", 21},
      {State(4000, 4, 16, 0), "100%", 25},
      {State(8000, 29, 16, 0), "100%", 25},
      {State(8000, 30, 0, 0), "102%", 25},
      {State(8000, 10, 0, 0), " 61%", 15},
      {State(8000, 20, 0, 0), " 81%", 20},
      {State(1600, 0, 0, 0), "209%", 51},
      {State(0, 0, 0, 0), "100%", 25},
      // 2100 keeps its first three digits.
      {State(160, 0, 0, 0), "210%", 505},
  };
  for (const Case& c : cases) {
    const Panel panel = ComputePanel(c.s);
    EXPECT_EQ(panel.percent_text, c.text) << c.s.ArticleLength << "/" << c.s.TopRow;
    EXPECT_EQ(panel.legend_count, c.count) << c.s.ArticleLength << "/" << c.s.TopRow;
  }
}

}  // namespace
}  // namespace emag::viewer
