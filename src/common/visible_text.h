// Text from a file, a name or an argument made safe to print to a terminal: nothing in it can
// start an escape sequence, move the cursor, ring the bell or change the terminal's state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace emag::common {

// `text` with every byte a terminal would act on shown as what it is:
// - C0 controls (00h-1Fh, tab and newline too) and DEL as \x1b, \x0a, \x7f;
// - C1 controls, which a UTF-8 terminal may read as ESC + letter (U+009B is CSI), as \u009b;
// - each invalid UTF-8 sequence as ValidUtf8 replaces it;
// - every other character, backslashes too, kept as it is.
// The result is for people to read, not to be parsed back.
std::string VisibleText(std::string_view text);

// `text` with each invalid UTF-8 sequence (a stray continuation byte, an overlong form, a
// surrogate, a code point past U+10FFFF, a sequence cut short) replaced by one U+FFFD per
// maximal invalid part, and every valid character, controls too, kept: for formats such as JSON
// that escape controls their own way but must be valid UTF-8.
std::string ValidUtf8(std::string_view text);

// `word` as one word a POSIX shell reads back as it is: unchanged when it holds only letters,
// digits and _ . / : @ % + = , -, else in single quotes (a quote inside as '\''), so that a
// command a message suggests can be pasted without the shell expanding anything of a name.
std::string ShellWord(std::string_view word);

// Whether the two bytes at `text` (the first C2h) are U+0080 to U+009F, the C1 controls, in
// valid UTF-8.
inline bool IsUtf8C1(std::string_view text, size_t i) {
  return i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0xC2 &&
         static_cast<unsigned char>(text[i + 1]) < 0xA0;
}

}  // namespace emag::common
