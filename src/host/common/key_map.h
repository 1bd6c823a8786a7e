// PC key words for physical keys, shared by every host that reads a real keyboard.
//
// A physical key is named by its USB HID usage (keyboard page 07h): the numbering that SDL's
// scan codes follow and that the UI Events `code` names ("KeyA", "ArrowUp", "Numpad8") stand
// for, so one table serves the window and the page.
//
// A key word is the scan code in the high byte and the character code in the low byte. The
// program compares words whole, so which word a key becomes decides whether the key works: by
// default every cursor key, the navigation block and the numeric keypad give the keypad's words
// with Num Lock off (4800h for Up) and both Enter keys 1C0Dh, as on an 84-key keyboard. With the
// enhanced keyboard a key gives what a 101-key keyboard gave: E0h in the low byte for the
// separate cursor block, E0h in the high byte for the keypad's Enter and slash, and digits from
// the keypad while Num Lock is on.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace emag::host {

enum class KeyboardKind {
  kDefault,   // every cursor key as the numeric keypad's
  kEnhanced,  // the 101-key keyboard's own words
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
};

// USB HID usages of the keys the hosts name themselves.
namespace usage {
inline constexpr uint16_t kA = 0x04;
inline constexpr uint16_t kQ = 0x14;
inline constexpr uint16_t kEnter = 0x28;
inline constexpr uint16_t kEscape = 0x29;
inline constexpr uint16_t kF1 = 0x3A;
inline constexpr uint16_t kF2 = 0x3B;
inline constexpr uint16_t kF5 = 0x3E;
inline constexpr uint16_t kF11 = 0x44;
inline constexpr uint16_t kF12 = 0x45;
inline constexpr uint16_t kScrollLock = 0x47;
inline constexpr uint16_t kPause = 0x48;
inline constexpr uint16_t kPageUp = 0x4B;
inline constexpr uint16_t kPageDown = 0x4E;
inline constexpr uint16_t kRight = 0x4F;
inline constexpr uint16_t kLeft = 0x50;
inline constexpr uint16_t kDown = 0x51;
inline constexpr uint16_t kUp = 0x52;
inline constexpr uint16_t kKeypadEnter = 0x58;
}  // namespace usage

// The word the BIOS enhanced keyboard read gives for a key press; none for keys the BIOS has no
// word for (Shift, Caps Lock, Alt with a keypad digit, ...).
std::optional<uint16_t> PcKeyWord(uint16_t key_usage, const KeyModifiers& modifiers,
                                  KeyboardKind keyboard);

// Ctrl+Pause is Break on a 101-key keyboard, Ctrl+Scroll Lock on an 84-key one.
bool IsCtrlBreak(uint16_t key_usage, const KeyModifiers& modifiers);

// The usage of a UI Events `code` name ("KeyA", "Digit1", "ArrowUp", "NumpadEnter", ...); none
// for names of keys no PC keyboard had.
std::optional<uint16_t> UsageForCodeName(std::string_view code);

}  // namespace emag::host
