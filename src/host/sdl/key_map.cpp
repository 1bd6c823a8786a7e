#include "src/host/sdl/key_map.h"

#include <array>
#include <optional>

namespace emag::host::sdl {
namespace {

// A key of the main block on the US layout: its scan code and its two characters.
struct MainKey {
  SDL_Scancode scancode;
  uint8_t scan;
  char plain;
  char shifted;
};

constexpr std::array<MainKey, 47> kMainKeys = {{
    {SDL_SCANCODE_1, 0x02, '1', '!'},           {SDL_SCANCODE_2, 0x03, '2', '@'},
    {SDL_SCANCODE_3, 0x04, '3', '#'},           {SDL_SCANCODE_4, 0x05, '4', '$'},
    {SDL_SCANCODE_5, 0x06, '5', '%'},           {SDL_SCANCODE_6, 0x07, '6', '^'},
    {SDL_SCANCODE_7, 0x08, '7', '&'},           {SDL_SCANCODE_8, 0x09, '8', '*'},
    {SDL_SCANCODE_9, 0x0A, '9', '('},           {SDL_SCANCODE_0, 0x0B, '0', ')'},
    {SDL_SCANCODE_MINUS, 0x0C, '-', '_'},       {SDL_SCANCODE_EQUALS, 0x0D, '=', '+'},
    {SDL_SCANCODE_Q, 0x10, 'q', 'Q'},           {SDL_SCANCODE_W, 0x11, 'w', 'W'},
    {SDL_SCANCODE_E, 0x12, 'e', 'E'},           {SDL_SCANCODE_R, 0x13, 'r', 'R'},
    {SDL_SCANCODE_T, 0x14, 't', 'T'},           {SDL_SCANCODE_Y, 0x15, 'y', 'Y'},
    {SDL_SCANCODE_U, 0x16, 'u', 'U'},           {SDL_SCANCODE_I, 0x17, 'i', 'I'},
    {SDL_SCANCODE_O, 0x18, 'o', 'O'},           {SDL_SCANCODE_P, 0x19, 'p', 'P'},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, '[', '{'}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']', '}'},
    {SDL_SCANCODE_A, 0x1E, 'a', 'A'},           {SDL_SCANCODE_S, 0x1F, 's', 'S'},
    {SDL_SCANCODE_D, 0x20, 'd', 'D'},           {SDL_SCANCODE_F, 0x21, 'f', 'F'},
    {SDL_SCANCODE_G, 0x22, 'g', 'G'},           {SDL_SCANCODE_H, 0x23, 'h', 'H'},
    {SDL_SCANCODE_J, 0x24, 'j', 'J'},           {SDL_SCANCODE_K, 0x25, 'k', 'K'},
    {SDL_SCANCODE_L, 0x26, 'l', 'L'},           {SDL_SCANCODE_SEMICOLON, 0x27, ';', ':'},
    {SDL_SCANCODE_APOSTROPHE, 0x28, '\'', '"'}, {SDL_SCANCODE_GRAVE, 0x29, '`', '~'},
    {SDL_SCANCODE_BACKSLASH, 0x2B, '\\', '|'},  {SDL_SCANCODE_Z, 0x2C, 'z', 'Z'},
    {SDL_SCANCODE_X, 0x2D, 'x', 'X'},           {SDL_SCANCODE_C, 0x2E, 'c', 'C'},
    {SDL_SCANCODE_V, 0x2F, 'v', 'V'},           {SDL_SCANCODE_B, 0x30, 'b', 'B'},
    {SDL_SCANCODE_N, 0x31, 'n', 'N'},           {SDL_SCANCODE_M, 0x32, 'm', 'M'},
    {SDL_SCANCODE_COMMA, 0x33, ',', '<'},       {SDL_SCANCODE_PERIOD, 0x34, '.', '>'},
    {SDL_SCANCODE_SLASH, 0x35, '/', '?'},
}};

// A navigation key: its scan code plain and with Ctrl (the keypad's and the cursor block's are
// the same), with Alt (the cursor block's only) and the digit it gives with Num Lock on.
struct NavKey {
  SDL_Scancode block;   // the separate cursor block's key (SDL_SCANCODE_UNKNOWN: none)
  SDL_Scancode keypad;  // the numeric keypad's key
  uint8_t scan;
  uint8_t ctrl_scan;
  uint8_t alt_scan;
  char digit;
};

