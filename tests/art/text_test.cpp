/*
 * Tests the import of plain text into rows of character and attribute cells. Each case passes a
 * string through Import and then reads cells back with CharAt and AttrAt, or checks the reported
 * error or warnings. The cases cover the choice between UTF-8 and code page 437, the replacement
 * of characters the code page lacks, the limit of 80 columns with its wrap and crop options, and
 * pipe colour codes. Cell positions count from 0, while lines and columns in errors and warnings
 * count from 1.
 */
#include "src/art/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/art/art_test_util.h"

namespace emag::dat {
namespace {

using testing::AttrAt;
using testing::Bytes;
using testing::CharAt;

// Keeps the string's full length, so embedded control bytes reach the importer. Without options,
// long lines are errors and pipe codes are plain text.
bool Import(const std::string& text, Art& art, ArtError& error, ImportOptions options = {}) {
  const std::vector<uint8_t> bytes = Bytes(text);
  return ImportText(bytes.data(), bytes.size(), options, art, error);
}

TEST(Text, Utf8AndCodePage437GiveTheSameCells) {
  // A box corner, a shade and an accented letter, in both encodings.
  const std::string utf8 = "\xE2\x95\x94\xE2\x96\x91 caf\xC3\xA9\r\nline 2\n";
  const std::string cp437 = "\xC9\xB0 caf\x82\r\nline 2\n";
  // The third text adds a byte order mark, which must not take a cell.
  for (const std::string& text : {utf8, cp437, "\xEF\xBB\xBF" + utf8}) {
    Art art;
    ArtError error;
    ASSERT_TRUE(Import(text, art, error)) << error.message;
    ASSERT_EQ(art.rows(), 2);
    EXPECT_EQ(CharAt(art, 0, 0), 0xC9);
    EXPECT_EQ(CharAt(art, 0, 1), 0xB0);
    // The corner, shade and space take columns 0 to 2 and "caf" takes 3 to 5. The accented letter
    // lands in column 6 only if each multi-byte sequence became one cell.
    EXPECT_EQ(CharAt(art, 0, 6), 0x82);
    EXPECT_EQ(CharAt(art, 1, 0), 'l');
    EXPECT_EQ(AttrAt(art, 0, 0), 0x07) << "light grey on black";
    EXPECT_EQ(CharAt(art, 0, 7), ' ') << "the CR is not a character";
  }
}

TEST(Text, TabsEmptyLinesAndEndOfFile) {
  Art art;
  ArtError error;
  // Tab stops are 8 columns apart, so b and c both land in column 8. The empty line still makes a
  // row.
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
  // The position is that of the first character that does not fit. In the second case 79 letters
  // and the tab fill the row to column 80, so y stands at 81 although it is only the 81st byte.
  const Case cases[] = {
      {"a line of 81 columns", "ok\n" + std::string(81, 'x'), 2, 81},
      {"a character after a tab to column 80", std::string(79, 'x') + "\ty", 1, 81},
  };
  for (const Case& c : cases) {
    Art art;
    ArtError error;
    EXPECT_FALSE(Import(c.text, art, error)) << c.name;
    EXPECT_EQ(error.line, c.line) << c.name;
    EXPECT_EQ(error.column, c.column) << c.name;
  }
}

TEST(Text, TypographicCharactersBecomeTheirNearestForm) {
  // One character may become several cells or none: the ellipsis gives three dots, the euro sign
  // EUR, and the soft hyphen nothing. Some literals are split because a hex escape would swallow a
  // following letter such as b or c.
  const struct {
    const char* utf8;
    const char* cells;
  } kCases[] = {
      {"\xE2\x80\x9Cquoted\xE2\x80\x9D", "\"quoted\""},
      {"it\xE2\x80\x99s \xE2\x80\x98so\xE2\x80\x99", "it's 'so'"},
      {"a\xE2\x80\x93"
       "b\xE2\x80\x94"
       "c",
       "a-b-c"},
      {"wait\xE2\x80\xA6", "wait..."},
      {"5\xC2\xA0\xE2\x82\xAC", "5 EUR"},
      {"soft\xC2\xADhyphen", "softhyphen"},
      {"\xC3\x83o Paulo, S\xC3\xB8ren", "Ao Paulo, Soren"},
      {"\xC2\xAB"
       "caf\xC3\xA9\xC2\xBB",
       "\xAE"
       "caf\x82\xAF"},  // these the code page has
  };
  for (const auto& c : kCases) {
    Art art;
    ArtError error;
    ASSERT_TRUE(Import(c.utf8, art, error)) << error.message;
    const std::string expected = c.cells;
    for (size_t x = 0; x < expected.size(); ++x) {
      EXPECT_EQ(CharAt(art, 0, static_cast<int>(x)), static_cast<uint8_t>(expected[x]))
          << c.cells << " at " << x;
    }
    // The cell after the expected text must be blank, which catches leftover bytes of a sequence.
    EXPECT_EQ(CharAt(art, 0, static_cast<int>(expected.size())), ' ') << c.cells;
    // A replacement by a near form is not reported; warnings are kept for characters that have
    // none.
    EXPECT_TRUE(art.warnings.empty()) << c.cells;
  }
}

// An unreadable character costs one cell and one warning, however many bytes it has. Columns count
// characters, not bytes: in the Latin-1 case the three-byte quote is column 1, so the stray byte
// is column 5.
TEST(Text, WhatHasNoFormIsAQuestionMarkWithAWarningAtItsPlace) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<int, int>> places;
    std::string row;  // the first row of cells where the text is one line
  };
  const Case kCases[] = {
      {"a snowman without a byte order mark", "snow \xE2\x98\x83!", {{1, 6}}, "snow ?!"},
      {"a snowman after one, on line 2", "\xEF\xBB\xBFok\nsnow \xE2\x98\x83", {{2, 6}}, "ok"},
      {"a Latin-1 byte among UTF-8 quotes",
       "\xE2\x80\x9C"
       "caf\xE9\xE2\x80\x9D \xE2\x80\x9Cok\xE2\x80\x9D",
       {{1, 5}},
       "\"caf?\" \"ok\""},
      {"a cut sequence at the end",
       "\xEF\xBB\xBF"
       "ab\xC3",
       {{1, 3}},
       "ab?"},
  };
  for (const Case& c : kCases) {
    Art art;
    ArtError error;
    ASSERT_TRUE(Import(c.text, art, error)) << c.name << ": " << error.message;
    // The sizes must agree before both lists are indexed together.
    ASSERT_EQ(art.warnings.size(), c.places.size()) << c.name;
    for (size_t i = 0; i < c.places.size(); ++i) {
      EXPECT_EQ(art.warnings[i].line, c.places[i].first) << c.name;
      EXPECT_EQ(art.warnings[i].column, c.places[i].second) << c.name;
      EXPECT_NE(art.warnings[i].message.find("?"), std::string::npos) << c.name;
    }
    for (size_t x = 0; x < c.row.size(); ++x) {
      EXPECT_EQ(CharAt(art, 0, static_cast<int>(x)), static_cast<uint8_t>(c.row[x]))
          << c.name << " at " << x;
    }
  }
}

