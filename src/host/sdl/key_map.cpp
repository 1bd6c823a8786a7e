/*
 * Decides what one SDL key press means. MapKey unpacks the modifier bits, then tries the window's
 * own combinations, Ctrl-Break and the shared key table in that order, and the first match wins.
 */
#include "src/host/sdl/key_map.h"

namespace emag::host::sdl {

KeyAction MapKey(SDL_Scancode scancode, uint16_t modifiers, KeyboardKind keyboard) {
  KeyModifiers m;
  // Each of the Shift, Ctrl and Alt masks covers the left and the right key.
  m.shift = (modifiers & KMOD_SHIFT) != 0;
  m.ctrl = (modifiers & KMOD_CTRL) != 0;
  m.alt = (modifiers & KMOD_ALT) != 0;
  m.caps_lock = (modifiers & KMOD_CAPS) != 0;
  m.num_lock = (modifiers & KMOD_NUM) != 0;

  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  if (m.alt && enter) return {KeyAction::Kind::kToggleFullscreen};
  if (m.ctrl && scancode == SDL_SCANCODE_F5) return {KeyAction::Kind::kScreenshot};
  if (m.ctrl && scancode == SDL_SCANCODE_F6) return {KeyAction::Kind::kRecord};
  if (m.ctrl && scancode == SDL_SCANCODE_Q) return {KeyAction::Kind::kQuit};

  const auto key_usage = static_cast<uint16_t>(scancode);
  if (IsCtrlBreak(key_usage, m)) return {KeyAction::Kind::kCtrlBreak};
  if (auto word = PcKeyWord(key_usage, m, keyboard)) return {KeyAction::Kind::kPcKey, *word};
  // A key without a meaning gives kNone.
  return {};
}

}  // namespace emag::host::sdl
