#include "src/host/terminal/encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>

#include "src/common/cp437.h"
#include "src/host/terminal/row_shift.h"
#include "tests/host/terminal/vt_screen.h"

namespace emag::host::terminal {
namespace {

using testing::VtCell;
using testing::VtColour;
using testing::VtScreen;

Picture Blank() {
  Picture picture;
  for (Cell& cell : picture.cells) cell = {0x20, 0x000000, 0x000000};
  return picture;
}

VtColour Index(int n) {
  return {VtColour::Kind::kIndex, static_cast<uint32_t>(n)};
}

// What a cell of `picture` should look like on a terminal that carried out the encoder's bytes.
VtCell Expected(const Cell& cell, const EncoderSettings& settings) {
  VtCell out;
  const char32_t unicode = common::Cp437ToUnicode(cell.character);
  if (settings.charset == Charset::kCp437) {
    out.character = DoorByte(cell.character);
  } else {
    out.character = unicode < 0x20 ? U' ' : unicode;
  }
  const ColourDepth depth =
      settings.charset == Charset::kCp437 ? ColourDepth::kEight : settings.depth;
  switch (depth) {
    case ColourDepth::kTrueColour:
      out.foreground = {VtColour::Kind::kRgb, cell.foreground};
      out.background = {VtColour::Kind::kRgb, cell.background};
      break;
    case ColourDepth::kPalette256:
      out.foreground = Index(Nearest256(cell.foreground));
      out.background = Index(Nearest256(cell.background));
      break;
    case ColourDepth::kSixteen:
      out.foreground = Index(Nearest16(cell.foreground));
      out.background = Index(Nearest16(cell.background));
      break;
    case ColourDepth::kEight: {
      const int foreground = Nearest16(cell.foreground);
      const int background = Nearest16(cell.background, settings.charset == Charset::kCp437);
      out.foreground = Index(foreground & 7);
      out.bold = foreground >= 8;
      out.background = Index(background & 7);
      out.blink = background >= 8;
      break;
    }
  }
  return out;
}

void ExpectShows(const VtScreen& screen, const Picture& picture, const EncoderSettings& settings,
                 int top, int left, const std::string& what) {
  ASSERT_TRUE(screen.unknown().empty()) << what << ": " << screen.unknown().front();
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const VtCell expected = Expected(picture.cells[row * kColumns + column], settings);
      ASSERT_EQ(screen.at(top + row, left + column), expected)
          << what << " row " << row << " column " << column;
    }
  }
  ASSERT_EQ(screen.cursor_visible(), picture.cursor_shown) << what;
  if (picture.cursor_shown) {
    ASSERT_EQ(screen.cursor_row(), top + picture.cursor_row) << what;
    ASSERT_EQ(screen.cursor_column(), left + picture.cursor_column) << what;
  }
}

