// PNG files of frames: round trips, the same bytes for the same pixels, unreadable input; and
// the golden-frame comparison built on them.
#include "src/common/png/png_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/golden.h"
#include "tests/support/temp_dir.h"

namespace emag::common {
namespace {

// The factor is odd, so in a picture of fewer than 2^24 pixels no two get the same 24-bit value
// and only pixel 0 is black. Swapped or shifted pixels therefore show up in a comparison. The
// product wraps as unsigned arithmetic, so the same size gives the same picture each time.
Image TestImage(int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  for (int i = 0; i < width * height; ++i) {
    image.pixels.push_back(static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF);
  }
  return image;
}

TEST(PngFile, RoundTripsPixels) {
  const emag::testing::TempDir dir{"emag-png"};
  // The file is overwritten in each round, so a leftover from the size before would fail the
  // checks on width and height.
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 7}, std::pair{720, 400}}) {
    const Image image = TestImage(width, height);
    const auto path = dir / "round_trip.png";
    ASSERT_TRUE(WritePng(path, image.pixels.data(), width, height));
    const std::optional<Image> read = ReadPng(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, width);
    EXPECT_EQ(read->height, height);
    EXPECT_EQ(read->pixels, image.pixels);
  }
}

TEST(PngFile, SamePixelsGiveTheSameBytes) {
  const Image image = TestImage(16, 16);
  const std::vector<uint8_t> first = EncodePng(image.pixels.data(), 16, 16);
  EXPECT_EQ(EncodePng(image.pixels.data(), 16, 16), first);
  const std::string bytes(first.begin(), first.end());
  // A tIME chunk holds a modification time and would make the bytes depend on when the file was
  // written.
  EXPECT_EQ(bytes.find("tIME"), std::string::npos);
  // The signature starts with the byte 89h, so the letters begin at offset 1.
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

TEST(PngFile, RejectsMissingAndBrokenFiles) {
  const emag::testing::TempDir dir{"emag-png"};
  EXPECT_FALSE(ReadPng(dir / "missing.png"));
  const auto path = dir / "broken.png";
  std::ofstream(path) << "not a picture";
  EXPECT_FALSE(ReadPng(path));
  // A picture without pixels encodes to no bytes at all, not to a bare header.
  EXPECT_TRUE(EncodePng(nullptr, 0, 0).empty());
}

// The comparison itself is under test, so a rebaselining run must not turn it into a write.
class GoldenImage : public ::testing::Test {
 protected:
  // The value is copied into a string before the variable is removed, as the pointer from getenv
  // need not stay valid after that.
  GoldenImage() {
    if (const char* value = std::getenv("EMAG_REBASELINE")) saved_ = value;
    unsetenv("EMAG_REBASELINE");
  }
  // Puts the setting back for the tests that run later in the same process.
  ~GoldenImage() override {
    if (!saved_.empty()) setenv("EMAG_REBASELINE", saved_.c_str(), 1);
  }

 private:
  std::string saved_;
};

TEST_F(GoldenImage, MismatchReportsTheCountAndLeavesPictures) {
  Image image = TestImage(8, 4);
  const emag::testing::TempDir dir{"emag-png"};
  const auto golden = dir / "golden_case.png";
  ASSERT_TRUE(WritePng(golden, image.pixels.data(), image.width, image.height));
  EXPECT_TRUE(test_support::ImageMatchesGolden(image, golden));

  image.pixels[3] ^= 1;
  // Pixel 17 is not black in TestImage, so this is a real change and the count comes to 2.
  image.pixels[17] = 0;
  const ::testing::AssertionResult result = test_support::ImageMatchesGolden(image, golden);
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("2 pixels differ"), std::string::npos)
      << result.message();
  // stem() drops both folder and extension, so the pictures go to the working directory as
  // golden_case.actual.png and so on. The temporary folder does not cover them, which is why they
  // are removed by name at the end.
  const std::string stem = golden.stem().string();
  for (const char* kind : {".actual.png", ".expected.png", ".diff.png"}) {
    EXPECT_TRUE(std::filesystem::exists(stem + kind)) << kind;
  }
  const std::optional<Image> diff = ReadPng(stem + ".diff.png");
  ASSERT_TRUE(diff);
  // Pixel 3 was changed and is marked pure red; pixel 4 was not and must have another colour.
  EXPECT_EQ(diff->pixels[3], 0xFF0000u);
  EXPECT_NE(diff->pixels[4], 0xFF0000u);
  for (const char* kind : {".actual.png", ".expected.png", ".diff.png"}) {
    std::filesystem::remove(stem + kind);
  }
}

TEST_F(GoldenImage, GoldenNamesMapToTheLayersGoldenFolder) {
  // The part before the slash names the layer, and the golden folder goes between it and the file:
  // the path ends in pc/golden/split_screen.png.
  const std::filesystem::path path = test_support::GoldenPath("pc/split_screen");
  EXPECT_EQ(path.filename(), "split_screen.png");
  EXPECT_EQ(path.parent_path().filename(), "golden");
  EXPECT_EQ(path.parent_path().parent_path().filename(), "pc");
}

}  // namespace
}  // namespace emag::common
