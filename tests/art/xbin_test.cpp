/*
 * Assembles XBin files byte by byte and checks the cells ParseXBin gives for them. Header makes
 * the fixed start of a file, Concat adds the data, and Parse hands both over. The plain,
 * compressed and embedded-font variants all describe one 4x2 picture, so ExpectPicture can judge
 * each of them. Broken files must be refused with a message, and pictures wider than 80 columns
 * are refused unless crop is set.
 */
#include "src/art/xbin.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/art/art_test_util.h"

namespace emag::dat {
namespace {

using testing::AttrAt;
using testing::CharAt;

// Width and height are stored low byte first: a height of 5000 (1388h) becomes 88h 13h. The tests
// use flag 01h for a palette, 02h for a font, 04h for compressed cells and 08h for non-blink.
std::vector<uint8_t> Header(uint16_t width, uint16_t height, uint8_t flags,
                            uint8_t font_height = 16) {
  return {'X',
          'B',
          'I',
          'N',
          0x1A,
          static_cast<uint8_t>(width),
          static_cast<uint8_t>(width >> 8),
          static_cast<uint8_t>(height),
          static_cast<uint8_t>(height >> 8),
          font_height,
          flags};
}

// The first vector is taken by value, so it can be extended and returned without touching the
// caller's.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

bool Parse(const std::vector<uint8_t>& file, Art& art, ArtError& error,
           ImportOptions options = {}) {
  return ParseXBin(file.data(), file.size(), options, art, error);
}

// A 4x2 picture: "ABCD" in 1Fh, then four 'x' in 4Eh, 70h, 4Eh, 70h.
constexpr uint8_t kPlainCells[] = {'A', 0x1F, 'B', 0x1F, 'C', 0x1F, 'D', 0x1F,
                                   'x', 0x4E, 'x', 0x70, 'x', 0x4E, 'x', 0x70};

// The fatal check on the row count leaves only this helper, but it does so before any cell is
// read, so a short picture is not indexed past its end.
void ExpectPicture(const Art& art) {
  ASSERT_EQ(art.rows(), 2);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(CharAt(art, 0, x), "ABCD"[x]);
    EXPECT_EQ(AttrAt(art, 0, x), 0x1F);
    EXPECT_EQ(CharAt(art, 1, x), 'x');
    EXPECT_EQ(AttrAt(art, 1, x), x % 2 == 0 ? 0x4E : 0x70);
  }
  EXPECT_EQ(CharAt(art, 0, 4), ' ') << "columns past the picture's width are blank";
  EXPECT_EQ(AttrAt(art, 0, 4), 0x07);
}

TEST(XBin, PlainAndEachKindOfCompressedRun) {
  const std::vector<uint8_t> plain(std::begin(kPlainCells), std::end(kPlainCells));
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  // In a compressed run the top two bits of the first byte give the kind and the low six the
  // length less one. 82h is an attribute run of 2 + 1 = 3, 41h a character run of 2 and C0h a full
  // run of 1. The runs of the second case add up to 3 + 1 + 2 + 1 + 1 = 8 cells, the whole
  // picture.
  const Case cases[] = {
      {"plain", Concat(Header(4, 2, 0), plain)},
      {"compressed, one run of each kind",
       Concat(Header(4, 2, 0x04),
              {0x82, 0x1F, 'A', 'B', 'C',  // attribute run: three characters in 1Fh
               0x00, 'D', 0x1F,            // no repeat: one pair
               0x41, 'x', 0x4E, 0x70,      // character run: 'x' in two attributes
               0xC0, 'x', 0x4E,            // character and attribute run of one
               0x00, 'x', 0x70})},
      // The runs of this one cross the end of row 1.
      {"compressed, runs across rows",
       Concat(Header(4, 2, 0x04),
              {0x00, 'A', 0x1F, 0x82, 0x1F, 'B', 'C', 'D', 0x43, 'x', 0x4E, 0x70, 0x4E, 0x70})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Art art;
    ArtError error;
    ASSERT_TRUE(Parse(c.file, art, error)) << error.message;
    ExpectPicture(art);
    EXPECT_FALSE(art.ice);
    EXPECT_TRUE(art.notes.empty());
  }
}

TEST(XBin, EmbeddedPaletteAndFontAreSkippedAndNoted) {
  // The order after the header is palette, font, cells. The font takes 8 bytes for each of 256
  // characters, 2048 in all, so its size depends on the font height in the header. Skipping one
  // byte too many or too few would shift all the cells and fail ExpectPicture.
  std::vector<uint8_t> file = Header(4, 2, 0x01 | 0x02 | 0x08, 8);
  file.resize(file.size() + 48, 0x3F);       // palette
  file.resize(file.size() + 8 * 256, 0xAA);  // font of 8 scan lines
  file.insert(file.end(), std::begin(kPlainCells), std::end(kPlainCells));
  Art art;
  ArtError error;
  ASSERT_TRUE(Parse(file, art, error)) << error.message;
  ExpectPicture(art);
  EXPECT_TRUE(art.ice) << "the non-blink flag";
  ASSERT_EQ(art.notes.size(), 2u);
  EXPECT_NE(art.notes[0].find("palette"), std::string::npos);
  EXPECT_NE(art.notes[1].find("font"), std::string::npos);
}

TEST(XBin, BrokenFilesAreRefused) {
  const std::vector<uint8_t> plain(std::begin(kPlainCells), std::end(kPlainCells));
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  // Each file is meant to fail for one reason. 03h promises four pairs where one and a half
  // follow; C3h gives a complete run of four cells, but the picture needs eight. The 81-column
  // file carries all its 162 bytes of cells, so only its width is at fault.
  const Case cases[] = {
      {"no header", {'X', 'B', 'I', 'N'}},
      {"wrong magic", Concat({'X', 'B', 'I', 'M', 0x1A, 4, 0, 2, 0, 16, 0}, plain)},
      {"plain cells cut short", Concat(Header(4, 2, 0), {'A', 0x1F, 'B'})},
      {"compressed run cut short", Concat(Header(4, 2, 0x04), {0x03, 'A', 0x1F, 'B'})},
      {"compressed runs end early", Concat(Header(4, 2, 0x04), {0xC3, 'A', 0x1F})},
      {"palette cut short", Concat(Header(4, 2, 0x01), {1, 2, 3})},
      {"font cut short", Concat(Header(4, 2, 0x02), std::vector<uint8_t>(100))},
      {"font height out of range", Concat(Header(4, 2, 0x02, 0), plain)},
      {"too tall", Header(4, 5000, 0)},
      {"wider than 80 columns", Concat(Header(81, 1, 0), std::vector<uint8_t>(162))},
  };
  for (const Case& c : cases) {
    Art art;
    ArtError error;
    EXPECT_FALSE(Parse(c.file, art, error)) << c.name;
    EXPECT_FALSE(error.message.empty()) << c.name;
  }
}

TEST(XBin, WideArtIsCroppedOnRequest) {
  std::vector<uint8_t> file = Header(82, 2, 0);
  // Characters repeat every ten cells and the attribute is the row number from 1, so a cell tells
  // where it came from. Cell 82, the first of row 2, is '2' with attribute 2; stepping by 80 cells
  // instead of 82 would put cell 80 there, a '0' with attribute 1.
  for (int i = 0; i < 82 * 2; ++i) {
    file.push_back(static_cast<uint8_t>('0' + i % 10));
    file.push_back(static_cast<uint8_t>(i / 82 + 1));
  }
  Art art;
  ArtError error;
  ImportOptions crop;
  crop.crop = true;
  ASSERT_TRUE(Parse(file, art, error, crop)) << error.message;
  ASSERT_EQ(art.rows(), 2);
  EXPECT_EQ(CharAt(art, 0, 79), '9');
  EXPECT_EQ(CharAt(art, 1, 0), '2') << "row 2 starts at the 83rd cell";
  EXPECT_EQ(AttrAt(art, 1, 0), 2);
}

}  // namespace
}  // namespace emag::dat
