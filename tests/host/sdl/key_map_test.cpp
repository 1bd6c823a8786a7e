#include "src/host/sdl/key_map.h"

#include <gtest/gtest.h>

namespace emag::host::sdl {
namespace {

using Kind = KeyAction::Kind;

struct KeyCase {
  SDL_Scancode scancode;
  uint16_t modifiers;
  uint16_t default_word;   // 0: no key for the program
  uint16_t enhanced_word;  // 0: no key for the program
};

// The words both keyboards give, side by side: the cursor block is where they differ.
const KeyCase kKeyCases[] = {
    // The menus' and the viewer's keys.
    {SDL_SCANCODE_UP, KMOD_NONE, 0x4800, 0x48E0},
    {SDL_SCANCODE_DOWN, KMOD_NONE, 0x5000, 0x50E0},
    {SDL_SCANCODE_LEFT, KMOD_NONE, 0x4B00, 0x4BE0},
    {SDL_SCANCODE_RIGHT, KMOD_NONE, 0x4D00, 0x4DE0},
    {SDL_SCANCODE_PAGEUP, KMOD_NONE, 0x4900, 0x49E0},
    {SDL_SCANCODE_PAGEDOWN, KMOD_NONE, 0x5100, 0x51E0},
    {SDL_SCANCODE_HOME, KMOD_NONE, 0x4700, 0x47E0},
    {SDL_SCANCODE_END, KMOD_NONE, 0x4F00, 0x4FE0},
    {SDL_SCANCODE_INSERT, KMOD_NONE, 0x5200, 0x52E0},
    {SDL_SCANCODE_DELETE, KMOD_NONE, 0x5300, 0x53E0},
    {SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C0D, 0x1C0D},
    {SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0x1C0D, 0xE00D},
    {SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x011B, 0x011B},
    {SDL_SCANCODE_F1, KMOD_NONE, 0x3B00, 0x3B00},
    {SDL_SCANCODE_F2, KMOD_NONE, 0x3C00, 0x3C00},
    {SDL_SCANCODE_F10, KMOD_NONE, 0x4400, 0x4400},
    {SDL_SCANCODE_F11, KMOD_NONE, 0x8500, 0x8500},
    {SDL_SCANCODE_F12, KMOD_SHIFT, 0x8800, 0x8800},
    {SDL_SCANCODE_F2, KMOD_LSHIFT, 0x5500, 0x5500},
    {SDL_SCANCODE_F2, KMOD_RCTRL, 0x5F00, 0x5F00},
    {SDL_SCANCODE_F2, KMOD_LALT, 0x6900, 0x6900},
    // The numeric keypad: with Num Lock off both navigate; with it on only the default keyboard
    // still does, and Shift turns the 101-key keyboard's digits back into navigation.
    {SDL_SCANCODE_KP_8, KMOD_NONE, 0x4800, 0x4800},
    {SDL_SCANCODE_KP_2, KMOD_NONE, 0x5000, 0x5000},
    {SDL_SCANCODE_KP_5, KMOD_NONE, 0x4C00, 0x4C00},
    {SDL_SCANCODE_KP_8, KMOD_NUM, 0x4800, 0x4838},
    {SDL_SCANCODE_KP_3, KMOD_NUM, 0x5100, 0x5133},
    {SDL_SCANCODE_KP_PERIOD, KMOD_NUM, 0x5300, 0x532E},
    {SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, 0x4800, 0x4800},
    {SDL_SCANCODE_KP_8, KMOD_LSHIFT, 0x4800, 0x4838},
    {SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, 0x352F, 0xE02F},
    {SDL_SCANCODE_KP_PLUS, KMOD_NONE, 0x4E2B, 0x4E2B},
    // Ctrl with the navigation keys; Alt with the cursor block exists on the 101-key keyboard
    // only.
    {SDL_SCANCODE_LEFT, KMOD_LCTRL, 0x7300, 0x73E0},
    {SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL, 0x7600, 0x76E0},
    {SDL_SCANCODE_KP_4, KMOD_LCTRL, 0x7300, 0x7300},
    {SDL_SCANCODE_UP, KMOD_LALT, 0, 0x9800},
    {SDL_SCANCODE_KP_8, KMOD_LALT, 0, 0},
    // Characters: Shift and Caps Lock, which touches letters only.
    {SDL_SCANCODE_A, KMOD_NONE, 0x1E61, 0x1E61},
    {SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41, 0x1E41},
    {SDL_SCANCODE_A, KMOD_CAPS, 0x1E41, 0x1E41},
    {SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E61, 0x1E61},
    {SDL_SCANCODE_1, KMOD_CAPS, 0x0231, 0x0231},
    {SDL_SCANCODE_1, KMOD_LSHIFT, 0x0221, 0x0221},
    {SDL_SCANCODE_0, KMOD_NONE, 0x0B30, 0x0B30},
    {SDL_SCANCODE_M, KMOD_NONE, 0x326D, 0x326D},
    {SDL_SCANCODE_SLASH, KMOD_LSHIFT, 0x353F, 0x353F},
    {SDL_SCANCODE_SPACE, KMOD_NONE, 0x3920, 0x3920},
    {SDL_SCANCODE_BACKSPACE, KMOD_NONE, 0x0E08, 0x0E08},
    {SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x0F00, 0x0F00},
    {SDL_SCANCODE_C, KMOD_LCTRL, 0x2E03, 0x2E03},
    {SDL_SCANCODE_X, KMOD_LALT, 0x2D00, 0x2D00},
    {SDL_SCANCODE_1, KMOD_LALT, 0x7800, 0x7800},
    {SDL_SCANCODE_EQUALS, KMOD_LALT, 0x8300, 0x8300},
    {SDL_SCANCODE_RETURN, KMOD_RCTRL, 0x1C0A, 0x1C0A},
    // Keys the BIOS has no word for.
    {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 0, 0},
    {SDL_SCANCODE_CAPSLOCK, KMOD_NONE, 0, 0},
    {SDL_SCANCODE_PAUSE, KMOD_NONE, 0, 0},
    {SDL_SCANCODE_APPLICATION, KMOD_NONE, 0, 0},
    {SDL_SCANCODE_1, KMOD_LCTRL, 0, 0},
};

KeyAction Expected(uint16_t word) {
  return word == 0 ? KeyAction{} : KeyAction{Kind::kPcKey, word};
}

TEST(SdlKeyMap, BothKeyboardsGiveTheBiosWords) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(testing::Message()
                 << SDL_GetScancodeName(c.scancode) << " mod " << std::hex << c.modifiers);
    EXPECT_EQ(MapKey(c.scancode, c.modifiers, KeyboardKind::kDefault), Expected(c.default_word));
    EXPECT_EQ(MapKey(c.scancode, c.modifiers, KeyboardKind::kEnhanced), Expected(c.enhanced_word));
  }
}