TEST(Text, CodePage437ArtIsNotMistakenForUtf8) {
  // A box in code page 437: its corner and edge bytes pair up into a valid UTF-8 sequence
  // (C4h BFh) here and there, but the runs of C4h fit none.
  const std::string box = "\xDA\xC4\xC4\xC4\xBF\r\n\xB3 hi\xB3\r\n\xC0\xC4\xC4\xC4\xD9\r\n";
  Art art;
  ArtError error;
  ASSERT_TRUE(Import(box, art, error)) << error.message;
  EXPECT_TRUE(art.warnings.empty());
  EXPECT_EQ(CharAt(art, 0, 0), 0xDA);
  EXPECT_EQ(CharAt(art, 0, 4), 0xBF);
  // The last corner of the box, in the third row, checks that the edges before it each took one
  // cell.
  EXPECT_EQ(CharAt(art, 2, 4), 0xD9);

  // Mostly code page 437 with one UTF-8 character: read as code page 437, with a warning.
  Art mixed;
  // Four bytes that fit no UTF-8 sequence outweigh the single valid pair, so the pair is read as
  // two code page characters.
  ASSERT_TRUE(Import("\xC4\xC4\xC4\xC4 caf\xC3\xA9", mixed, error));
  EXPECT_EQ(CharAt(mixed, 0, 0), 0xC4);
  ASSERT_EQ(mixed.warnings.size(), 1u);
  EXPECT_NE(mixed.warnings[0].message.find("code page 437"), std::string::npos);
}

