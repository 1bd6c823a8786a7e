// The screen writer's cells and cursor, the Ctrl-Break hook and the module's start-up.
#include "src/screen/console_objects.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

#include "src/pc/machine.h"
#include "tests/screen/cells.h"

namespace emag::screen {
namespace {

using testing::Attr;
using testing::Char;
using testing::Text;

using Cells = std::vector<std::pair<char, uint8_t>>;

class ScreenWriterTest : public ::testing::Test {
 protected:
  ScreenWriterTest() : writer_(machine_, 1, 1, 80, 25) {
    // A sentinel everywhere, so that every written cell and every cell left alone shows.
    machine_.memory().FillText(0, 0xEE, 32 * 1024);
  }
  pc::Memory& memory() { return machine_.memory(); }
  // The cells from (1, 1) up to the first untouched one.
  Cells WrittenCells() {
    Cells cells;
    for (int column = 1; column <= 80 && Char(memory(), column, 1) != 0xEE; ++column) {
      cells.emplace_back(static_cast<char>(Char(memory(), column, 1)), Attr(memory(), column, 1));
    }
    return cells;
  }

  pc::Machine machine_;
  ScreenWriter writer_;
};

TEST_F(ScreenWriterTest, WritePipeAppliesAndDropsCodes) {
  struct Case {
    std::string s;
    Cells cells;
  };
  const std::vector<Case> cases = {
      {"|0Fi|07nt", {{'i', 0x0F}, {'n', 0x07}, {'t', 0x07}}},
      {"|0Fa|07bo|07", {{'a', 0x0F}, {'b', 0x07}, {'o', 0x07}}},  // a final code shows nothing
      {"AB||CD", {{'A', 0x07}, {'B', 0x07}, {'C', 0x07}, {'D', 0x07}}},
      {"|0fX", {{'X', 0x07}}},               // lowercase is no pipe digit
      {"|G0X", {{'0', 0x07}, {'X', 0x07}}},  // "|G" dropped, the 0 is text
      {"|4EX|", {{'X', 0x4E}}},              // a bar at the end
      {"AB|0", {{'A', 0x07}, {'B', 0x07}}},  // a code cut short
      {"|F8\xDC|78\xDB", {{'\xDC', 0xF8}, {'\xDB', 0x78}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    memory().FillText(0, 0xEE, 160);
    writer_.WritePipe(1, 1, c.s);
    EXPECT_EQ(WrittenCells(), c.cells);
  }
}

TEST_F(ScreenWriterTest, EveryWritePipeStartsAtLightGrey) {
  writer_.WritePipe(1, 1, "|1Ea");
  writer_.WritePipe(2, 1, "b");
  EXPECT_EQ(WrittenCells(), (Cells{{'a', 0x1E}, {'b', 0x07}}));
}

TEST_F(ScreenWriterTest, TextRunsOnIntoTheNextRow) {
  writer_.WritePipe(61, 3, "abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_EQ(Text(memory(), 61, 3, 20), "abcdefghijklmnopqrst");
  EXPECT_EQ(Text(memory(), 1, 4, 10), "uvwxyz0123");
  EXPECT_EQ(Char(memory(), 11, 4), 0xEE);
}

TEST_F(ScreenWriterTest, WriteAttrWritesBarsAndWriteStrippedDropsCodes) {
  writer_.WriteAttr(1, 1, 0x1E, "|0F");
  EXPECT_EQ(WrittenCells(), (Cells{{'|', 0x1E}, {'0', 0x1E}, {'F', 0x1E}}));
  memory().FillText(0, 0xEE, 160);
  writer_.WriteStripped(1, 1, 0x1E, "|0Fa|70b|x");
  EXPECT_EQ(WrittenCells(), (Cells{{'a', 0x1E}, {'b', 0x1E}}));
}

TEST_F(ScreenWriterTest, PutCellTakesAttributeBeforeCharacter) {
  writer_.PutCell(80, 25, 0x4F, 'Z');
  EXPECT_EQ(Char(memory(), 80, 25), 'Z');
  EXPECT_EQ(Attr(memory(), 80, 25), 0x4F);
}

TEST_F(ScreenWriterTest, FillWindowCoversItsWindowOnly) {
  writer_.FillWindow(0x07, ' ');
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(Char(memory(), column, row), ' ');
      ASSERT_EQ(Attr(memory(), column, row), 0x07);
    }
  }
  EXPECT_EQ(memory().text()[4000], 0xEE);

  ScreenWriter box(machine_, 3, 2, 4, 3);
  box.FillWindow(0x1F, '#');
  EXPECT_EQ(Text(memory(), 2, 2, 4), " ## ");
  EXPECT_EQ(Text(memory(), 2, 3, 4), " ## ");
  EXPECT_EQ(Text(memory(), 2, 4, 4), "    ");

  memory().FillText(0, 0xEE, 4000);
  ScreenWriter inverted_rows(machine_, 1, 5, 80, 4);
  ScreenWriter inverted_columns(machine_, 9, 1, 8, 25);
  inverted_rows.FillWindow(0x07, 'x');
  inverted_columns.FillWindow(0x07, 'x');
  for (size_t i = 0; i < 4000; ++i) ASSERT_EQ(memory().text()[i], 0xEE);
}

TEST_F(ScreenWriterTest, CursorGoesThroughTheBios) {
  writer_.GotoXY(1, 22);
  // 0040:0050 holds page 0's cursor: column in the low byte, row in the high byte.
  EXPECT_EQ(memory().Read16(pc::kBiosDataSegment, pc::bda::kCursorPositions), 21 << 8);
  EXPECT_EQ(writer_.WhereX(), 1);
  EXPECT_EQ(writer_.WhereY(), 22);
  writer_.GotoXY(80, 25);
  EXPECT_EQ(writer_.WhereX(), 80);
  EXPECT_EQ(writer_.WhereY(), 25);
}

TEST(BreakHandler, ClearsTheBreakFlagAndBitsOutsideOneToThree) {
  pc::Machine machine;
  for (const auto& [before, after] :
       {std::pair<uint8_t, uint8_t>{0x80, 0x00}, {0xFF, 0x0E}, {0x8A, 0x0A}, {0x71, 0x00}}) {
    machine.memory().Write8(pc::kBiosDataSegment, pc::bda::kBreakFlag, before);
    BreakHandler(machine);
    EXPECT_EQ(machine.memory().Read8(pc::kBiosDataSegment, pc::bda::kBreakFlag), after);
  }
}

TEST(ScreenModule, InstallsTheBreakHookOnce) {
  pc::Machine machine;
  const uint8_t kind = 0;
  const int code = machine.Run([&](pc::Machine& m) {
    ScreenModule module(m, kind);
    EXPECT_EQ(m.vector(0x1B), &BreakHandler);
    // Ctrl-Break now only clears the flag: the program goes on.
    m.CtrlBreak();
    EXPECT_EQ(m.memory().Read8(pc::kBiosDataSegment, pc::bda::kBreakFlag) & 0x80, 0);
    // Installed once: a second call does not point the vector back.
    m.set_vector(0x1B, nullptr);
    module.InstallBreakHook();
    EXPECT_EQ(m.vector(0x1B), nullptr);
    // The writer covers the whole screen.
    EXPECT_EQ(module.screen_writer().X2, 80);
    EXPECT_EQ(module.screen_writer().Y2, 25);
  });
  EXPECT_EQ(code, 0);
}

TEST(ScreenModule, HeapExhaustionEndsTheProgram) {
  pc::MachineConfig config;
  config.heap_bytes = 8;
  pc::Machine machine(config);
  std::ostringstream out;
  machine.set_standard_output(out);
  const uint8_t kind = 0;
  EXPECT_EQ(machine.Run([&](pc::Machine& m) { ScreenModule module(m, kind); }), 203);
  EXPECT_NE(out.str().find("203"), std::string::npos);
}

}  // namespace
}  // namespace emag::screen
