#include "tests/support/golden.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace emag::test_support {

namespace {

bool Rebaselining() {
  const char* value = std::getenv("EMAG_REBASELINE");
  return value != nullptr && std::string(value) == "1";
}

bool Write(const std::filesystem::path& path, const common::Image& image) {
  return common::WritePng(path, image.pixels.data(), image.width, image.height);
}

// Differing pixels red; equal pixels the expected picture at a quarter of its brightness, so
// that the differences stand out and can still be placed.
common::Image DiffImage(const common::Image& expected, const common::Image& actual) {
  common::Image diff = expected;
  for (size_t i = 0; i < diff.pixels.size(); ++i) {
    diff.pixels[i] =
        expected.pixels[i] != actual.pixels[i] ? 0xFF0000u : (expected.pixels[i] >> 2) & 0x3F3F3Fu;
  }
  return diff;
}

}  // namespace

std::filesystem::path GoldenPath(const std::string& name) {
  const std::filesystem::path relative(name);
  return std::filesystem::path(EMAG_SOURCE_DIR) / "tests" / relative.parent_path() / "golden" /
         (relative.filename().string() + ".png");
}

::testing::AssertionResult ImageMatchesGolden(const common::Image& image,
                                              const std::filesystem::path& golden) {
  if (Rebaselining()) {
    std::filesystem::create_directories(golden.parent_path());
    if (!Write(golden, image)) {
      return ::testing::AssertionFailure() << "cannot write " << golden.string();
    }
    return ::testing::AssertionSuccess() << "rewrote " << golden.string();
  }
  const std::string stem = golden.stem().string();
  const std::filesystem::path actual_path = stem + ".actual.png";
  const std::optional<common::Image> expected = common::ReadPng(golden);
  if (!expected) {
    Write(actual_path, image);
    return ::testing::AssertionFailure()
           << "no golden image " << golden.string() << " (EMAG_REBASELINE=1 writes it); the "
           << "picture is in " << std::filesystem::absolute(actual_path).string();
  }
  if (expected->width != image.width || expected->height != image.height) {
    Write(actual_path, image);
    return ::testing::AssertionFailure()
           << stem << ": the picture is " << image.width << "x" << image.height << ", the golden "
           << expected->width << "x" << expected->height;
  }
  size_t differing = 0;
  size_t first = 0;
  for (size_t i = image.pixels.size(); i-- > 0;) {
    if (image.pixels[i] != expected->pixels[i]) {
      ++differing;
      first = i;
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  Write(actual_path, image);
  Write(stem + ".expected.png", *expected);
  Write(stem + ".diff.png", DiffImage(*expected, image));
  const auto x = first % static_cast<size_t>(image.width);
  const auto y = first / static_cast<size_t>(image.width);
  std::ostringstream colours;
  colours << std::hex << "expected " << expected->pixels[first] << ", got " << image.pixels[first];
  return ::testing::AssertionFailure()
         << stem << ": " << differing << " pixels differ from " << golden.string()
         << " (first at x=" << x << " y=" << y << ": " << colours.str() << "); see "
         << std::filesystem::absolute(stem + ".diff.png").string();
}

void ExpectFrameMatchesGolden(const pc::Frame& frame, const std::string& name) {
  common::Image image;
  image.width = pc::Frame::kWidth;
  image.height = pc::Frame::kHeight;
  image.pixels = frame.pixels;
  EXPECT_TRUE(ImageMatchesGolden(image, GoldenPath(name))) << "golden frame " << name;
}

}  // namespace emag::test_support
