#include "src/host/sdl/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "src/common/png/png_file.h"
#include "src/pc/machine.h"
#include "tests/support/temp_dir.h"

namespace emag::host::sdl {
namespace {

TEST(SdlScreenshot, TheCounterSkipsEveryNameThatIsTaken) {
  const std::set<std::string> taken = {"emag-0001.png", "emag-0002-960x720.png", "emag-0004.png"};
  const auto exists = [&](const std::string& name) { return taken.count(name) != 0; };
  const ShotNames first = NextShot(1, {960, 720}, exists);
  EXPECT_EQ(first.number, 3);
  EXPECT_EQ(first.raw, "emag-0003.png");
  EXPECT_EQ(first.shaped, "emag-0003-960x720.png");
  EXPECT_EQ(NextShot(4, {960, 720}, exists).number, 5);
  // The names of another shape are taken by other names.
  EXPECT_EQ(NextShot(1, {720, 400}, exists).shaped, "emag-0002-720x400.png");
}

TEST(SdlScreenshot, WithoutShotsTheyGoToAnEmagFolderInThePicturesFolder) {
  struct Case {
    std::string xdg;   // what xdg-user-dir PICTURES printed
    const char* home;  // $HOME
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"/home/ann/Bilder", "/home/ann", "/home/ann/Bilder/emag"},
      // xdg-user-dir prints the home folder when no pictures folder is set up.
      {"/home/ann", "/home/ann", "/home/ann/Pictures/emag"},
      {"/home/ann/", "/home/ann", "/home/ann/Pictures/emag"},
      {"", "/home/ann", "/home/ann/Pictures/emag"},  // no xdg-user-dir
      {"Pictures", "/home/ann", "/home/ann/Pictures/emag"},
      {"/srv/pictures", nullptr, "/srv/pictures/emag"},
      {"", nullptr, "."},
      {"", "", "."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultShotsDir(c.xdg, c.home), c.expected)
        << c.xdg << " " << (c.home ? c.home : "-");
  }
}

// A frame with one white pixel column at x = 100 on black, and a white bottom row.
pc::Frame TestFrame() {
  pc::Frame frame;
  for (int y = 0; y < pc::Frame::kHeight; ++y) frame.pixels[y * pc::Frame::kWidth + 100] = 0xFFFFFF;
  for (int x = 0; x < pc::Frame::kWidth; ++x) {
    frame.pixels[(pc::Frame::kHeight - 1) * pc::Frame::kWidth + x] = 0xFFFFFF;
  }
  return frame;
}

TEST(SdlScreenshot, ScalingKeepsWholeFactorsSharpAndOnlyEdgesBlend) {
  const pc::Frame frame = TestFrame();
  // Square pixels at twice the size: a pure pixel doubling.
  const std::vector<uint32_t> doubled = ScaleFrame(frame, {1440, 800}, Scale::kSharp);
  for (int y = 0; y < 800; y += 37) {
    for (int x = 196; x < 206; ++x) {
      EXPECT_EQ(doubled[y * 1440 + x], x == 200 || x == 201 ? 0xFFFFFFu : 0u) << x << "," << y;
    }
  }
  // 4:3 at twice its size, 720 columns to 1920: the white column covers 2 2/3 output columns.
  // Sharp scaling keeps two of them fully white and blends only at its edges; plain bilinear
  // spreads it wider and dimmer.
  const auto count = [](const std::vector<uint32_t>& pixels, int& white, int& touched) {
    white = touched = 0;
    for (int x = 255; x < 280; ++x) {
      const uint32_t p = pixels[600 * 1920 + x];
      white += p == 0xFFFFFF;
      touched += p != 0;
    }
  };
  int sharp_white = 0, sharp_touched = 0, smooth_white = 0, smooth_touched = 0;
  count(ScaleFrame(frame, {1920, 1440}, Scale::kSharp), sharp_white, sharp_touched);
  count(ScaleFrame(frame, {1920, 1440}, Scale::kSmooth), smooth_white, smooth_touched);
  EXPECT_EQ(sharp_white, 2);
  EXPECT_LE(sharp_touched, 4);
  EXPECT_LT(smooth_white, sharp_white);
  EXPECT_GT(smooth_touched, sharp_touched);
  // The edges of the frame are not smeared with anything outside it.
  const std::vector<uint32_t> big = ScaleFrame(frame, {960, 720}, Scale::kSharp);
  EXPECT_EQ(big[719 * 960 + 0], 0xFFFFFFu);
  EXPECT_EQ(big[719 * 960 + 959], 0xFFFFFFu);
  EXPECT_EQ(big[0], 0u);
}

TEST(SdlScreenshot, WritesTheRawAndTheShapedFrame) {
  const emag::testing::TempDir scratch{"emag-shot"};
  const std::filesystem::path& dir = scratch.path();
  const ShotNames names = ShotNamesFor(7, {960, 720});
  ASSERT_TRUE(WriteShot(dir, names, TestFrame(), {960, 720}, Scale::kSharp));
  const auto raw = common::ReadPng(dir / names.raw);
  const auto shaped = common::ReadPng(dir / names.shaped);
  ASSERT_TRUE(raw && shaped);
  EXPECT_EQ(raw->width, 720);
  EXPECT_EQ(raw->height, 400);
  EXPECT_EQ(raw->pixels, TestFrame().pixels);
  EXPECT_EQ(shaped->width, 960);
  EXPECT_EQ(shaped->height, 720);
  EXPECT_FALSE(WriteShot(dir / "missing", names, TestFrame(), {960, 720}, Scale::kSharp));
}

}  // namespace
}  // namespace emag::host::sdl
