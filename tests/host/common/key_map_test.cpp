/*
 * Checks that key names from a page become the right BIOS key words for both the default and the
 * enhanced keyboard. A name goes through UsageForCodeName, and its usage through PcKeyWord
 * together with the modifiers; WordFor folds a miss at either step into 0, so one table covers
 * keys with and without a word. Ctrl-Break is tested apart, through IsCtrlBreak.
 */
#include "src/host/common/key_map.h"

#include <gtest/gtest.h>

#include <string_view>

namespace emag::host {
namespace {

// Shift, Ctrl and Alt must be spelled out while the locks default to off, so Num Lock alone is
// Mods(false, false, false, false, true).
KeyModifiers Mods(bool shift, bool ctrl, bool alt, bool caps = false, bool num = false) {
  KeyModifiers m;
  m.shift = shift;
  m.ctrl = ctrl;
  m.alt = alt;
  m.caps_lock = caps;
  m.num_lock = num;
  return m;
}

// A word holds the scan code in its high byte and the character in its low byte: 0x1E61 is scan
// code 0x1E with 'a'. Keys without a character have 0 there, or 0xE0 for the cursor block on the
// enhanced keyboard.
struct CodeCase {
  std::string_view code;  // a UI Events `code` name, as the page receives it
  KeyModifiers modifiers;
  uint16_t default_word;   // 0: no key for the program
  uint16_t enhanced_word;  // 0: no key for the program
};

// The page's keys through the table the window shares: the cursor block is where the two
// keyboards differ.
const CodeCase kCodeCases[] = {
    {"ArrowUp", {}, 0x4800, 0x48E0},
    {"ArrowDown", {}, 0x5000, 0x50E0},
    {"ArrowLeft", {}, 0x4B00, 0x4BE0},
    {"ArrowRight", {}, 0x4D00, 0x4DE0},
    {"PageUp", {}, 0x4900, 0x49E0},
    {"PageDown", {}, 0x5100, 0x51E0},
    {"Home", {}, 0x4700, 0x47E0},
    {"End", {}, 0x4F00, 0x4FE0},
    {"Insert", {}, 0x5200, 0x52E0},
    {"Delete", {}, 0x5300, 0x53E0},
    {"Enter", {}, 0x1C0D, 0x1C0D},
    {"NumpadEnter", {}, 0x1C0D, 0xE00D},
    {"Escape", {}, 0x011B, 0x011B},
    {"Space", {}, 0x3920, 0x3920},
    {"F1", {}, 0x3B00, 0x3B00},
    {"F2", {}, 0x3C00, 0x3C00},
    {"F10", {}, 0x4400, 0x4400},
    {"F12", {}, 0x8600, 0x8600},
    {"F2", Mods(true, false, false), 0x5500, 0x5500},
    {"Numpad8", {}, 0x4800, 0x4800},
    {"Numpad8", Mods(false, false, false, false, true), 0x4800, 0x4838},
    {"Numpad0", Mods(false, false, false, false, true), 0x5200, 0x5230},
    {"NumpadDecimal", Mods(false, false, false, false, true), 0x5300, 0x532E},
    {"Numpad5", {}, 0x4C00, 0x4C00},
    {"NumpadDivide", {}, 0x352F, 0xE02F},
    {"NumpadAdd", {}, 0x4E2B, 0x4E2B},
    {"ArrowLeft", Mods(false, true, false), 0x7300, 0x73E0},
    {"ArrowUp", Mods(false, false, true), 0, 0x9800},
    {"KeyA", {}, 0x1E61, 0x1E61},
    {"KeyA", Mods(true, false, false), 0x1E41, 0x1E41},
    {"KeyA", Mods(false, false, false, true), 0x1E41, 0x1E41},
    {"KeyZ", {}, 0x2C7A, 0x2C7A},
    {"KeyC", Mods(false, true, false), 0x2E03, 0x2E03},
    {"Digit1", {}, 0x0231, 0x0231},
    {"Digit0", Mods(true, false, false), 0x0B29, 0x0B29},
    {"Digit9", Mods(false, false, true), 0x8000, 0x8000},
    {"Minus", {}, 0x0C2D, 0x0C2D},
    {"Backquote", Mods(true, false, false), 0x297E, 0x297E},
    {"Slash", {}, 0x352F, 0x352F},
    {"Backspace", {}, 0x0E08, 0x0E08},
    {"Tab", Mods(true, false, false), 0x0F00, 0x0F00},
    // Keys the BIOS has no word for, and names of keys no PC keyboard had.
    {"ShiftLeft", Mods(true, false, false), 0, 0},
    {"CapsLock", {}, 0, 0},
    {"Pause", {}, 0, 0},
    {"MetaLeft", {}, 0, 0},
    {"F13", {}, 0, 0},
    {"F0", {}, 0, 0},
    {"Digit10", {}, 0, 0},
    {"Digit01", {}, 0, 0},
    {"Numpad", {}, 0, 0},
    {"KeyAA", {}, 0, 0},
    {"Keya", {}, 0, 0},
    {"", {}, 0, 0},
};

uint16_t WordFor(std::string_view code, const KeyModifiers& modifiers, KeyboardKind keyboard) {
  const auto key_usage = UsageForCodeName(code);
  // A name without a usage ends as 0 here and a usage without a word ends as 0 below, so the table
  // does not show which step gave up. Pause must get past this line, since the Ctrl-Break test
  // needs its usage.
  if (!key_usage) return 0;
  return PcKeyWord(*key_usage, modifiers, keyboard).value_or(0);
}

TEST(KeyMap, CodeNamesGiveTheBiosWordsOfBothKeyboards) {
  for (const CodeCase& c : kCodeCases) {
    SCOPED_TRACE(std::string(c.code));
    EXPECT_EQ(WordFor(c.code, c.modifiers, KeyboardKind::kDefault), c.default_word);
    EXPECT_EQ(WordFor(c.code, c.modifiers, KeyboardKind::kEnhanced), c.enhanced_word);
  }
}

TEST(KeyMap, CtrlBreakIsCtrlWithPauseOrScrollLock) {
  const KeyModifiers ctrl = Mods(false, true, false);
  EXPECT_TRUE(IsCtrlBreak(*UsageForCodeName("Pause"), ctrl));
  EXPECT_TRUE(IsCtrlBreak(*UsageForCodeName("ScrollLock"), ctrl));
  // Pause needs Ctrl to count, and Ctrl with another key is not enough: Ctrl+C has its own word in
  // the table, 0x2E03.
  EXPECT_FALSE(IsCtrlBreak(*UsageForCodeName("Pause"), {}));
  EXPECT_FALSE(IsCtrlBreak(*UsageForCodeName("KeyC"), ctrl));
}

}  // namespace
}  // namespace emag::host
