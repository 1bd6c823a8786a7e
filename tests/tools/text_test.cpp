#include "tools/emag-dat/text.h"

#include <gtest/gtest.h>

#include <string>

#include "art_test_util.h"

namespace emag::dat {
namespace {

using testing::AttrAt;
using testing::Bytes;
using testing::CharAt;

bool Import(const std::string& text, Art& art, ArtError& error, ImportOptions options = {}) {
  const std::vector<uint8_t> bytes = Bytes(text);
  return ImportText(bytes.data(), bytes.size(), options, art, error);
}

TEST(Text, Utf8AndCodePage437GiveTheSameCells) {
  // A box corner, a shade and an accented letter, in both encodings.
  const std::string utf8 = "\xE2\x95\x94\xE2\x96\x91 caf\xC3\xA9\r\nline 2\n";
  const std::string cp437 = "\xC9\xB0 caf\x82\r\nline 2\n";
  for (const std::string& text : {utf8, cp437, "\xEF\xBB\xBF" + utf8}) {
    Art art;
    ArtError error;
    ASSERT_TRUE(Import(text, art, error)) << error.message;
    ASSERT_EQ(art.rows(), 2);
    EXPECT_EQ(CharAt(art, 0, 0), 0xC9);
    EXPECT_EQ(CharAt(art, 0, 1), 0xB0);
    EXPECT_EQ(CharAt(art, 0, 6), 0x82);
    EXPECT_EQ(CharAt(art, 1, 0), 'l');
    EXPECT_EQ(AttrAt(art, 0, 0), 0x07) << "light grey on black";
    EXPECT_EQ(CharAt(art, 0, 7), ' ') << "the CR is not a character";
  }
}

TEST(Text, TabsEmptyLinesAndEndOfFile) {
  Art art;
  ArtError error;
  ASSERT_TRUE(Import("a\tb\n\n\tc\x1Ahidden", art, error)) << error.message;
  ASSERT_EQ(art.rows(), 3);
  EXPECT_EQ(CharAt(art, 0, 8), 'b');
  EXPECT_EQ(CharAt(art, 1, 0), ' ');
  EXPECT_EQ(CharAt(art, 2, 8), 'c');
  EXPECT_EQ(CharAt(art, 2, 9), ' ') << "1Ah ends the text";
}

TEST(Text, ProblemsNameLineAndColumn) {
  struct Case {
    const char* name;
    std::string text;
    int line, column;
  };
  const Case cases[] = {
      {"a line of 81 columns", "ok\n" + std::string(81, 'x'), 2, 81},
      {"a character after a tab to column 80", std::string(79, 'x') + "\ty", 1, 81},
      {"a character without a code page 437 form after a BOM", "\xEF\xBB\xBFok\nsnow \xE2\x98\x83",
       2, 6},
      {"broken UTF-8 after a BOM",
       "\xEF\xBB\xBF"
       "ab\xC3",
       1, 3},
  };
  for (const Case& c : cases) {
    Art art;
    ArtError error;
    EXPECT_FALSE(Import(c.text, art, error)) << c.name;
    EXPECT_EQ(error.line, c.line) << c.name;
    EXPECT_EQ(error.column, c.column) << c.name;
  }
}

TEST(Text, UnmappableUtf8WithoutBomIsTakenAsCodePage437) {
  Art art;
  ArtError error;
  ASSERT_TRUE(Import("\xE2\x98\x83", art, error));
  EXPECT_EQ(CharAt(art, 0, 0), 0xE2);
  EXPECT_EQ(CharAt(art, 0, 2), 0x83);
}

TEST(Text, LongLinesAreCutWithCrop) {
  Art art;
  ArtError error;
  ImportOptions crop;
  crop.crop = true;
  ASSERT_TRUE(Import(std::string(79, 'x') + "yz", art, error, crop));
  ASSERT_EQ(art.rows(), 1);
  EXPECT_EQ(CharAt(art, 0, 79), 'y');
}

TEST(Text, TitlesConvertBothWays) {
  EXPECT_EQ(ToCp437("caf\xC3\xA9"), "caf\x82");
  EXPECT_EQ(ToCp437("caf\x82"), "caf\x82") << "not UTF-8: already code page 437";
  EXPECT_EQ(Cp437ToUtf8("|0F\xC9"), "|0F\xE2\x95\x94") << "pipe codes stay as they are";
}

}  // namespace
}  // namespace emag::dat
