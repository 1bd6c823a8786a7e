// Host keys to the key words of the BIOS keyboard read (int 16h, AH=10h): the window's own keys
// first, then the table every host shares (src/host/common/key_map.h), which SDL's scan codes
// index directly, as they are the keys' USB HID usages.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

#include "src/host/common/key_map.h"

namespace emag::host::sdl {

using host::KeyboardKind;

// What a key press means. Alt+Enter, Ctrl+F5, Ctrl+F6 and Ctrl+Q are the host's and never reach
// the program.
struct KeyAction {
  enum class Kind { kNone, kPcKey, kCtrlBreak, kToggleFullscreen, kScreenshot, kRecord, kQuit };
  Kind kind = Kind::kNone;
  uint16_t word = 0;  // for kPcKey
  friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

// `modifiers` is SDL's KMOD_* set (Shift, Ctrl, Alt, Caps Lock, Num Lock).
KeyAction MapKey(SDL_Scancode scancode, uint16_t modifiers, KeyboardKind keyboard);

}  // namespace emag::host::sdl
