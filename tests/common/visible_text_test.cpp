// Text from outside shown on a terminal: controls visible, invalid UTF-8 replaced, the rest kept.
#include "src/common/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace emag::common {
namespace {

#define FFFD "\xEF\xBF\xBD"

TEST(VisibleText, ControlsAreShownAndTextIsKept) {
  const struct {
    std::string text;
    std::string shown;
  } kCases[] = {
      {"", ""},
      {"ISSUE01.ZIP: 3 records", "ISSUE01.ZIP: 3 records"},
      {"C:\\EMAG\\x1b", "C:\\EMAG\\x1b"},  // backslashes and the letters after them stay
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
      {"\x7f\x1f", "\\x7f\\x1f"},
      // A clipboard write and a title change, from a frame file's value and a folder's name.
      {"\x1b]52;c;SGVsbG8=\x07", "\\x1b]52;c;SGVsbG8=\\x07"},
      {"a\x1b]2;TITLE\x07", "a\\x1b]2;TITLE\\x07"},
      // C1 controls as UTF-8: U+0080, U+009B (CSI), U+009F; U+00A0 is the first printable one.
      {"\xC2\x80\xC2\x9B"
       "31m\xC2\x9F",
       "\\u0080\\u009b31m\\u009f"},
      {"\xC2\xA0\xC3\xA4", "\xC2\xA0\xC3\xA4"},
      // A character cut short by a control: both are shown.
      {"\xF0\x9F\x98\x1b", FFFD "\\x1b"},
      // Valid characters of every length, up to the last code point.
      {"\xE2\x96\x91 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
       "\xE2\x96\x91 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : kCases) EXPECT_EQ(VisibleText(c.text), c.shown) << c.shown;
}

TEST(VisibleText, EachMaximalInvalidPartBecomesOneReplacement) {
  const struct {
    std::string text;
    std::string shown;
  } kCases[] = {
      // Bytes of code page 437 or Latin-1: 9Bh alone is CSI on an 8-bit terminal.
      {"\x9B"
       "2J",
       FFFD "2J"},
      {"\x80\xBF", FFFD FFFD},
      {"\xFF\xFE\xF5", FFFD FFFD FFFD},
      // Overlong forms: C0 and C1 never lead; E0 and F0 need a high enough second byte.
      {"\xC0\x80", FFFD FFFD},
      {"\xC1\x9B", FFFD FFFD},
      {"\xE0\x80\x80", FFFD FFFD FFFD},
      {"\xF0\x8F\xBF\xBF", FFFD FFFD FFFD FFFD},
      // A surrogate, and past U+10FFFF.
      {"\xED\xA0\x80", FFFD FFFD FFFD},
      {"\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},
      // Cut short, by a new character, a control or the end: the started part costs one.
      {"\xE2\x96"
       "A",
       FFFD "A"},
      {"\xF0\x9F\x98\xF0\x9F\x98\x80", FFFD "\xF0\x9F\x98\x80"},
      {"ok\xE2\x96", "ok" FFFD},
      {"\xC2", FFFD},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(VisibleText(c.text), c.shown) << c.shown;
    // ValidUtf8 replaces the same parts, and keeps controls for a format that escapes them.
    EXPECT_EQ(ValidUtf8(c.text + "\x1b"), c.shown + "\x1b") << c.shown;
  }
}

TEST(VisibleText, NothingShownCanReachATerminalAsAControl) {
  // Every byte value, alone and after each lead byte: the result is valid UTF-8 with no C0, DEL
  // or C1 in it.
  for (int lead = 0; lead < 256; ++lead) {
    for (int next = 0; next < 256; ++next) {
      const std::string text = {static_cast<char>(lead), static_cast<char>(next)};
      const std::string shown = VisibleText(text);
      for (size_t i = 0; i < shown.size(); ++i) {
        const auto byte = static_cast<unsigned char>(shown[i]);
        ASSERT_FALSE(byte < 0x20 || byte == 0x7F) << lead << " " << next;
        if (byte == 0xC2) {
          ASSERT_GE(static_cast<unsigned char>(shown[i + 1]), 0xA0) << lead << " " << next;
        }
      }
      // Showing it again changes nothing but the backslashes it added, which stay as they are.
      ASSERT_EQ(VisibleText(shown), shown) << lead << " " << next;
    }
  }
}

// A suggested command can be pasted: a name is one word the shell takes as it is.
TEST(ShellWord, QuotesWhatTheShellWouldReadOtherwise) {
  const struct {
    const char* word;
    const char* shown;
  } cases[] = {
      {"issue1", "issue1"},
      {"packs/dusk-95.zip", "packs/dusk-95.zip"},
      {"", "''"},
      {"two words", "'two words'"},
      {"$(touch PWNED)", "'$(touch PWNED)'"},
      {"it's", "'it'\\''s'"},
      {"a*b", "'a*b'"},
      {"~home", "'~home'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShellWord(c.word), c.shown) << c.word;
}

}  // namespace
}  // namespace emag::common