TEST(Text, WrapBreaksLongLinesAtSpacesKeepingTheIndent) {
  ImportOptions wrap;
  wrap.wrap = true;
  // The line is 2 + 50 + 1 + 40 + 2 = 95 columns wide. It breaks at the space before the b's, and
  // the second row repeats the two-space indent.
  const std::string words = "  " + std::string(50, 'a') + " " + std::string(40, 'b') + " c";
  const std::string long_word = std::string(100, 'w');
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> rows;
  } kCases[] = {
      {"a line that fits", "short line", {"short line"}},
      {"words", words, {"  " + std::string(50, 'a'), "  " + std::string(40, 'b') + " c"}},
      {"a word longer than a row", long_word, {std::string(80, 'w'), std::string(20, 'w')}},
      {"a break exactly at column 80",
       std::string(80, 'x') + " next",
       {std::string(80, 'x'), "next"}},
  };
  for (const auto& c : kCases) {
    Art art;
    ArtError error;
    ASSERT_TRUE(Import(c.text, art, error, wrap)) << c.name << ": " << error.message;
    ASSERT_EQ(art.rows(), static_cast<int>(c.rows.size())) << c.name;
    for (size_t r = 0; r < c.rows.size(); ++r) {
      std::string row;
      for (int x = 0; x < kColumns; ++x)
        row += static_cast<char>(CharAt(art, static_cast<int>(r), x));
      // Compares the whole row, so the padding must be spaces too. Expected rows may not exceed 80
      // characters, or the unsigned subtraction would wrap round.
      EXPECT_EQ(row, c.rows[r] + std::string(kColumns - c.rows[r].size(), ' '))
          << c.name << " row " << r;
    }
  }
}

TEST(Text, LongLinesAreCutWithCrop) {
  Art art;
  ArtError error;
  ImportOptions crop;
  crop.crop = true;
  ASSERT_TRUE(Import(std::string(79, 'x') + "yz", art, error, crop));
  // The z in column 81 is dropped, not carried to a second row.
  ASSERT_EQ(art.rows(), 1);
  EXPECT_EQ(CharAt(art, 0, 79), 'y');
}

TEST(Text, TitlesConvertBothWays) {
  // The two UTF-8 bytes of the accented letter become the single byte 82h. In the next check a
  // lone 82h cannot start a UTF-8 sequence, so the text is returned unchanged.
  EXPECT_EQ(ToCp437("caf\xC3\xA9"), "caf\x82");
  EXPECT_EQ(ToCp437("caf\x82"), "caf\x82") << "not UTF-8: already code page 437";
  EXPECT_EQ(Cp437ToUtf8("|0F\xC9"), "|0F\xE2\x95\x94") << "pipe codes stay as they are";
}

// A code is a bar and two upper-case hex digits that form the attribute byte: after |1E cells get
// 1Eh. Anything else after a bar is ordinary text.
TEST(Text, PipeCodesColourTheRestOfTheirLineAndTakeNoCell) {
  struct Case {
    const char* name;
    std::string text;
    std::string chars;           // row 1 from column 1
    std::vector<uint8_t> attrs;  // of those cells
  };
  const Case cases[] = {
      {"a code colours what follows", "a|1Eb|0Fc", "abc", {0x07, 0x1E, 0x0F}},
      {"a bar without two digits is a character",
       "a|b|1x|",
       "a|b|1x|",
       {0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07}},
      {"lower-case letters are no digits", "|1ex", "|1ex", {0x07, 0x07, 0x07, 0x07}},
      {"a code cut by the end of the line is characters", "x|0\ny", "x|0", {0x07, 0x07, 0x07}},
      {"a tab stops where the cells are, codes left out",
       "|0Fab\tc",
       "ab      c",
       {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
  };
  ImportOptions options;
  options.pipe_codes = true;
  for (const Case& c : cases) {
    Art art;
    ArtError error;
    ASSERT_TRUE(Import(c.text, art, error, options)) << c.name << ": " << error.message;
    // Checking attributes cell by cell also covers the spaces a tab fills in, which take the
    // current colour.
    for (size_t x = 0; x < c.chars.size(); ++x) {
      EXPECT_EQ(CharAt(art, 0, static_cast<int>(x)), static_cast<uint8_t>(c.chars[x]))
          << c.name << ", column " << x + 1;
      EXPECT_EQ(AttrAt(art, 0, static_cast<int>(x)), c.attrs[x]) << c.name << ", column " << x + 1;
    }
  }

  // Each line starts light grey on black; codes count for no column of the 80.
  Art art;
  ArtError error;
  const std::string full = "|4F" + std::string(40, 'x') + "|1E" + std::string(40, 'y');
  // The first line has 86 bytes but only 80 cells, so it fits without wrap or crop.
  ASSERT_TRUE(Import(full + "\nplain\n", art, error, options)) << error.message;
  ASSERT_EQ(art.rows(), 2);
  EXPECT_EQ(AttrAt(art, 0, 0), 0x4F);
  EXPECT_EQ(AttrAt(art, 0, 79), 0x1E);
  EXPECT_EQ(AttrAt(art, 1, 0), 0x07);

  // Without the option a code is text like any other.
  ASSERT_TRUE(Import("|1Ea", art, error)) << error.message;
  EXPECT_EQ(CharAt(art, 0, 0), '|');
  // Column 3 holds the a, which keeps the default colour because the three characters before it
  // were not taken as a code.
  EXPECT_EQ(AttrAt(art, 0, 3), 0x07);
}

}  // namespace
}  // namespace emag::dat
