/*
 * Lowers the case of a key's spelling once, then picks a route by its length. One character is
 * computed from a scan code and the character itself; a longer name is searched for in a fixed
 * table that holds finished words. No state is kept, and a name that neither route knows, the
 * empty one included, yields nullopt.
 */
#include "src/host/common/key_names.h"

#include <array>
#include <string>

#include "src/common/ascii.h"

namespace emag::host {

namespace {

struct NamedKey {
  std::string_view name;
  uint16_t word;
};

constexpr std::array<NamedKey, 36> kNamedKeys = {{
    {"esc", 0x011B},       {"enter", 0x1C0D},     {"kp-enter", 0xE00D},   {"space", 0x3920},
    {"f1", 0x3B00},        {"f2", 0x3C00},        {"f3", 0x3D00},         {"f4", 0x3E00},
    {"f5", 0x3F00},        {"f6", 0x4000},        {"f7", 0x4100},         {"f8", 0x4200},
    {"f9", 0x4300},        {"f10", 0x4400},       {"f11", 0x8500},        {"f12", 0x8600},
    {"home", 0x4700},      {"up", 0x4800},        {"pgup", 0x4900},       {"left", 0x4B00},
    {"right", 0x4D00},     {"end", 0x4F00},       {"down", 0x5000},       {"pgdn", 0x5100},
    {"ins", 0x5200},       {"del", 0x5300},       {"grey-home", 0x47E0},  {"grey-up", 0x48E0},
    {"grey-pgup", 0x49E0}, {"grey-left", 0x4BE0}, {"grey-right", 0x4DE0}, {"grey-end", 0x4FE0},
    {"grey-down", 0x50E0}, {"grey-pgdn", 0x51E0}, {"grey-ins", 0x52E0},   {"grey-del", 0x53E0},
}};

// Scan codes of the letters a to z on the main block.
constexpr std::array<uint8_t, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The cast to uint8_t keeps a negative char from sign-extending over the scan code. Word(0x1E,
// 'a') is 0x1E00 | 0x61 = 0x1E61.
uint16_t Word(uint8_t scan_code, char character) {
  return static_cast<uint16_t>((scan_code << 8) | static_cast<uint8_t>(character));
}

}  // namespace

std::optional<uint16_t> KeyWordForName(std::string_view name) {
  const std::string lower = common::AsciiLower(name);
  if (lower.size() == 1) {
    const char c = lower[0];
    if (c >= 'a' && c <= 'z') return Word(kLetterScanCodes[static_cast<size_t>(c - 'a')], c);
    // The main row: 1 is scan code 02h, ..., 9 is 0Ah, 0 is 0Bh.
    if (c >= '1' && c <= '9') return Word(static_cast<uint8_t>(c - '1' + 0x02), c);
    if (c == '0') return Word(0x0B, c);
    // A single character never reaches the table, so a one-character name added to kNamedKeys
    // would not be found.
    return std::nullopt;
  }
  for (const NamedKey& key : kNamedKeys) {
    if (key.name == lower) return key.word;
  }
  return std::nullopt;
}

}  // namespace emag::host
