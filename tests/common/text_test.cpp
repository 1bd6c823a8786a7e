// Code page 437 as Unicode and UTF-8, as the final screen, a terminal and the tools write it;
// ASCII case for matching names.
#include <gtest/gtest.h>

#include <string>

#include "src/common/ascii.h"
#include "src/common/cp437.h"
#include "src/common/utf8.h"

namespace emag::common {
namespace {

TEST(AsciiLower, OnlyTheAsciiCapitalsChange) {
  const struct {
    std::string text;
    std::string lower;
  } kCases[] = {
      {"", ""},
      {"ISSUE01.ZIP", "issue01.zip"},
      {"@AZ[`az{", "@az[`az{"},  // the neighbours of A-Z and a-z stay
      // Code page 437 letters and UTF-8 bytes are no ASCII capitals, whatever the locale.
      {"\x8E\x99\x9A", "\x8E\x99\x9A"},
      {"\xC3\x84RGER", "\xC3\x84rger"},
      {std::string("A\0B", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : kCases) EXPECT_EQ(AsciiLower(c.text), c.lower) << c.text;
}

TEST(Utf8, EachLengthAtItsBoundaries) {
  const struct {
    char32_t code_point;
    const char* bytes;
  } kCases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x2591, "\xE2\x96\x91"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : kCases) {
    std::string out = "x";
    AppendUtf8(c.code_point, out);
    EXPECT_EQ(out, std::string("x") + c.bytes) << static_cast<uint32_t>(c.code_point);
  }
}

TEST(Cp437, GraphicFormsNotControlCharacters) {
  const struct {
    uint8_t code;
    char32_t unicode;
  } kCases[] = {
      {0x00, 0x0000}, {0x01, 0x263A}, {0x0D, 0x266A}, {0x1F, 0x25BC}, {0x20, U' '},
      {0x7E, U'~'},   {0x7F, 0x2302}, {0x80, 0x00C7}, {0xB0, 0x2591}, {0xC4, 0x2500},
      {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const auto& c : kCases) EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode) << int{c.code};
}

}  // namespace
}  // namespace emag::common