// Random pictures from a few characters and colours, so that runs of equal colours and
// scattered changes both occur; then a series of small changes to them.
TEST(TerminalEncoder, ATerminalThatCarriesOutTheBytesShowsEveryPicture) {
  const EncoderSettings kSettings[] = {
      {Charset::kUtf8, ColourDepth::kTrueColour},  {Charset::kUtf8, ColourDepth::kPalette256},
      {Charset::kUtf8, ColourDepth::kSixteen},     {Charset::kUtf8, ColourDepth::kEight},
      {Charset::kCp437, ColourDepth::kTrueColour},
  };
  const uint8_t kCharacters[] = {' ', 'a', 0xDB, 0xC4, 0x01, 0x1B, 0x0D, 0x00, 0xFF, 0x7F, 0x05};
  const Rgb kColours[] = {0x000000, 0x0000AA, 0xFFFF55, 0x555555, 0xFFFFFF, 0x7A7A7A, 0x12C0E4};
  const struct { int rows, columns, top, left; } kSizes[] = {{25, 80, 0, 0}, {31, 100, 3, 10}};
  for (const auto& settings : kSettings) {
    for (const auto& size : kSizes) {
      const std::string what = "charset " + std::to_string(static_cast<int>(settings.charset)) +
                               " depth " + std::to_string(static_cast<int>(settings.depth)) +
                               " size " + std::to_string(size.columns);
      std::mt19937 random(7);
      auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
      auto random_cell = [&] {
        return Cell{kCharacters[pick(std::size(kCharacters))], kColours[pick(7)],
                    kColours[pick(3)]};
      };
      Picture picture = Blank();
      for (Cell& cell : picture.cells) cell = random_cell();
      FrameEncoder encoder(settings);
      encoder.SetOrigin(size.top, size.left);
      VtScreen screen(size.rows, size.columns, settings.charset == Charset::kUtf8);
      screen.Feed("\x1b[?25l");  // as the session leaves it, with the encoder's start
      for (int step = 0; step < 60; ++step) {
        std::string bytes;
        encoder.Update(picture, bytes);
        screen.Feed(bytes);
        ExpectShows(screen, picture, settings, size.top, size.left,
                    what + " step " + std::to_string(step));
        if (pick(4) == 0) {
          // A band scrolls up or down by a few rows, as an article in the viewer does.
          const int first = pick(10);
          const int last = first + 5 + pick(kRows - first - 5);
          const int by = (1 + pick(3)) * (pick(2) ? 1 : -1);
          const Picture before = picture;
          for (int row = first; row <= last; ++row) {
            const int from = row + by;
            for (int column = 0; column < kColumns; ++column) {
              picture.cells[row * kColumns + column] = from >= first && from <= last
                                                           ? before.cells[from * kColumns + column]
                                                           : random_cell();
            }
          }
        }
        const int changes = pick(3) == 0 ? 0 : 1 + pick(pick(2) ? 5 : 200);
        for (int i = 0; i < changes; ++i) picture.cells[pick(kRows * kColumns)] = random_cell();
        if (pick(3) == 0) {
          picture.cursor_shown = pick(4) != 0;
          picture.cursor_row = pick(kRows);
          picture.cursor_column = pick(kColumns);
        }
      }
    }
  }
}

TEST(TerminalEncoder, OnlyWhatChangedIsWritten) {
  FrameEncoder encoder({Charset::kUtf8, ColourDepth::kTrueColour});
  Picture picture = Blank();
  std::string first;
  encoder.Update(picture, first);
  EXPECT_EQ(first.rfind("\x1b[1;1H\x1b[0;38;2;0;0;0;48;2;0;0;0m ", 0), 0u) << first;

  std::string bytes;
  encoder.Update(picture, bytes);
  EXPECT_EQ(bytes, "") << "an unchanged picture writes nothing";

  picture.cells[3 * kColumns + 5].character = 'X';
  encoder.Update(picture, bytes);
  EXPECT_EQ(bytes, "\x1b[4;6HX") << "one character in the colours already set";

  // Two cells a little apart on the row just written: the short gaps are written again rather
  // than moved over.
  bytes.clear();
  picture.cells[3 * kColumns + 7].character = 'Y';
  picture.cells[3 * kColumns + 9].character = 'Z';
  encoder.Update(picture, bytes);
  EXPECT_EQ(bytes, " Y Z");

  bytes.clear();
  picture.cells[10 * kColumns + 0].foreground = 0xFFFF55;
  picture.cells[10 * kColumns + 50].foreground = 0xFFFF55;
  encoder.Update(picture, bytes);
  EXPECT_EQ(bytes, "\x1b[11;1H\x1b[38;2;255;255;85m \x1b[49C ")
      << "a new foreground alone, once for both cells, then a move along the row";

  bytes.clear();
  picture.cursor_shown = true;
  picture.cursor_row = 24;
  picture.cursor_column = 0;
  encoder.Update(picture, bytes);
  EXPECT_EQ(bytes, "\x1b[25;1H\x1b[?25h") << "the cursor alone";

  bytes.clear();
  picture.cells[0].character = '!';
  encoder.Update(picture, bytes);
  EXPECT_EQ(bytes, "\x1b[?25l\x1b[1;1H\x1b[38;2;0;0;0m!\x1b[25;1H\x1b[?25h")
      << "the cursor hides while cells are written and comes back to its place";

  bytes.clear();
  picture.cursor_shown = false;
  encoder.Update(picture, bytes);
  EXPECT_EQ(bytes, "\x1b[?25l");
}

TEST(TerminalEncoder, ForgettingRedrawsEverythingAtTheNewOrigin) {
  FrameEncoder encoder({Charset::kUtf8, ColourDepth::kPalette256});
  Picture picture = Blank();
  picture.cells[0] = {'A', 0xFFFFFF, 0x0000AA};
  std::string bytes;
  encoder.Update(picture, bytes);
  encoder.Forget();
  encoder.SetOrigin(2, 4);
  bytes.clear();
  encoder.Update(picture, bytes);
  VtScreen screen(30, 90);
  screen.Feed("\x1b[?25l" + bytes);
  ExpectShows(screen, picture, {Charset::kUtf8, ColourDepth::kPalette256}, 2, 4, "redrawn");
}

