#include "src/host/common/key_map.h"

#include <array>

namespace emag::host {
namespace {

// A key of the main block on the US layout: its scan code and its two characters.
struct MainKey {
  uint16_t usage;
  uint8_t scan;
  char plain;
  char shifted;
};

constexpr std::array<MainKey, 47> kMainKeys = {{
    {0x1E, 0x02, '1', '!'},  {0x1F, 0x03, '2', '@'},  {0x20, 0x04, '3', '#'},
    {0x21, 0x05, '4', '$'},  {0x22, 0x06, '5', '%'},  {0x23, 0x07, '6', '^'},
    {0x24, 0x08, '7', '&'},  {0x25, 0x09, '8', '*'},  {0x26, 0x0A, '9', '('},
    {0x27, 0x0B, '0', ')'},  {0x2D, 0x0C, '-', '_'},  {0x2E, 0x0D, '=', '+'},
    {0x14, 0x10, 'q', 'Q'},  {0x1A, 0x11, 'w', 'W'},  {0x08, 0x12, 'e', 'E'},
    {0x15, 0x13, 'r', 'R'},  {0x17, 0x14, 't', 'T'},  {0x1C, 0x15, 'y', 'Y'},
    {0x18, 0x16, 'u', 'U'},  {0x0C, 0x17, 'i', 'I'},  {0x12, 0x18, 'o', 'O'},
    {0x13, 0x19, 'p', 'P'},  {0x2F, 0x1A, '[', '{'},  {0x30, 0x1B, ']', '}'},
    {0x04, 0x1E, 'a', 'A'},  {0x16, 0x1F, 's', 'S'},  {0x07, 0x20, 'd', 'D'},
    {0x09, 0x21, 'f', 'F'},  {0x0A, 0x22, 'g', 'G'},  {0x0B, 0x23, 'h', 'H'},
    {0x0D, 0x24, 'j', 'J'},  {0x0E, 0x25, 'k', 'K'},  {0x0F, 0x26, 'l', 'L'},
    {0x33, 0x27, ';', ':'},  {0x34, 0x28, '\'', '"'}, {0x35, 0x29, '`', '~'},
    {0x31, 0x2B, '\\', '|'}, {0x1D, 0x2C, 'z', 'Z'},  {0x1B, 0x2D, 'x', 'X'},
    {0x06, 0x2E, 'c', 'C'},  {0x19, 0x2F, 'v', 'V'},  {0x05, 0x30, 'b', 'B'},
    {0x11, 0x31, 'n', 'N'},  {0x10, 0x32, 'm', 'M'},  {0x36, 0x33, ',', '<'},
    {0x37, 0x34, '.', '>'},  {0x38, 0x35, '/', '?'},
}};

// A navigation key: its scan code plain and with Ctrl (the keypad's and the cursor block's are
// the same), with Alt (the cursor block's only) and the digit it gives with Num Lock on.
struct NavKey {
  uint16_t block;   // the separate cursor block's key (0: none)
  uint16_t keypad;  // the numeric keypad's key
  uint8_t scan;
  uint8_t ctrl_scan;
  uint8_t alt_scan;
  char digit;
};

constexpr std::array<NavKey, 11> kNavKeys = {{
    {0x4A, 0x5F, 0x47, 0x77, 0x97, '7'},  // Home
    {0x52, 0x60, 0x48, 0x8D, 0x98, '8'},  // Up
    {0x4B, 0x61, 0x49, 0x84, 0x99, '9'},  // Page Up
    {0x50, 0x5C, 0x4B, 0x73, 0x9B, '4'},  // Left
    {0x00, 0x5D, 0x4C, 0x8F, 0x00, '5'},  // the keypad's 5
    {0x4F, 0x5E, 0x4D, 0x74, 0x9D, '6'},  // Right
    {0x4D, 0x59, 0x4F, 0x75, 0x9F, '1'},  // End
    {0x51, 0x5A, 0x50, 0x91, 0xA0, '2'},  // Down
    {0x4E, 0x5B, 0x51, 0x76, 0xA1, '3'},  // Page Down
    {0x49, 0x62, 0x52, 0x92, 0xA2, '0'},  // Insert
    {0x4C, 0x63, 0x53, 0x93, 0xA3, '.'},  // Delete
}};

// The keypad's operator keys: plain word (default and enhanced keyboard), Ctrl and Alt words.
struct KeypadOperator {
  uint16_t usage;
  uint16_t plain_default;
  uint16_t plain_enhanced;
  uint16_t ctrl;
  uint16_t alt;
};

constexpr std::array<KeypadOperator, 4> kKeypadOperators = {{
    {0x54, 0x352F, 0xE02F, 0x9500, 0xA400},  // slash
    {0x55, 0x372A, 0x372A, 0x9600, 0x3700},  // star
    {0x56, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},  // minus
    {0x57, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},  // plus
}};

constexpr uint16_t kBackspace = 0x2A;
constexpr uint16_t kTab = 0x2B;
constexpr uint16_t kSpace = 0x2C;

constexpr uint16_t Word(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>(scan << 8 | character);
}

// F1-F10 are scan codes 3Bh-44h, moved to 54h/5Eh/68h with Shift/Ctrl/Alt; F11 and F12 are read
// by the enhanced read as 85h/86h, 87h/88h, 89h/8Ah and 8Bh/8Ch.
std::optional<uint16_t> FunctionKey(uint16_t key, const KeyModifiers& m) {
  if (key >= usage::kF1 && key < usage::kF11) {
    const int n = key - usage::kF1;
    const int base = m.alt ? 0x68 : m.ctrl ? 0x5E : m.shift ? 0x54 : 0x3B;
    return Word(static_cast<uint8_t>(base + n), 0);
  }
  if (key == usage::kF11 || key == usage::kF12) {
    const int n = key - usage::kF11;
    const int base = m.alt ? 0x8B : m.ctrl ? 0x89 : m.shift ? 0x87 : 0x85;
    return Word(static_cast<uint8_t>(base + n), 0);
  }
  return std::nullopt;
}

std::optional<uint16_t> MainBlockKey(uint16_t usage_code, const KeyModifiers& m) {
  for (const MainKey& key : kMainKeys) {
    if (key.usage != usage_code) continue;
    const bool letter = key.plain >= 'a' && key.plain <= 'z';
    if (m.alt) {
      // Alt with the top row's digits, minus and equals reads as 78h-83h.
      if (key.scan >= 0x02 && key.scan <= 0x0D)
        return Word(static_cast<uint8_t>(key.scan + 0x76), 0);
      return Word(key.scan, 0);
    }
    if (m.ctrl) {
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
    const bool upper = letter ? m.shift != m.caps_lock : m.shift;
    return Word(key.scan, static_cast<uint8_t>(upper ? key.shifted : key.plain));
  }
  return std::nullopt;
}

std::optional<uint16_t> NavigationKey(uint16_t usage_code, const KeyModifiers& m,
                                      KeyboardKind keyboard) {
  const bool enhanced = keyboard == KeyboardKind::kEnhanced;
  for (const NavKey& key : kNavKeys) {
    if (usage_code == key.block && key.block != 0) {
      if (m.alt) return enhanced ? std::optional<uint16_t>(Word(key.alt_scan, 0)) : std::nullopt;
      const uint8_t low = enhanced ? 0xE0 : 0x00;
      return Word(m.ctrl ? key.ctrl_scan : key.scan, low);
    }
    if (usage_code == key.keypad) {
      // Alt with the keypad's digits types a character code on a real PC; nothing here.
      if (m.alt) return std::nullopt;
      if (m.ctrl) return Word(key.ctrl_scan, 0);
      // Shift inverts Num Lock on a 101-key keyboard; the default keyboard always navigates.
      if (enhanced && m.num_lock != m.shift) {
        return Word(key.scan, static_cast<uint8_t>(key.digit));
      }
      return Word(key.scan, 0);
    }
  }
  return std::nullopt;
}

std::optional<uint16_t> OtherKey(uint16_t usage_code, const KeyModifiers& m,
                                 KeyboardKind keyboard) {
  const bool enhanced = keyboard == KeyboardKind::kEnhanced;
  switch (usage_code) {
    case usage::kEscape:
      return m.alt ? 0x0100 : 0x011B;
    case kBackspace:
      return m.alt ? 0x0E00 : m.ctrl ? 0x0E7F : 0x0E08;
    case kTab:
      return m.alt ? 0xA500 : m.ctrl ? 0x9400 : m.shift ? 0x0F00 : 0x0F09;
    case kSpace:
      return 0x3920;
    case usage::kEnter:
      return m.ctrl ? 0x1C0A : 0x1C0D;
    case usage::kKeypadEnter:
      if (!enhanced) return m.ctrl ? 0x1C0A : 0x1C0D;
      return m.ctrl ? 0xE00A : 0xE00D;
    default:
      break;
  }
  for (const KeypadOperator& key : kKeypadOperators) {
    if (key.usage != usage_code) continue;
    if (m.alt) return key.alt;
    if (m.ctrl) return key.ctrl;
    return enhanced ? key.plain_enhanced : key.plain_default;
  }
  return std::nullopt;
}

struct CodeName {
  std::string_view name;
  uint16_t usage;
};

// The `code` names that are not a letter, a digit, a function key or a keypad digit.
constexpr std::array<CodeName, 33> kCodeNames = {{
    {"Enter", usage::kEnter},
    {"Escape", usage::kEscape},
    {"Backspace", kBackspace},
    {"Tab", kTab},
    {"Space", kSpace},
    {"Minus", 0x2D},
    {"Equal", 0x2E},
    {"BracketLeft", 0x2F},
    {"BracketRight", 0x30},
    {"Backslash", 0x31},
    {"Semicolon", 0x33},
    {"Quote", 0x34},
    {"Backquote", 0x35},
    {"Comma", 0x36},
    {"Period", 0x37},
    {"Slash", 0x38},
    {"ScrollLock", usage::kScrollLock},
    {"Pause", usage::kPause},
    {"Insert", 0x49},
    {"Home", 0x4A},
    {"PageUp", usage::kPageUp},
    {"Delete", 0x4C},
    {"End", 0x4D},
    {"PageDown", usage::kPageDown},
    {"ArrowRight", usage::kRight},
    {"ArrowLeft", usage::kLeft},
    {"ArrowDown", usage::kDown},
    {"ArrowUp", usage::kUp},
    {"NumpadDivide", 0x54},
    {"NumpadMultiply", 0x55},
    {"NumpadSubtract", 0x56},
    {"NumpadAdd", 0x57},
    {"NumpadEnter", usage::kKeypadEnter},
}};

// The number at the end of `code` after `prefix`, when `code` is that and nothing else.
std::optional<int> Numbered(std::string_view code, std::string_view prefix) {
  if (code.size() <= prefix.size() || code.substr(0, prefix.size()) != prefix) {
    return std::nullopt;
  }
  int value = 0;
  for (char c : code.substr(prefix.size())) {
    if (c < '0' || c > '9' || value > 99) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (code[prefix.size()] == '0' && code.size() > prefix.size() + 1) return std::nullopt;
  return value;
}

}  // namespace

std::optional<uint16_t> PcKeyWord(uint16_t key_usage, const KeyModifiers& modifiers,
                                  KeyboardKind keyboard) {
  if (auto word = FunctionKey(key_usage, modifiers)) return word;
  if (auto word = MainBlockKey(key_usage, modifiers)) return word;
  if (auto word = NavigationKey(key_usage, modifiers, keyboard)) return word;
  return OtherKey(key_usage, modifiers, keyboard);
}

bool IsCtrlBreak(uint16_t key_usage, const KeyModifiers& modifiers) {
  return modifiers.ctrl && (key_usage == usage::kPause || key_usage == usage::kScrollLock);
}

std::optional<uint16_t> UsageForCodeName(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<uint16_t>(usage::kA + (code[3] - 'A'));
  }
  if (auto n = Numbered(code, "Digit"); n && *n <= 9) {
    return static_cast<uint16_t>(*n == 0 ? 0x27 : 0x1E + *n - 1);
  }
  if (auto n = Numbered(code, "Numpad"); n && *n <= 9) {
    return static_cast<uint16_t>(*n == 0 ? 0x62 : 0x59 + *n - 1);
  }
  if (auto n = Numbered(code, "F"); n && *n >= 1 && *n <= 12) {
    return static_cast<uint16_t>(usage::kF1 + *n - 1);
  }
  if (code == "NumpadDecimal") return 0x63;
  for (const CodeName& entry : kCodeNames) {
    if (entry.name == code) return entry.usage;
  }
  return std::nullopt;
}

}  // namespace emag::host
