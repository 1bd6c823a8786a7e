// Names of PC keys, as key scripts and messages spell them.
//
// A key word is what the BIOS enhanced keyboard read returns: scan code in the high byte,
// character code in the low byte. The cursor words are the numeric keypad's with Num Lock off
// (4800h for "up"); the separate cursor block of a 101-key keyboard has its own "grey-" words
// with E0h in the low byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace emag::host {

// The key word of a named key: "esc", "enter", "kp-enter", "space", "f1" to "f12", the keypad
// names ("up", "pgdn", "ins", ...), their "grey-" twins, a single letter (its lower-case word,
// 1E61h for "a" or "A") or a digit of the main row (0231h for "1"). Names are case-insensitive.
// Ctrl-Break is no key word (the BIOS runs a sequence for it) and has no entry here.
std::optional<uint16_t> KeyWordForName(std::string_view name);

}  // namespace emag::host