TEST(TerminalEncoder, BoardTerminalsGetTheBytesAndPlainAnsiColours) {
  FrameEncoder encoder({Charset::kCp437, ColourDepth::kTrueColour});
  Picture picture = Blank();
  picture.cells[0] = {0xDB, 0xFFFF55, 0x0000AA};  // yellow on blue
  picture.cells[1] = {0xB0, 0xAAAAAA, 0x5555FF};  // light grey on light blue
  picture.cells[2] = {0x1B, 0xAAAAAA, 0x5555FF};  // ESC as its look-alike
  std::string bytes;
  encoder.Update(picture, bytes);
  const std::string expected = "\x1b[1;1H\x1b[0;1;33;44m\xdb\x1b[0;5;37;44m\xb0<";
  EXPECT_EQ(bytes.substr(0, expected.size()), expected);
}

// Every byte as a cell's character, in door mode: the ones a terminal acts on never reach it
// (the model of a board's terminal records them), each shows as a glyph of its own kind, and
// every other byte goes out as it is.
TEST(TerminalEncoder, DoorModeSendsNoByteATerminalActsOn) {
  const std::set<int> kActedOn = {0x00, 0x05, 0x07, 0x08, 0x09, 0x0A, 0x0B,
                                  0x0C, 0x0D, 0x0E, 0x0F, 0x1B, 0x7F};
  const EncoderSettings settings{Charset::kCp437, ColourDepth::kEight};
  Picture picture = Blank();
  for (int byte = 0; byte < 256; ++byte) {
    picture.cells[byte].character = static_cast<uint8_t>(byte);
  }
  FrameEncoder encoder(settings);
  std::string bytes = "\x1b[?25l";
  encoder.Update(picture, bytes);
  VtScreen screen(kRows, kColumns, false);
  screen.Feed(bytes);
  ExpectShows(screen, picture, settings, 0, 0, "every byte");
  for (int byte = 0; byte < 256; ++byte) {
    const uint8_t sent = DoorByte(static_cast<uint8_t>(byte));
    if (kActedOn.count(byte) != 0) {
      EXPECT_EQ(kActedOn.count(sent), 0u) << "byte " << byte;
      EXPECT_NE(sent, byte) << "byte " << byte;
    } else {
      EXPECT_EQ(sent, byte) << "byte " << byte << " keeps its glyph";
    }
  }
  // The look-alikes keep to the glyph's shape where the code page has one.
  EXPECT_EQ(DoorByte(0x05), 0x06) << "club: spade";
  EXPECT_EQ(DoorByte(0x07), 0xF9) << "bullet: bullet operator";
  EXPECT_EQ(DoorByte(0x00), ' ') << "NUL, which the font shows blank";
}

// Colours that differ on the adapter but not among a board's 16 give no bytes (a fade through
// near shades), and each change of colour names only what changed, unless a bright half goes
// away, which takes a reset.
TEST(TerminalEncoder, DoorColourCodesFollowWhatTheTerminalShows) {
  FrameEncoder encoder({Charset::kCp437, ColourDepth::kEight});
  Picture picture = Blank();
  std::string bytes;
  encoder.Update(picture, bytes);
  for (Cell& cell : picture.cells) cell.background = 0x040404;  // still black
  bytes.clear();
  encoder.Update(picture, bytes);
  EXPECT_EQ(bytes, "");

  const struct {
    Rgb foreground, background;
    const char* code;
  } kSteps[] = {
      {0xAAAAAA, 0x000000, "\x1b[37m"},        {0xFFFFFF, 0x000000, "\x1b[1m"},  // bright on
      {0x55FFFF, 0x000000, "\x1b[36m"},                                          // hue alone
      {0x55FFFF, 0x5555FF, "\x1b[5;44m"},       // bright background on
      {0x00AAAA, 0x5555FF, "\x1b[0;5;36;44m"},  // bright foreground off: a reset
      {0x00AAAA, 0x0000AA, "\x1b[0;36;44m"},    // bright background off: a reset
      {0xAA0000, 0x00AA00, "\x1b[31;42m"},
  };
  for (const auto& step : kSteps) {
    picture.cells[0] = {'x', step.foreground, step.background};
    bytes.clear();
    encoder.Update(picture, bytes);
    EXPECT_EQ(bytes, std::string("\x1b[1;1H") + step.code + "x") << step.code + 1;
  }
}