constexpr std::array<NavKey, 11> kNavKeys = {{
    {SDL_SCANCODE_HOME, SDL_SCANCODE_KP_7, 0x47, 0x77, 0x97, '7'},
    {SDL_SCANCODE_UP, SDL_SCANCODE_KP_8, 0x48, 0x8D, 0x98, '8'},
    {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_KP_9, 0x49, 0x84, 0x99, '9'},
    {SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4, 0x4B, 0x73, 0x9B, '4'},
    {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_KP_5, 0x4C, 0x8F, 0x00, '5'},
    {SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6, 0x4D, 0x74, 0x9D, '6'},
    {SDL_SCANCODE_END, SDL_SCANCODE_KP_1, 0x4F, 0x75, 0x9F, '1'},
    {SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2, 0x50, 0x91, 0xA0, '2'},
    {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_KP_3, 0x51, 0x76, 0xA1, '3'},
    {SDL_SCANCODE_INSERT, SDL_SCANCODE_KP_0, 0x52, 0x92, 0xA2, '0'},
    {SDL_SCANCODE_DELETE, SDL_SCANCODE_KP_PERIOD, 0x53, 0x93, 0xA3, '.'},
}};

// The keypad's operator keys: plain word (default and enhanced keyboard), Ctrl and Alt words.
struct KeypadOperator {
  SDL_Scancode scancode;
  uint16_t plain_default;
  uint16_t plain_enhanced;
  uint16_t ctrl;
  uint16_t alt;
};

