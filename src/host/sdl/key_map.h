// Host keys to the key words of the BIOS keyboard read (int 16h, AH=10h).
//
// A key word is the scan code in the high byte and the character code in the low byte. The
// program compares words whole, so which word a host key becomes decides whether the key works:
// by default every cursor key, the navigation block and the numeric keypad give the keypad's
// words with Num Lock off (4800h for Up) and both Enter keys 1C0Dh, as on an 84-key keyboard.
// With the enhanced keyboard a key gives what a 101-key keyboard gave: E0h in the low byte for
// the separate cursor block, E0h in the high byte for the keypad's Enter and slash, and digits
// from the keypad while Num Lock is on.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

namespace emag::host::sdl {

enum class KeyboardKind {
  kDefault,   // every cursor key as the numeric keypad's
  kEnhanced,  // the 101-key keyboard's own words
};

// What a key press means. Alt+Enter, Ctrl+F5 and Ctrl+Q are the host's and never reach the
// program.
struct KeyAction {
  enum class Kind { kNone, kPcKey, kCtrlBreak, kToggleFullscreen, kScreenshot, kQuit };
  Kind kind = Kind::kNone;
  uint16_t word = 0;  // for kPcKey
  friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

// `modifiers` is SDL's KMOD_* set (Shift, Ctrl, Alt, Caps Lock, Num Lock).
KeyAction MapKey(SDL_Scancode scancode, uint16_t modifiers, KeyboardKind keyboard);

}  // namespace emag::host::sdl