TEST(TerminalEncoder, AScrolledBandIsMovedByTheTerminal) {
  // Rows 5 to 24 hold distinct text, as an article does under the viewer's header.
  Picture shown = Blank();
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      shown.cells[row * kColumns + column] = {static_cast<uint8_t>('A' + (row + column) % 26),
                                              row % 3 ? 0xFFFFFFu : 0xFFFF55u, 0x0000AA};
    }
  }
  // The band moves up by one (a line feed at the region's bottom) or down by two (reverse
  // index in UTF-8 mode; in door mode, where a board's terminal may not know reverse index,
  // lines inserted at the region's top). The region is rows 6 to 25 of the terminal (the
  // picture starts on its row 2); only the rows that came in are written.
  const struct {
    Charset charset;
    int by;
    const char* moves;
  } kCases[] = {
      {Charset::kUtf8, 1, "\x1b[0m\x1b[7;26r\x1b[26;1H\n\x1b[r"},
      {Charset::kCp437, 1, "\x1b[0m\x1b[7;26r\x1b[26;1H\n\x1b[r"},
      {Charset::kUtf8, -2, "\x1b[0m\x1b[7;26r\x1b[7;1H\x1bM\x1bM\x1b[r"},
      {Charset::kCp437, -2, "\x1b[0m\x1b[7;26r\x1b[7;1H\x1b[2L\x1b[r"},
  };
  for (const auto& c : kCases) {
    const std::string what =
        std::string(c.charset == Charset::kUtf8 ? "UTF-8" : "door") + " by " + std::to_string(c.by);
    Picture next = shown;
    for (int row = 5; row < kRows; ++row) {
      const int from = row + c.by;
      for (int column = 0; column < kColumns; ++column) {
        next.cells[row * kColumns + column] = from >= 5 && from < kRows
                                                  ? shown.cells[from * kColumns + column]
                                                  : Cell{'z', 0xFFFFFF, 0};
      }
    }
    const EncoderSettings settings{c.charset, ColourDepth::kTrueColour};
    FrameEncoder encoder(settings);
    encoder.SetOrigin(1, 0);
    VtScreen screen(27, 80, c.charset == Charset::kUtf8);
    std::string bytes = "\x1b[?25l";
    encoder.Update(shown, bytes);
    screen.Feed(bytes);
    bytes.clear();
    encoder.Update(next, bytes);
    screen.Feed(bytes);
    ExpectShows(screen, next, settings, 1, 0, what);
    EXPECT_EQ(bytes.rfind(c.moves, 0), 0u) << what << ": " << bytes.substr(0, 40);
    EXPECT_LT(bytes.size(), 3u * kColumns) << what;
  }
}

TEST(TerminalEncoder, RowShiftsAreFoundWhereTheyPay) {
  Picture shown = Blank();
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      shown.cells[row * kColumns + column].character = static_cast<uint8_t>('0' + row % 40);
    }
  }
  auto moved = [&](int first, int last, int by) {
    Picture next = shown;
    for (int row = first; row <= last; ++row) {
      std::copy_n(shown.cells.begin() + (row + by) * kColumns, kColumns,
                  next.cells.begin() + row * kColumns);
    }
    return next;
  };
  const struct {
    const char* name;
    Picture next;
    std::optional<RowShift> shift;
  } cases[] = {
      {"nothing moved", shown, std::nullopt},
      {"up by one under a header", moved(5, 23, 1), RowShift{5, 23, 1}},
      {"down by three", moved(8, 24, -3), RowShift{8, 24, -3}},
      {"too few rows to pay", moved(20, 21, 1), std::nullopt},
      {"more than three rows away", moved(5, 19, 5), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindRowShift(shown, c.next), c.shift) << c.name;
  }
  EXPECT_EQ((RowShift{5, 23, 1}).region_top(), 5);
  EXPECT_EQ((RowShift{5, 23, 1}).region_bottom(), 24);
  EXPECT_EQ((RowShift{8, 24, -3}).region_top(), 5);
}

}  // namespace
}  // namespace emag::host::terminal
