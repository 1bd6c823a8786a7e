#include "src/host/sdl/layout.h"

#include <gtest/gtest.h>

namespace emag::host::sdl {
namespace {

struct PlaceCase {
  WindowSize drawable;
  Aspect aspect;
  Scale scale;
  Placement expected;
};

// Drawable sizes include the HiDPI ones, twice the window's size in desktop units.
const PlaceCase kPlaceCases[] = {
    // Square pixels.
    {{720, 400}, Aspect::kOff, Scale::kSharp, {{0, 0, 720, 400}, 1, 1, true}},
    {{720, 400}, Aspect::kOff, Scale::kInteger, {{0, 0, 720, 400}, 1, 1, false}},
    {{1440, 800}, Aspect::kOff, Scale::kSharp, {{0, 0, 1440, 800}, 2, 2, true}},
    {{1000, 1000}, Aspect::kOff, Scale::kSharp, {{0, 222, 1000, 556}, 1, 1, true}},
    {{1000, 1000}, Aspect::kOff, Scale::kInteger, {{140, 300, 720, 400}, 1, 1, false}},
    {{2000, 900}, Aspect::kOff, Scale::kInteger, {{280, 50, 1440, 800}, 2, 2, false}},
    {{2000, 900}, Aspect::kOff, Scale::kSmooth, {{190, 0, 1620, 900}, 1, 1, true}},
    // The monitor's 4:3 shape.
    {{960, 720}, Aspect::k4By3, Scale::kSharp, {{0, 0, 960, 720}, 1, 1, true}},
    {{1920, 1440}, Aspect::k4By3, Scale::kSharp, {{0, 0, 1920, 1440}, 2, 3, true}},
    {{1920, 1440}, Aspect::k4By3, Scale::kSmooth, {{0, 0, 1920, 1440}, 1, 1, true}},
    {{1920, 1080}, Aspect::k4By3, Scale::kSharp, {{240, 0, 1440, 1080}, 2, 2, true}},
    {{1920, 1080}, Aspect::k4By3, Scale::kInteger, {{240, 0, 1440, 1080}, 2, 2, true}},
    {{3840, 2160}, Aspect::k4By3, Scale::kInteger, {{480, 0, 2880, 2160}, 4, 5, true}},
    {{1000, 600}, Aspect::k4By3, Scale::kInteger, {{140, 30, 720, 540}, 1, 1, true}},
    {{2560, 1600}, Aspect::k4By3, Scale::kSharp, {{213, 0, 2133, 1600}, 2, 4, true}},
    // Smaller than the frame: no whole factor fits, so the picture shrinks.
    {{600, 300}, Aspect::kOff, Scale::kInteger, {{30, 0, 540, 300}, 1, 1, true}},
    {{400, 400}, Aspect::k4By3, Scale::kInteger, {{0, 50, 400, 300}, 1, 1, true}},
};

TEST(SdlLayout, PicturePlacementForWindowSizesScalesAndAspects) {
  for (const PlaceCase& c : kPlaceCases) {
    SCOPED_TRACE(testing::Message()
                 << c.drawable.width << "x" << c.drawable.height << " aspect "
                 << static_cast<int>(c.aspect) << " scale " << static_cast<int>(c.scale));
    const Placement p = PlacePicture(c.drawable, c.aspect, c.scale);
    EXPECT_EQ(p.dest, c.expected.dest);
    EXPECT_EQ(p.prescale_x, c.expected.prescale_x);
    EXPECT_EQ(p.prescale_y, c.expected.prescale_y);
    EXPECT_EQ(p.linear, c.expected.linear);
    // Whatever the case, the picture stays inside the window.
    EXPECT_GE(p.dest.x, 0);
    EXPECT_GE(p.dest.y, 0);
    EXPECT_LE(p.dest.x + p.dest.width, c.drawable.width);
    EXPECT_LE(p.dest.y + p.dest.height, c.drawable.height);
  }
}

TEST(SdlLayout, AMinimisedWindowPlacesNothing) {
  EXPECT_EQ(PlacePicture({0, 0}, Aspect::k4By3, Scale::kSharp).dest, Rect{});
}

TEST(SdlLayout, DefaultWindowFillsNinetyPercentOfTheDesktopInThePicturesShape) {
  struct Case {
    WindowSize desktop;
    Aspect aspect;
    WindowSize expected;
  };
  const Case cases[] = {
      {{1920, 1080}, Aspect::k4By3, {1296, 972}},  {{1920, 1080}, Aspect::kOff, {1728, 960}},
      {{1280, 1024}, Aspect::k4By3, {1152, 864}},  {{800, 600}, Aspect::kOff, {720, 400}},
      {{3840, 2400}, Aspect::k4By3, {2880, 2160}},
  };
  for (const Case& c : cases) {
    const WindowSize size = DefaultWindowSize(c.desktop, c.aspect);
    EXPECT_EQ(size.width, c.expected.width) << c.desktop.width << "x" << c.desktop.height;
    EXPECT_EQ(size.height, c.expected.height) << c.desktop.width << "x" << c.desktop.height;
  }
}

}  // namespace
}  // namespace emag::host::sdl
