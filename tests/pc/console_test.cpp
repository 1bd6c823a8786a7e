// Console text output: the start-up mode check and attribute, writing at the cursor, line
// breaks, wrapping and scrolling, and the break handler.
#include "src/pc/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/pc/machine.h"

namespace emag::pc {
namespace {

// A screen as a DOS prompt leaves it: every row filled with one letter (row 1 'A', row 2 'B'
// and so on) in attribute 1Fh, and the cursor at `column`, `row` (from 1).
MachineConfig Prompt(int column, int row, uint8_t attribute_under_cursor = 0x1F) {
  MachineConfig config;
  std::vector<uint8_t> cells(4000);
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = static_cast<uint8_t>('A' + i / 160);
    cells[i + 1] = 0x1F;
  }
  cells[static_cast<size_t>((row - 1) * 160 + (column - 1) * 2 + 1)] = attribute_under_cursor;
  config.screen = cells;
  config.cursor_column = column;
  config.cursor_row = row;
  return config;
}

std::string RowText(const Machine& m, int row) {
  std::string text;
  for (int column = 0; column < 80; ++column) {
    text += static_cast<char>(m.memory().text()[static_cast<size_t>((row - 1) * 160 + column * 2)]);
  }
  return text;
}

uint8_t AttributeAt(const Machine& m, int column, int row) {
  return m.memory().text()[static_cast<size_t>((row - 1) * 160 + (column - 1) * 2 + 1)];
}

// The cursor as the BIOS holds it, from 1, and the CRT controller's cursor location agreeing.
std::pair<int, int> Cursor(const Machine& m) {
  const uint16_t bda = m.memory().Read16(kBiosDataSegment, bda::kCursorPositions);
  const int column = (bda & 0xFF) + 1;
  const int row = (bda >> 8) + 1;
  const auto& crtc = m.vga().crtc_registers();
  EXPECT_EQ((crtc[crtc::kCursorLocationHigh] << 8) | crtc[crtc::kCursorLocationLow],
            (row - 1) * 80 + column - 1);
  return {column, row};
}

std::string Repeat(char c, size_t n) {
  return std::string(n, c);
}

TEST(ConsoleInit, TakesTheAttributeUnderTheCursorWithoutBlink) {
  const struct {
    uint8_t under_cursor;
    uint8_t text_attribute;
  } cases[] = {{0x07, 0x07}, {0x1E, 0x1E}, {0x9E, 0x1E}, {0xFF, 0x7F}, {0x80, 0x00}};
  for (const auto& c : cases) {
    Machine m(Prompt(12, 7, c.under_cursor));
    m.console().Init();
    EXPECT_EQ(m.console().text_attribute(), c.text_attribute) << int{c.under_cursor};
    EXPECT_EQ(RowText(m, 7), Repeat('G', 80));  // a text mode keeps the screen
  }
}

TEST(ConsoleInit, SetsMode3OnlyOutsideTheTextModes) {
  const struct {
    uint8_t mode;
    bool sets_mode3;
  } cases[] = {{0x00, false}, {0x01, false}, {0x02, false}, {0x03, false}, {0x07, false},
               {0x04, true},  {0x06, true},  {0x0D, true},  {0x12, true},  {0x13, true}};
  for (const auto& c : cases) {
    Machine m(Prompt(1, 1));
    m.memory().Write8(kBiosDataSegment, bda::kVideoMode, c.mode);
    m.console().Init();
    SCOPED_TRACE(int{c.mode});
    EXPECT_EQ(m.memory().Read8(kBiosDataSegment, bda::kVideoMode), c.sets_mode3 ? 0x03 : c.mode);
    // After the mode set the screen is blank and the cell under the cursor is 0720h.
    EXPECT_EQ(RowText(m, 1), Repeat(c.sets_mode3 ? ' ' : 'A', 80));
    EXPECT_EQ(m.console().text_attribute(), c.sets_mode3 ? 0x07 : 0x1F);
  }
}

TEST(ConsoleInit, BreakEndsTheProgramWith255AtItsNextCall) {
  Machine m;
  bool reached = false;
  const int code = m.Run([&](Machine& machine) {
    machine.console().Init();
    machine.CtrlBreak();
    machine.In8(port::kInputStatus1);
    reached = true;
  });
  EXPECT_EQ(code, 255);
  EXPECT_FALSE(reached);
  EXPECT_EQ(m.vector(0x1B), nullptr);  // put back at termination
}

TEST(ConsoleWrite, ControlCharactersAndTheCursor) {
  const struct {
    const char* text;
    const char* row3;
    const char* row4;
    std::pair<int, int> cursor;
  } cases[] = {
      {"Hello", "CCCCHelloC", "DDDDDDDDDD", {10, 3}},
      {"ab\r\ncd", "CCCCabCCCC", "cdDDDDDDDD", {3, 4}},
      {"ab\ncd", "CCCCabCCCC", "DDDDDDcdDD", {9, 4}},  // a line feed keeps the column
      {"ab\rX", "XCCCabCCCC", "DDDDDDDDDD", {2, 3}},
      {"a\ab\a", "CCCCabCCCC", "DDDDDDDDDD", {7, 3}},  // the bell writes nothing
      {"ab\bc", "CCCCacCCCC", "DDDDDDDDDD", {7, 3}},
      {"\b\b\b\b\b\bx", "xCCCCCCCCC", "DDDDDDDDDD", {2, 3}},  // not past column 1
      {"", "CCCCCCCCCC", "DDDDDDDDDD", {5, 3}},
  };
  for (const auto& c : cases) {
    Machine m(Prompt(5, 3, 0x4E));
    m.console().Init();
    m.console().Write(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RowText(m, 3).substr(0, 10), c.row3);
    EXPECT_EQ(RowText(m, 4).substr(0, 10), c.row4);
    EXPECT_EQ(Cursor(m), c.cursor);
  }
}

TEST(ConsoleWrite, UsesTheTextAttributeAndContinuesFromTheBiosCursor) {
  Machine m(Prompt(1, 1, 0x9A));
  m.console().Init();
  m.console().Write("- Loading DAT files :");
  m.console().WriteLn(" Done!");
  EXPECT_EQ(RowText(m, 1).substr(0, 28), "- Loading DAT files : Done!A");
  EXPECT_EQ(AttributeAt(m, 1, 1), 0x1A);
  EXPECT_EQ(AttributeAt(m, 27, 1), 0x1A);
  EXPECT_EQ(AttributeAt(m, 28, 1), 0x1F);
  EXPECT_EQ(Cursor(m), std::make_pair(1, 2));

  // Someone else moves the cursor through the BIOS: the next write starts there.
  Regs r;
  r.ax = 0x0200;
  r.dx = 0x1500;  // row 22, column 1
  m.Int(0x10, r);
  m.console().WriteLn("credits");
  EXPECT_EQ(RowText(m, 22).substr(0, 8), "creditsV");
  EXPECT_EQ(Cursor(m), std::make_pair(1, 23));
}

TEST(ConsoleWrite, WrapsAtColumn80) {
  Machine m(Prompt(78, 3));
  m.console().Init();
  m.console().Write("xyz");
  EXPECT_EQ(RowText(m, 3).substr(76), "Cxyz");
  EXPECT_EQ(RowText(m, 4), Repeat('D', 80));
  EXPECT_EQ(Cursor(m), std::make_pair(1, 4));
  m.console().Write("!");
  EXPECT_EQ(RowText(m, 4).substr(0, 2), "!D");
  EXPECT_EQ(Cursor(m), std::make_pair(2, 4));
}

TEST(ConsoleWrite, ScrollsAtTheBottom) {
  // A line break on row 25, and a character in the very last cell.
  const struct {
    int column;
    const char* text;
    std::pair<int, int> cursor;
  } cases[] = {{1, "last\r\n", {1, 25}}, {77, "last", {1, 25}}};
  for (const auto& c : cases) {
    Machine m(Prompt(c.column, 25, 0x2E));
    m.memory().Write16(kTextSegment, 4000, 0x4142);  // page 1 is no part of the screen
    m.console().Init();
    m.console().Write(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RowText(m, 1), Repeat('B', 80));
    EXPECT_EQ(RowText(m, 23), Repeat('X', 80));
    EXPECT_EQ(RowText(m, 24).substr(c.column - 1, 4), "last");
    EXPECT_EQ(AttributeAt(m, c.column, 24), 0x2E);
    EXPECT_EQ(RowText(m, 25), Repeat(' ', 80));
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(AttributeAt(m, column, 25), 0x2E);
    EXPECT_EQ(m.memory().Read16(kTextSegment, 4000), 0x4142);
    EXPECT_EQ(Cursor(m), c.cursor);
  }
}

TEST(ConsoleWrite, ALongTextScrollsOnceForEveryRowItFills) {
  Machine m(Prompt(1, 24));
  m.console().Init();
  m.console().Write(Repeat('1', 80) + Repeat('2', 80) + Repeat('3', 80) + "4");
  EXPECT_EQ(RowText(m, 21), Repeat('W', 80));
  EXPECT_EQ(RowText(m, 22), Repeat('1', 80));
  EXPECT_EQ(RowText(m, 23), Repeat('2', 80));
  EXPECT_EQ(RowText(m, 24), Repeat('3', 80));
  EXPECT_EQ(RowText(m, 25), "4" + Repeat(' ', 79));
  EXPECT_EQ(Cursor(m), std::make_pair(2, 25));
}

}  // namespace
}  // namespace emag::pc
