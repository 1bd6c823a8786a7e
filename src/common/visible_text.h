// Text from a file, a name or an argument made safe to print to a terminal: nothing in it can
// start an escape sequence, move the cursor, ring the bell or change the terminal's state.
#pragma once

#include <string>
#include <string_view>

namespace emag::common {

// `text` with every byte a terminal would act on shown as what it is:
// - C0 controls (00h-1Fh, tab and newline too) and DEL as \x1b, \x0a, \x7f;
// - C1 controls, which a UTF-8 terminal may read as ESC + letter (U+009B is CSI), as \u009b;
// - each invalid UTF-8 sequence (a stray continuation byte, an overlong form, a surrogate, a code
//   point past U+10FFFF, a sequence cut short) as one U+FFFD per maximal invalid part;
// - every other valid UTF-8 character, backslashes too, kept as it is.
// The result is for people to read, not to be parsed back.
std::string VisibleText(std::string_view text);

}  // namespace emag::common