TEST(SdlKeyMap, HostKeysNeverReachTheProgram) {
  struct HostCase {
    SDL_Scancode scancode;
    uint16_t modifiers;
    Kind kind;
  };
  const HostCase cases[] = {
      {SDL_SCANCODE_RETURN, KMOD_LALT, Kind::kToggleFullscreen},
      {SDL_SCANCODE_KP_ENTER, KMOD_RALT, Kind::kToggleFullscreen},
      {SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LCTRL, Kind::kToggleFullscreen},
      {SDL_SCANCODE_F5, KMOD_LCTRL, Kind::kScreenshot},
      {SDL_SCANCODE_F5, KMOD_RCTRL | KMOD_SHIFT, Kind::kScreenshot},
      {SDL_SCANCODE_F6, KMOD_LCTRL, Kind::kRecord},
      {SDL_SCANCODE_Q, KMOD_LCTRL, Kind::kQuit},
      {SDL_SCANCODE_Q, KMOD_RCTRL | KMOD_CAPS, Kind::kQuit},
      {SDL_SCANCODE_PAUSE, KMOD_LCTRL, Kind::kCtrlBreak},
      {SDL_SCANCODE_SCROLLLOCK, KMOD_RCTRL, Kind::kCtrlBreak},
  };
  for (const HostCase& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    for (KeyboardKind keyboard : {KeyboardKind::kDefault, KeyboardKind::kEnhanced}) {
      EXPECT_EQ(MapKey(c.scancode, c.modifiers, keyboard), KeyAction{c.kind});
    }
  }
  // Without their modifier they are the program's keys.
  EXPECT_EQ(MapKey(SDL_SCANCODE_F5, KMOD_NONE, KeyboardKind::kDefault), Expected(0x3F00));
  EXPECT_EQ(MapKey(SDL_SCANCODE_F6, KMOD_NONE, KeyboardKind::kDefault), Expected(0x4000));
  EXPECT_EQ(MapKey(SDL_SCANCODE_Q, KMOD_NONE, KeyboardKind::kDefault), Expected(0x1071));
}

}  // namespace
}  // namespace emag::host::sdl