constexpr std::array<KeypadOperator, 4> kKeypadOperators = {{
    {SDL_SCANCODE_KP_DIVIDE, 0x352F, 0xE02F, 0x9500, 0xA400},
    {SDL_SCANCODE_KP_MULTIPLY, 0x372A, 0x372A, 0x9600, 0x3700},
    {SDL_SCANCODE_KP_MINUS, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {SDL_SCANCODE_KP_PLUS, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
}};

constexpr uint16_t Word(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>(scan << 8 | character);
}

KeyAction Pc(uint16_t word) {
  return {KeyAction::Kind::kPcKey, word};
}

// F1-F10 are scan codes 3Bh-44h, moved to 54h/5Eh/68h with Shift/Ctrl/Alt; F11 and F12 are read
// by the enhanced read as 85h/86h, 87h/88h, 89h/8Ah and 8Bh/8Ch.
std::optional<uint16_t> FunctionKey(SDL_Scancode scancode, bool shift, bool ctrl, bool alt) {
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    const int n = scancode - SDL_SCANCODE_F1;
    const int base = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
    return Word(static_cast<uint8_t>(base + n), 0);
  }
  if (scancode == SDL_SCANCODE_F11 || scancode == SDL_SCANCODE_F12) {
    const int n = scancode - SDL_SCANCODE_F11;
    const int base = alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85;
    return Word(static_cast<uint8_t>(base + n), 0);
  }
  return std::nullopt;
}

std::optional<uint16_t> MainBlockKey(SDL_Scancode scancode, bool shift, bool ctrl, bool alt,
                                     bool caps) {
  for (const MainKey& key : kMainKeys) {
    if (key.scancode != scancode) continue;
    const bool letter = key.plain >= 'a' && key.plain <= 'z';
    if (alt) {
      // Alt with the top row's digits, minus and equals reads as 78h-83h.
      if (key.scan >= 0x02 && key.scan <= 0x0D)
        return Word(static_cast<uint8_t>(key.scan + 0x76), 0);
      return Word(key.scan, 0);
    }
    if (ctrl) {
      if (letter) return Word(key.scan, static_cast<uint8_t>(key.plain - 'a' + 1));
      switch (key.plain) {
        case '[':
          return Word(key.scan, 0x1B);
        case ']':
          return Word(key.scan, 0x1D);
        case '\\':
          return Word(key.scan, 0x1C);
        case '-':
          return Word(key.scan, 0x1F);
        case '2':
          return Word(key.scan, 0x00);
        case '6':
          return Word(key.scan, 0x1E);
        default:
          return std::nullopt;
      }
    }
    const bool upper = letter ? shift != caps : shift;
    return Word(key.scan, static_cast<uint8_t>(upper ? key.shifted : key.plain));
  }
  return std::nullopt;
}

std::optional<uint16_t> NavigationKey(SDL_Scancode scancode, bool shift, bool ctrl, bool alt,
                                      bool num_lock, KeyboardKind keyboard) {
  const bool enhanced = keyboard == KeyboardKind::kEnhanced;
  for (const NavKey& key : kNavKeys) {
    if (scancode == key.block && key.block != SDL_SCANCODE_UNKNOWN) {
      if (alt) return enhanced ? std::optional<uint16_t>(Word(key.alt_scan, 0)) : std::nullopt;
      const uint8_t low = enhanced ? 0xE0 : 0x00;
      return Word(ctrl ? key.ctrl_scan : key.scan, low);
    }
    if (scancode == key.keypad) {
      // Alt with the keypad's digits types a character code on a real PC; nothing here.
      if (alt) return std::nullopt;
      if (ctrl) return Word(key.ctrl_scan, 0);
      // Shift inverts Num Lock on a 101-key keyboard; the default keyboard always navigates.
      if (enhanced && num_lock != shift) return Word(key.scan, static_cast<uint8_t>(key.digit));
      return Word(key.scan, 0);
    }
  }
  return std::nullopt;
}

std::optional<uint16_t> OtherKey(SDL_Scancode scancode, bool shift, bool ctrl, bool alt,
                                 KeyboardKind keyboard) {
  const bool enhanced = keyboard == KeyboardKind::kEnhanced;
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
      return alt ? 0x0100 : 0x011B;
    case SDL_SCANCODE_BACKSPACE:
      return alt ? 0x0E00 : ctrl ? 0x0E7F : 0x0E08;
    case SDL_SCANCODE_TAB:
      return alt ? 0xA500 : ctrl ? 0x9400 : shift ? 0x0F00 : 0x0F09;
    case SDL_SCANCODE_SPACE:
      return 0x3920;
    case SDL_SCANCODE_RETURN:
      return ctrl ? 0x1C0A : 0x1C0D;
    case SDL_SCANCODE_KP_ENTER:
      if (!enhanced) return ctrl ? 0x1C0A : 0x1C0D;
      return ctrl ? 0xE00A : 0xE00D;
    default:
      break;
  }
  for (const KeypadOperator& key : kKeypadOperators) {
    if (key.scancode != scancode) continue;
    if (alt) return key.alt;
    if (ctrl) return key.ctrl;
    return enhanced ? key.plain_enhanced : key.plain_default;
  }
  return std::nullopt;
}

}  // namespace

KeyAction MapKey(SDL_Scancode scancode, uint16_t modifiers, KeyboardKind keyboard) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool caps = (modifiers & KMOD_CAPS) != 0;
  const bool num_lock = (modifiers & KMOD_NUM) != 0;

  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  if (alt && enter) return {KeyAction::Kind::kToggleFullscreen};
  if (ctrl && scancode == SDL_SCANCODE_F5) return {KeyAction::Kind::kScreenshot};
  if (ctrl && scancode == SDL_SCANCODE_Q) return {KeyAction::Kind::kQuit};
  // Ctrl+Pause is Break on a 101-key keyboard, Ctrl+Scroll Lock on an 84-key one.
  if (ctrl && (scancode == SDL_SCANCODE_PAUSE || scancode == SDL_SCANCODE_SCROLLLOCK)) {
    return {KeyAction::Kind::kCtrlBreak};
  }

  if (auto word = FunctionKey(scancode, shift, ctrl, alt)) return Pc(*word);
  if (auto word = MainBlockKey(scancode, shift, ctrl, alt, caps)) return Pc(*word);
  if (auto word = NavigationKey(scancode, shift, ctrl, alt, num_lock, keyboard)) return Pc(*word);
  if (auto word = OtherKey(scancode, shift, ctrl, alt, keyboard)) return Pc(*word);
  return {};
}

}  // namespace emag::host::sdl
