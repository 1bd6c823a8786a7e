/*
 * Checks the ANSI reader by the cells it draws. Most tests are tables of Case rows: a short input
 * goes through Check and Parse to ParseAnsi, and the resulting Art is compared by its row count
 * and a few cells. Attributes are in the PC text format, background in the high four bits and
 * foreground in the low four. Later tests add a SAUCE record behind the art, look at the errors
 * for art that is too wide or too tall, and send cells through WriteAnsi and back.
 */
#include "src/art/ansi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/art/ansi_writer.h"
#include "src/art/colours.h"
#include "src/art/sauce.h"
#include "tests/art/art_test_util.h"

namespace emag::dat {
namespace {

using testing::AttrAt;
using testing::Bytes;
using testing::CharAt;

// One cell to look at. Rows and columns count from 0 here, while cursor sequences in the inputs
// count from 1.
struct Expect {
  int row, column;  // from 0
  uint8_t ch;
  uint8_t attr;
};

// A row of a table. Cells that are not listed are not checked, so a case names only those that
// prove its point.
struct Case {
  const char* name;
  std::string input;
  int rows;
  std::vector<Expect> cells;
  // Passed on as ImportOptions::ice, which lets bright backgrounds stand instead of being moved to
  // dark ones.
  bool ice = false;
};

// For input that must parse. A failure is recorded with the parser's message, and the art is still
// returned, so callers check rows() with ASSERT before they read cells.
Art Parse(const std::vector<uint8_t>& input, ImportOptions options = {}) {
  Art art;
  ArtError error;
  EXPECT_TRUE(ParseAnsi(input.data(), input.size(), options, art, error)) << error.message;
  return art;
}

void Check(const Case& c) {
  ImportOptions options;
  options.ice = c.ice;
  const Art art = Parse(Bytes(c.input), options);
  // ASSERT keeps the loop from reading cells of rows the art does not have.
  ASSERT_EQ(art.rows(), c.rows) << c.name;
  for (const Expect& e : c.cells) {
    EXPECT_EQ(CharAt(art, e.row, e.column), e.ch)
        << c.name << " at row " << e.row << ", column " << e.column;
    EXPECT_EQ(AttrAt(art, e.row, e.column), e.attr)
        << c.name << " at row " << e.row << ", column " << e.column;
  }
}

TEST(Ansi, TextAndControlCharacters) {
  // The literal for 1Ah is split because B is a hex digit: written in one piece, \x1AB would be a
  // single escape.
  const Case cases[] = {
      {"plain text in light grey",
       "AB",
       1,
       {{0, 0, 'A', 0x07}, {0, 1, 'B', 0x07}, {0, 2, ' ', 0x07}}},
      {"CR LF starts the next row", "A\r\nB", 2, {{1, 0, 'B', 0x07}}},
      {"LF alone also goes to column 1", "A\nB", 2, {{1, 0, 'B', 0x07}}},
      {"CR returns over the same row", "AB\rC", 1, {{0, 0, 'C', 0x07}, {0, 1, 'B', 0x07}}},
      {"tab stops every 8 columns", "A\tB\tC", 1, {{0, 8, 'B', 0x07}, {0, 16, 'C', 0x07}}},
      {"1Ah ends the art",
       "A\x1A"
       "B",
       1,
       {{0, 0, 'A', 0x07}, {0, 1, ' ', 0x07}}},
      {"other control bytes are glyphs", "\x01\x03", 1, {{0, 0, 0x01, 0x07}, {0, 1, 0x03, 0x07}}},
      {"CP437 bytes pass through", "\xDB\xB0", 1, {{0, 0, 0xDB, 0x07}, {0, 1, 0xB0, 0x07}}},
      {"trailing line breaks add no rows", "A\r\n\r\n", 1, {}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Ansi, WrapsAtColumn80) {
  // Exactly one full row. The next character lands at row 1, column 0 without any line break in
  // the input.
  std::string line(80, 'x');
  Case c{"81st character", line + "y", 2, {{0, 79, 'x', 0x07}, {1, 0, 'y', 0x07}}};
  Check(c);
  // The cursor wrapped as the 80th character went in, so CR LF after a full row moves on
  // one more row, as under ANSI.SYS.
  Case full{"full row then CR LF", line + "\r\ny", 3, {{1, 0, ' ', 0x07}, {2, 0, 'y', 0x07}}};
  Check(full);
}

TEST(Ansi, SelectGraphicRendition) {
  // ANSI numbers colours with red as 1 and blue as 4, the attribute byte with blue as 1 and red as
  // 4. So 31;44 gives foreground 4 and background 1, 0x14, and inverse turns it into 0x41. Bold
  // adds 0x08 and blink 0x80, as does a bright background: 103 becomes 0xE7.
  const Case cases[] = {
      {"red on blue (ANSI order to attribute order)", "\x1b[31;44mA", 1, {{0, 0, 'A', 0x14}}},
      {"bold is a bright foreground", "\x1b[1;32mA", 1, {{0, 0, 'A', 0x0A}}},
      {"blink is bit 7", "\x1b[5;37;41mA", 1, {{0, 0, 'A', 0xC7}}},
      {"0 resets everything", "\x1b[1;5;31;44m\x1b[0mA", 1, {{0, 0, 'A', 0x07}}},
      {"empty SGR resets", "\x1b[1;33m\x1b[mA", 1, {{0, 0, 'A', 0x07}}},
      {"22 and 25 turn bold and blink off", "\x1b[1;5;36m\x1b[22;25mA", 1, {{0, 0, 'A', 0x03}}},
      {"39 and 49 are the default colours", "\x1b[35;46m\x1b[39;49mA", 1, {{0, 0, 'A', 0x07}}},
      {"90-97 bright foreground", "\x1b[94mA", 1, {{0, 0, 'A', 0x09}}},
      {"100-107 bright background", "\x1b[103mA", 1, {{0, 0, 'A', 0xE7}}},
      {"inverse swaps the colours", "\x1b[7;31;44mA", 1, {{0, 0, 'A', 0x41}}},
      {"colour stays across rows", "\x1b[33mA\r\nB", 2, {{1, 0, 'B', 0x06}}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Ansi, ColoursBeyondSixteenGoToTheNearest) {
  // Extended colours are reduced to the closest of the sixteen. Cube index 83 is 16 + 1*36 + 5*6 +
  // 1, a light green, so 0x0A; index 240 is a grey of 8 + 10*8 = 88, close to dark grey, 0x08.
  const Case cases[] = {
      {"24-bit foreground", "\x1b[38;2;250;80;90mA", 1, {{0, 0, 'A', 0x0C}}},
      {"24-bit background, blinking display", "\x1b[48;2;0;0;160mA", 1, {{0, 0, 'A', 0x17}}},
      {"256-colour cube", "\x1b[38;5;83mA", 1, {{0, 0, 'A', 0x0A}}},
      {"256-colour low sixteen", "\x1b[38;5;1mA", 1, {{0, 0, 'A', 0x04}}},
      {"256-colour grey ramp", "\x1b[38;5;240mA", 1, {{0, 0, 'A', 0x08}}},
      {"PabloDraw foreground", "\x1b[1;255;255;85tA", 1, {{0, 0, 'A', 0x0E}}},
      {"PabloDraw background", "\x1b[0;170;0;0tA", 1, {{0, 0, 'A', 0x47}}},
      // Without iCE colours a bright background would blink, so the nearest dark one stands in.
      {"bright 24-bit background without iCE", "\x1b[48;2;255;255;255mA", 1, {{0, 0, 'A', 0x77}}},
      {"bright 24-bit background with iCE",
       "\x1b[48;2;255;255;255mA",
       1,
       {{0, 0, 'A', 0xF7}},
       true},
      {"colour after an extended one still applies", "\x1b[38;5;9;44mA", 1, {{0, 0, 'A', 0x1C}}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Ansi, CursorMovement) {
  // Movement is clamped to the picture's edges rather than wrapped: 200 to the right ends in
  // column 79. A missing count or position means 1, and 3;10 is row 2, column 9 when counted from
  // 0.
  const Case cases[] = {
      {"CUF moves right", "\x1b[5CA", 1, {{0, 5, 'A', 0x07}}},
      {"CUF with no count moves one", "\x1b[CA", 1, {{0, 1, 'A', 0x07}}},
      {"CUF stops at column 80", "\x1b[200CA", 1, {{0, 79, 'A', 0x07}}},
      {"CUB moves left and stops at column 1",
       "ABC\x1b[2DX\x1b[9DY",
       1,
       {{0, 0, 'Y', 0x07}, {0, 1, 'X', 0x07}, {0, 2, 'C', 0x07}}},
      {"CUD moves down", "A\x1b[2BB", 3, {{2, 1, 'B', 0x07}}},
      {"CUU moves up and stops at row 1",
       "\r\n\r\nA\x1b[5AB",
       3,
       {{0, 1, 'B', 0x07}, {2, 0, 'A', 0x07}}},
      {"CUP row;column from 1", "\x1b[3;10HA", 3, {{2, 9, 'A', 0x07}}},
      {"CUP with f and defaults", "XY\x1b[fA", 1, {{0, 0, 'A', 0x07}, {0, 1, 'Y', 0x07}}},
      {"CUP with the row left out", "\x1b[;4HA", 1, {{0, 3, 'A', 0x07}}},
      {"save and restore", "A\x1b[s\x1b[3;3HB\x1b[uC", 3, {{0, 1, 'C', 0x07}, {2, 2, 'B', 0x07}}},
      {"DEC save and restore",
       "A\x1b"
       "7\r\nB\x1b"
       "8C",
       2,
       {{0, 1, 'C', 0x07}}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Ansi, EraseInLineAndDisplay) {
  // Erased cells become spaces in the colours set at that moment. In the overlap case, ED 0 paints
  // from row 2 down in 0x47; ED 1 then paints rows 0 and 1 and the cell under the cursor in 0x17,
  // so row 2 has 0x17 in column 0 and 0x47 after it.
  const Case cases[] = {
      {"EL 0 clears to the end of the row",
       "ABCD\x1b[2D\x1b[44m\x1b[K",
       1,
       {{0, 1, 'B', 0x07}, {0, 2, ' ', 0x17}, {0, 79, ' ', 0x17}}},
      {"EL 1 clears to the cursor",
       "ABCD\x1b[2D\x1b[1K",
       1,
       {{0, 2, ' ', 0x07}, {0, 3, 'D', 0x07}}},
      {"EL 2 clears the row", "ABCD\x1b[42m\x1b[2K", 1, {{0, 0, ' ', 0x27}, {0, 3, ' ', 0x27}}},
      {"EL makes the row part of the picture", "A\r\n\x1b[41m\x1b[K", 2, {{1, 40, ' ', 0x47}}},
      {"ED 2 clears and homes the cursor",
       "AB\r\nCD\x1b[2JX",
       2,
       {{0, 0, 'X', 0x07}, {0, 1, ' ', 0x07}, {1, 0, ' ', 0x07}}},
      {"ED 0 clears from the cursor down",
       "AB\r\nCD\x1b[1;2H\x1b[J",
       2,
       {{0, 0, 'A', 0x07}, {0, 1, ' ', 0x07}, {1, 0, ' ', 0x07}}},
      {"ED 1 clears up to the cursor",
       "AB\r\nCDE\x1b[2D\x1b[1J",
       2,
       {{0, 1, ' ', 0x07}, {1, 1, ' ', 0x07}, {1, 2, 'E', 0x07}}},
      {"a row written after an erase keeps the erase's colours around the text",
       "AB\r\nCD\x1b[44m\x1b[2J\x1b[2;3H\x1b[0mX",
       2,
       {{0, 0, ' ', 0x17}, {1, 0, ' ', 0x17}, {1, 2, 'X', 0x07}, {1, 3, ' ', 0x17}}},
      {"the last erase of a row wins",
       "\x1b[3;1Hx\x1b[41m\x1b[2J\x1b[2;1HA\x1b[42m\x1b[2J",
       3,
       {{0, 0, ' ', 0x27}, {1, 0, ' ', 0x27}, {2, 0, ' ', 0x27}, {2, 79, ' ', 0x27}}},
      {"erases below and above that overlap",
       "\x1b[5;1Hx\x1b[3;1H\x1b[41m\x1b[J\x1b[44m\x1b[1J",
       5,
       {{0, 9, ' ', 0x17},
        {1, 0, ' ', 0x17},
        {2, 0, ' ', 0x17},
        {2, 1, ' ', 0x47},
        {3, 0, ' ', 0x47},
        {4, 0, ' ', 0x47}}},
      {"ED 1 below the picture reaches the cursor's row",
       "A\x1b[4;2H\x1b[41m\x1b[1J",
       4,
       {{0, 0, ' ', 0x47}, {2, 50, ' ', 0x47}, {3, 1, ' ', 0x47}, {3, 2, ' ', 0x07}}},
      {"ED 0 and ED 2 erase only the rows the picture has",
       "A\x1b[41m\x1b[2J\x1b[J\x1b[3;1H\x1b[0mB",
       3,
       {{0, 0, ' ', 0x47}, {0, 1, ' ', 0x47}, {1, 0, ' ', 0x07}, {2, 0, 'B', 0x07}}},
  };
  for (const Case& c : cases) Check(c);
}

// Erases of a canvas as tall as it gets, each in new colours and each followed by one
// character: only the last character and the last erase's colours are left.
TEST(Ansi, AFloodOfErasesLeavesOnlyTheLastOne) {
  // Writing at row 4096 first makes the canvas full height, so the erases that follow have to
  // cover all of it.
  std::string input = "\x1b[4096Hx";
  const int kErases = 2000;
  for (int i = 0; i < kErases; ++i) {
    input += "\x1b[" + std::to_string(30 + i % 8) + ";" + std::to_string(40 + i % 7) + "m";
    // Three ways to clear the whole canvas: ED 2, ED 0 from the top left corner, and ED 1 from the
    // bottom right one. Each also removes the y of the round before.
    input += i % 3 == 0 ? "\x1b[2J" : i % 3 == 1 ? "\x1b[H\x1b[J" : "\x1b[4096;80H\x1b[1J";
    input += "\x1b[" + std::to_string(1 + i * 7 % 4096) + ";" + std::to_string(1 + i % 80) + "Hy";
  }
  const Art art = Parse(Bytes(input));
  ASSERT_EQ(art.rows(), kMaxRows);
  // For 1999 the foreground is 1999 % 8 = 7 and the background 1999 % 7 = 4, which is blue, so the
  // attribute is 0x17.
  const int last = kErases - 1;
  const auto attr =
      static_cast<uint8_t>(kAnsiToAttribute[last % 7] << 4 | kAnsiToAttribute[last % 8]);
  // The position formula of the loop without its + 1, as cells count from 0: row 13993 % 4096 =
  // 1705, column 79.
  const int y_row = last * 7 % 4096, y_column = last % 80;
  for (int row = 0; row < kMaxRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const bool y = row == y_row && column == y_column;
      // ASSERT stops at the first wrong cell; EXPECT could report hundreds of thousands of them.
      ASSERT_EQ(CharAt(art, row, column), y ? 'y' : ' ') << row << ", " << column;
      ASSERT_EQ(AttrAt(art, row, column), attr) << row << ", " << column;
    }
  }
}

TEST(Ansi, UnknownSequencesAreSkippedWhole) {
  // A sequence the reader does not know must vanish up to its final byte, or its digits would be
  // drawn. Parameters past those it keeps are dropped: after the long run of 1s the 31 has no
  // effect, leaving bold light grey, 0x0F. A line break inside a sequence ends it and still moves
  // to the next row.
  const Case cases[] = {
      {"private mode", "\x1b[?7hA", 1, {{0, 0, 'A', 0x07}}},
      {"iCE mode request of some terminals", "\x1b[?33hA", 1, {{0, 0, 'A', 0x07}}},
      {"unknown final byte", "\x1b[1;2;3zA", 1, {{0, 0, 'A', 0x07}}},
      {"intermediate bytes", "\x1b[1 qA", 1, {{0, 0, 'A', 0x07}}},
      {"two-byte escape",
       "\x1b"
       "cA",
       1,
       {{0, 0, 'A', 0x07}}},
      {"huge parameters", "\x1b[99999999999999999CA", 1, {{0, 79, 'A', 0x07}}},
      {"many parameters",
       "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;31mA",
       1,
       {{0, 0, 'A', 0x0F}}},
      {"a sequence cut off by a line break", "\x1b[12\r\nA", 2, {{1, 0, 'A', 0x07}}},
      {"ESC at the very end", "A\x1b", 1, {{0, 0, 'A', 0x07}, {0, 1, ' ', 0x07}}},
  };
  for (const Case& c : cases) Check(c);
}

// Builds a file as an art program would save it: the art's bytes followed by an encoded SAUCE
// record and its comments, if there are any.
std::vector<uint8_t> WithSauce(const std::string& art, uint16_t width, uint8_t flags,
                               std::vector<std::string> comments = {}) {
  Sauce s;
  s.data_type = kSauceDataTypeCharacter;
  s.file_type = kSauceFileTypeAnsi;
  // For ANSI art the first number of the record is the width in columns, the second the number of
  // lines.
  s.tinfo[0] = width;
  s.flags = flags;
  s.comments = std::move(comments);
  std::vector<uint8_t> file = Bytes(art);
  const std::vector<uint8_t> tail = EncodeSauce(s);
  file.insert(file.end(), tail.begin(), tail.end());
  return file;
}

TEST(Ansi, SauceGivesIceAndIsNotDrawn) {
  for (const bool comments : {false, true}) {
    // Run with and without comments, since a comment block sits between the art and the record and
    // must not be drawn either.
    const std::vector<uint8_t> file = WithSauce(
        "\x1b[5;41mA", 80, kSauceFlagIce,
        comments ? std::vector<std::string>{"drawn for emag"} : std::vector<std::string>{});
    const Art art = Parse(file);
    EXPECT_TRUE(art.ice) << comments;
    EXPECT_EQ(art.rows(), 1) << "the record's bytes draw nothing";
    // Blink plus a red background is 0xC7 with or without iCE; only `art.ice` tells whether bit 7
    // means blinking or a bright background.
    EXPECT_EQ(AttrAt(art, 0, 0), 0xC7);
    EXPECT_EQ(CharAt(art, 0, 1), ' ');
  }
  EXPECT_FALSE(Parse(WithSauce("A", 80, 0)).ice);
  ImportOptions ice;
  ice.ice = true;
  EXPECT_TRUE(Parse(WithSauce("A", 80, 0), ice).ice) << "--ice without the flag";
}

TEST(Ansi, SauceLineCountKeepsTrailingBlankRows) {
  struct LinesCase {
    const char* name;
    uint16_t sauce_lines;
    int rows;
  };
  // The art draws two rows. The record's line count can add rows below them but not cut any off:
  // 25 gives 25, while 0 and 1 both leave 2.
  const LinesCase cases[] = {
      {"more lines than drawn", 25, 25}, {"no line count", 0, 2}, {"fewer lines than drawn", 1, 2}};
  for (const LinesCase& c : cases) {
    // The last line holds only a colour reset, which draws nothing, so without a line count it
    // does not become a row.
    std::vector<uint8_t> file = Bytes("A\r\nB\r\n\x1b[0m\r\n");
    Sauce s;
    s.data_type = kSauceDataTypeCharacter;
    s.file_type = kSauceFileTypeAnsi;
    s.tinfo[0] = 80;
    s.tinfo[1] = c.sauce_lines;
    const std::vector<uint8_t> tail = EncodeSauce(s);
    file.insert(file.end(), tail.begin(), tail.end());
    const Art art = Parse(file);
    EXPECT_EQ(art.rows(), c.rows) << c.name;
    EXPECT_EQ(CharAt(art, 1, 0), 'B') << c.name;
  }
}

TEST(Ansi, WideArtIsRefusedUnlessCropped) {
  // 101 characters for a width of 100, so the b shows where the reader wraps.
  const std::vector<uint8_t> file = WithSauce(std::string(100, 'a') + "b", 100, 0);
  Art art;
  ArtError error;
  EXPECT_FALSE(ParseAnsi(file.data(), file.size(), {}, art, error));
  EXPECT_NE(error.message.find("100 columns"), std::string::npos) << error.message;

  ImportOptions crop;
  crop.crop = true;
  art = Parse(file, crop);
  // Cropping drops columns 80 to 99 but does not reflow them. If the text wrapped at 80, cell 1, 0
  // would hold an a instead of the b.
  ASSERT_EQ(art.rows(), 2) << "wraps at the art's own width, 100";
  EXPECT_EQ(CharAt(art, 0, 79), 'a');
  EXPECT_EQ(CharAt(art, 1, 0), 'b');
}

TEST(Ansi, TooTallArtNamesLineAndColumn) {
  const std::string input = "\r\n  \x1b[5000BX";
  Art art;
  ArtError error;
  EXPECT_FALSE(
      ParseAnsi(reinterpret_cast<const uint8_t*>(input.data()), input.size(), {}, art, error));
  EXPECT_EQ(error.line, 2);
  EXPECT_EQ(error.column, 10);
}

// A round trip: cells to ANSI text with WriteAnsi, and back with the parser. Blank cells are left
// out of the comparison, since the writer may drop them.
TEST(Ansi, WriterOutputDrawsTheSameCells) {
  // Random cells, except for the characters ANSI cannot carry, and blank cells that the writer
  // leaves out and the parser fills back in as light grey spaces.
  testing::Lcg lcg(7);
  const int rows = 30;
  std::vector<uint8_t> cells(static_cast<size_t>(rows) * kRowBytes);
  for (size_t i = 0; i < cells.size(); i += 2) {
    uint8_t ch = lcg.Next();
    // These bytes act as control characters in the text, so they could not come back as glyphs.
    if (ch == '\t' || ch == '\n' || ch == '\r' || ch == 0x1A || ch == 0x1B) ch = 'x';
    cells[i] = ch;
    cells[i + 1] = lcg.Next();
    // `i` steps by two, so this hits one cell in seven.
    if (i % 7 == 0) cells[i] = ' ', cells[i + 1] = 0x07;  // runs of blanks at row ends too
  }
  // Blanks the right half of row 3, a long run up to the row's end that the writer can leave out.
  for (int x = 40; x < kColumns; ++x) {
    cells[static_cast<size_t>(3 * kRowBytes + 2 * x)] = ' ';
    cells[static_cast<size_t>(3 * kRowBytes + 2 * x + 1)] = 0x07;
  }
  const AnsiText text = WriteAnsi(cells.data(), rows);
  // Holds because the control characters were replaced above.
  EXPECT_EQ(text.control_cells, 0);
  const Art art = Parse(text.bytes);
  ASSERT_EQ(art.rows(), rows);
  for (size_t i = 0; i < cells.size(); i += 2) {
    // NUL, space and FFh look the same on a black background, and the foreground does not show, so
    // such a cell may come back as another of them. A blank on a coloured background does show and
    // is compared.
    const bool blank =
        (cells[i] == 0 || cells[i] == ' ' || cells[i] == 0xFF) && (cells[i + 1] & 0xF0) == 0;
    if (blank) continue;
    ASSERT_EQ(art.cells[i], cells[i]) << "cell " << i / 2;
    ASSERT_EQ(art.cells[i + 1], cells[i + 1]) << "cell " << i / 2;
  }
}

// Plain line breaks at the end add no rows when parsed, so the writer has to mark the last blank
// rows in some other way for three to come back.
TEST(Ansi, WriterKeepsTrailingBlankRows) {
  std::vector<uint8_t> cells(3 * kRowBytes, 0);
  cells[0] = 'A';
  cells[1] = 0x07;
  const AnsiText text = WriteAnsi(cells.data(), 3);
  EXPECT_EQ(Parse(text.bytes).rows(), 3);
}

}  // namespace
}  // namespace emag::dat
