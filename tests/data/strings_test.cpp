#include "src/data/strings.h"

#include <gtest/gtest.h>

#include <climits>

namespace emag::data {
namespace {

TEST(Strings, PadRightAndPadLeftGiveExactlyWidth) {
  struct Case {
    std::string s;
    uint8_t width;
    char fill;
    std::string right;
    std::string left;
  };
  const Case cases[] = {
      {"abc", 5, ' ', "abc  ", "  abc"},
      {"7", 3, ' ', "7  ", "  7"},
      {"", 4, '.', "....", "...."},
      {"exact", 5, ' ', "exact", "exact"},
      {"1000", 3, ' ', "100", "100"},  // both keep the start of a longer string
      {"abcdef", 4, ' ', "abcd", "abcd"},
      {"anything", 0, ' ', "", ""},
      // pipe codes count by their stored characters
      {"|0Fi|07ntvuz/artiklz", 26, ' ', "|0Fi|07ntvuz/artiklz      ", "      |0Fi|07ntvuz/artiklz"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadRight(c.s, c.width, c.fill), c.right) << c.s;
    EXPECT_EQ(PadLeft(c.s, c.width, c.fill), c.left) << c.s;
  }
  EXPECT_EQ(PadRight("x", 255, '-').size(), 255u);
}

TEST(Strings, IntToStrGivesDecimalText) {
  struct Case {
    int32_t n;
    const char* text;
  };
  for (const Case& c : {Case{0, "0"}, Case{-5, "-5"}, Case{69, "69"}, Case{1000, "1000"},
                        Case{INT32_MAX, "2147483647"}, Case{INT32_MIN, "-2147483648"}}) {
    EXPECT_EQ(IntToStr(c.n), c.text);
  }
}

}  // namespace
}  // namespace emag::data
