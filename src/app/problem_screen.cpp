/*
 * Paints the title, message and hint once, then loops: redraw the list, report the highlight to
 * the observer, wait for a key, move the highlight. The loop's state is two locals, the
 * highlighted index and the first index in view, both counted from 0. Mouse clicks do not reach
 * this loop; ProblemClickKeys works out from the reported state which key presses lead to the
 * clicked row, so it has to agree with DrawList on rows and margins, and with the loop on how far
 * an arrow key moves.
 */
#include "src/app/problem_screen.h"

#include <algorithm>

#include "src/art/text.h"
#include "src/host/common/key_map.h"
#include "src/pc/bios_calls.h"
#include "src/pc/memory.h"
#include "src/pc/run_time.h"

namespace emag::app {
namespace {

constexpr int kColumns = 80;
constexpr uint8_t kTitleAttribute = 0x1F;   // white on blue
constexpr uint8_t kTextAttribute = 0x07;    // light grey on black
constexpr uint8_t kChoiceAttribute = 0x70;  // the drop-down's items: black on light grey
constexpr uint8_t kChosenAttribute = 0x7F;  // its highlighted item: white on light grey
constexpr int kMessageTop = 2;
constexpr int kMessageRows = 5;

// Key words' scan codes, as the BIOS gives them (keypad and cursor block alike).
constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kScanPgUp = 0x49;
constexpr uint8_t kScanPgDn = 0x51;
constexpr uint8_t kScanHome = 0x47;
constexpr uint8_t kScanEnd = 0x4F;

// `text` (code page 437) from `column` of `row`, in `attribute`, cut at the row's end; the rest
// of the row to `end_column` blank.
void WriteRow(pc::Memory& memory, int row, int column, std::string_view text, uint8_t attribute,
              int end_column = kColumns) {
  // A screen cell is a 16-bit word, the character in the low byte and the attribute in the high
  // one. Row 9, column 2 is cell 722, so offset 1444; an 'A' in attribute 0x70 goes there as
  // 0x7041.
  for (int x = column; x < end_column; ++x) {
    const size_t i = static_cast<size_t>(x - column);
    const auto c = static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
    memory.Write16(pc::kTextSegment, static_cast<uint16_t>((row * kColumns + x) * 2),
                   static_cast<uint16_t>(c | attribute << 8));
  }
}

// `text` broken into rows of at most `width` characters, at blanks where it can.
std::vector<std::string> Wrapped(const std::string& text, size_t width) {
  std::vector<std::string> rows;
  size_t at = 0;
  while (at < text.size()) {
    // A blank at `end` itself counts, so a word that just fills the row stays whole: at width 5,
    // "hello world" gives "hello" and "world". A word longer than the row is cut at the width.
    // `width` must be at least 1, or `at` could stop advancing.
    size_t end = std::min(text.size(), at + width);
    if (end < text.size()) {
      const size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > at) end = blank;
    }
    rows.push_back(text.substr(at, end - at));
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return rows;
}

void DrawList(pc::Memory& memory, const std::vector<std::string>& choices, int chosen, int top) {
  for (int row = 0; row < kChoiceRows; ++row) {
    const int index = top + row;
    if (index >= static_cast<int>(choices.size())) {
      WriteRow(memory, kChoiceTop + row, 0, "", kTextAttribute);
      continue;
    }
    const uint8_t attribute = index == chosen ? kChosenAttribute : kChoiceAttribute;
    WriteRow(memory, kChoiceTop + row, 0, "", kTextAttribute, 2);
    // The chosen one is marked too, for a screen that shows no colour.
    const char* mark = index == chosen ? "\x10" : " ";
    // The bar covers columns 2 to 77: one cell for the mark, then up to 75 characters of the
    // choice.
    WriteRow(memory, kChoiceTop + row, 2, mark + choices[static_cast<size_t>(index)], attribute,
             kColumns - 2);
    WriteRow(memory, kChoiceTop + row, kColumns - 2, "", kTextAttribute);
  }
}

}  // namespace

void RunProblemScreen(pc::Machine& machine, const Problem& problem,
                      driver::ShownObserver& observer) {
  pc::Memory& memory = machine.memory();
  pc::bios::SetVideoMode(machine, 0x03);
  pc::bios::SetCursorShape(machine, 0x2000);  // no cursor
  for (int row = 0; row < 25; ++row) WriteRow(memory, row, 0, "", kTextAttribute);
  WriteRow(memory, 0, 0, dat::ToCp437(" emag - " + problem.title), kTitleAttribute);
  // Converted before wrapping, so that one byte is one screen cell and the width counts cells; 76
  // leaves two columns free on each side.
  const std::vector<std::string> lines = Wrapped(dat::ToCp437(problem.message), kColumns - 4);
  // The message has rows 2 to 6; further lines are dropped, or they would run into the hint on row
  // 7.
  for (size_t i = 0; i < lines.size() && i < kMessageRows; ++i) {
    WriteRow(memory, kMessageTop + static_cast<int>(i), 2, lines[i], kTextAttribute);
  }
  std::vector<std::string> choices;
  // The last choice kept ends the program with code 250, which still fits the single byte of a DOS
  // exit code.
  for (size_t i = 0; i < problem.choices.size() && i < kMaxChoices; ++i) {
    choices.push_back(dat::ToCp437(problem.choices[i]));
  }
  const int count = static_cast<int>(choices.size());
  WriteRow(memory, kChoiceTop - 2, 2,
           count > 0 ? "Choose an issue: Up and Down, then Enter, or click it. Esc leaves."
                     : "Esc leaves; drop a folder or an archive on this window to open it.",
           kTextAttribute);
  int chosen = 0;
  int top = 0;
  for (;;) {
    if (count > 0) {
      // Scrolls only as far as it must to keep the highlight in view. With `top` 0, moving to
      // index 14 raises the lower bound to 1, so the list shows 1 to 14; going back to index 0
      // pulls `top` down to 0.
      top = std::clamp(top, std::max(0, chosen - kChoiceRows + 1), chosen);
      DrawList(memory, choices, chosen, top);
      driver::Shown shown;
      shown.screen = driver::Screen::kMenus;
      shown.menu = 1;
      // Counted from 1 while `top_row` counts from 0; ProblemClickKeys allows for the difference.
      shown.item = chosen + 1;
      shown.item_count = count;
      shown.item_title = problem.choices[static_cast<size_t>(chosen)];
      shown.top_row = top;
      observer.Showing(shown);
    }
    // The high byte is the scan code and the low byte the character, which is ignored here.
    const auto scan = static_cast<uint8_t>(pc::bios::ReadKey(machine) >> 8);
    if (scan == kScanEsc) machine.run_time().Halt(0);
    // Without choices there is nothing to move to, and the clamps below would set `chosen` to -1.
    if (count == 0) continue;
    // One more than the index, so that the first choice differs from the 0 of Esc.
    if (scan == kScanEnter) machine.run_time().Halt(chosen + 1);
    if (scan == kScanUp) chosen = std::max(0, chosen - 1);
    if (scan == kScanDown) chosen = std::min(count - 1, chosen + 1);
    if (scan == kScanPgUp) chosen = std::max(0, chosen - kChoiceRows);
    if (scan == kScanPgDn) chosen = std::min(count - 1, chosen + kChoiceRows);
    if (scan == kScanHome) chosen = 0;
    if (scan == kScanEnd) chosen = count - 1;
  }
}

std::vector<uint16_t> ProblemClickKeys(const driver::Shown& shown, host::TextCell cell) {
  const int index = shown.top_row + cell.row - kChoiceTop;
  // The two columns at each edge lie outside the bar that DrawList paints, so a click there gives
  // no keys, like one below the last choice.
  if (cell.row < kChoiceTop || cell.row >= kChoiceTop + kChoiceRows || index >= shown.item_count ||
      cell.column < 2 || cell.column >= kColumns - 2) {
    return {};
  }
  // With `top_row` 3 and item 4 highlighted, a click on row 11 is index 5, so steps is 2: Down,
  // Down, Enter. A click on the highlighted row gives 0 steps and Enter alone.
  const int steps = index + 1 - shown.item;
  std::vector<uint16_t> keys(static_cast<size_t>(std::abs(steps)),
                             steps > 0 ? host::usage::kDown : host::usage::kUp);
  keys.push_back(host::usage::kEnter);
  return keys;
}

}  // namespace emag::app
