/*
 * Tests the SAUCE record that follows the art in a file. Most tests build a file with EncodeSauce,
 * sometimes overwrite bytes at fixed offsets in the record, and pass it to ReadSauce, which
 * returns the parsed record, if any, and the size of the content before it. The last two tests
 * cover the helpers that turn dates and type numbers into text for display.
 */
#include "src/art/sauce.h"

#include <gtest/gtest.h>

#include "tests/art/art_test_util.h"

namespace emag::dat {
namespace {

using testing::Bytes;

// Appends the encoded tail straight after the art. The tail brings its own 1Ah and any comment
// block, so callers add no separator.
std::vector<uint8_t> WithSauce(const std::string& art, const Sauce& sauce) {
  std::vector<uint8_t> file = Bytes(art);
  const std::vector<uint8_t> tail = EncodeSauce(sauce);
  file.insert(file.end(), tail.begin(), tail.end());
  return file;
}

TEST(Sauce, FieldsSurviveEncodeAndRead) {
  Sauce s;
  s.title = "Blue Moon";
  s.author = "nobody";
  s.group = "emag";
  s.date = "19950704";
  s.file_size = 5;
  s.data_type = kSauceDataTypeCharacter;
  s.file_type = kSauceFileTypeAnsi;
  s.tinfo = {80, 42, 0, 7};
  s.flags = kSauceFlagIce;
  s.font_name = "IBM VGA";
  const std::vector<uint8_t> file = WithSauce("hello", s);
  // Five bytes of art, one for the 1Ah, then the fixed-size record.
  ASSERT_EQ(file.size(), 5u + 1u + kSauceBytes);

  const SauceSplit split = ReadSauce(file.data(), file.size());
  ASSERT_TRUE(split.sauce.has_value());
  EXPECT_EQ(split.content_size, 5u) << "the 1Ah before the record is not content";
  EXPECT_EQ(split.sauce->title, "Blue Moon");
  EXPECT_EQ(split.sauce->author, "nobody");
  EXPECT_EQ(split.sauce->group, "emag");
  EXPECT_EQ(split.sauce->date, "19950704");
  EXPECT_EQ(split.sauce->file_size, 5u);
  EXPECT_EQ(split.sauce->tinfo[1], 42);
  EXPECT_EQ(split.sauce->tinfo[3], 7);
  EXPECT_TRUE(split.sauce->ice());
  EXPECT_EQ(split.sauce->font_name, "IBM VGA");
  EXPECT_TRUE(split.sauce->comments.empty());
}

TEST(Sauce, CommentBlockIsReadAndLeftOutOfTheContent) {
  Sauce s;
  s.comments = {"first line", "second line"};
  const std::vector<uint8_t> file = WithSauce("art", s);
  // The comment block adds five bytes of identifier and one fixed-size slot per line, however
  // short the text. The padding must be gone again when the lines are read back.
  EXPECT_EQ(file.size(), 3u + 1u + 5u + 2u * kSauceCommentLineBytes + kSauceBytes);
  const SauceSplit split = ReadSauce(file.data(), file.size());
  ASSERT_TRUE(split.sauce.has_value());
  EXPECT_EQ(split.content_size, 3u);
  EXPECT_EQ(split.sauce->comments, (std::vector<std::string>{"first line", "second line"}));
  EXPECT_FALSE(split.sauce->comments_missing);
}

// A record that promises a missing comment block is still usable: its fields are returned, the
// flag is set, and the content still ends before the 1Ah.
TEST(Sauce, PromisedCommentsThatAreNotThereAreNoted) {
  Sauce s;
  std::vector<uint8_t> file = WithSauce("art", s);
  file[file.size() - kSauceBytes + 104] = 3;  // the comment count
  const SauceSplit split = ReadSauce(file.data(), file.size());
  ASSERT_TRUE(split.sauce.has_value());
  EXPECT_TRUE(split.sauce->comments_missing);
  EXPECT_EQ(split.content_size, 3u);
}

TEST(Sauce, NoRecordMeansAllIsContent) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  std::vector<uint8_t> wrong_version = WithSauce("art", Sauce{});
  // The identifier takes bytes 0 to 4 and the version bytes 5 and 6, so this turns version 00 into
  // 01.
  wrong_version[wrong_version.size() - kSauceBytes + 6] = '1';
  const Case cases[] = {
      {"empty", {}},
      {"short", Bytes("SAUCE00")},
      {"plain art", std::vector<uint8_t>(300, 'x')},
      {"version other than 00", wrong_version},
  };
  for (const Case& c : cases) {
    const SauceSplit split = ReadSauce(c.file.data(), c.file.size());
    EXPECT_FALSE(split.sauce.has_value()) << c.name;
    EXPECT_EQ(split.content_size, c.file.size()) << c.name;
  }
}

TEST(Sauce, FieldsStopAtNulAndLoseTrailingSpaces) {
  std::vector<uint8_t> file = WithSauce("", Sauce{});
  // The title follows the five-byte identifier and the two-byte version, hence offset 7.
  const size_t title = file.size() - kSauceBytes + 7;
  const char raw[] = "Hi  \0junk";
  // The length comes from sizeof, since a string function would stop at the embedded NUL.
  // Subtracting 1 drops only the literal's own terminator, so nine bytes are copied.
  std::copy(raw, raw + sizeof raw - 1, file.begin() + static_cast<long>(title));
  const SauceSplit split = ReadSauce(file.data(), file.size());
  ASSERT_TRUE(split.sauce.has_value());
  // Cutting at the NUL leaves "Hi" and two spaces, which are then trimmed. The junk must not
  // reappear.
  EXPECT_EQ(split.sauce->title, "Hi");
}

// Dates are checked against the calendar, leap years included: 2000 divides by 400 and has a 29
// February, 1900 does not. A field that is no valid date gives empty text.
TEST(Sauce, TheDateIsShownOnlyWhenItIsOne) {
  const struct {
    const char* field;
    const char* shown;
  } kCases[] = {
      {"19960302", "1996-03-02"},
      {"20000229", "2000-02-29"},
      {"19961231", "1996-12-31"},
      {"", ""},
      {"1996030", ""},
      {"1996 302", ""},
      {"19961302", ""},
      {"19960230", ""},
      {"19000229", ""},
      {"19960400", ""},
      {"19960431", ""},
      {"00000101", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(SauceIsoDate(c.field), c.shown) << c.field;
}

// The file type has meaning only together with the data type. For binary text it holds half the
// width, so 80 stands for 160 columns.
TEST(Sauce, TypesAreNamedAsTheirDataTypeReadsThem) {
  const struct {
    uint8_t data_type, file_type;
    const char* data_name;
    const char* file_name;
  } kCases[] = {
      {kSauceDataTypeCharacter, kSauceFileTypeAnsi, "character", "ANSi"},
      {kSauceDataTypeBinaryText, 80, "binary text", "binary text 160 columns wide"},
      {kSauceDataTypeXBin, 0, "XBin", "none"},
      {2, 10, "bitmap", "PNG"},
      {kSauceDataTypeCharacter, 200, "character", "unknown"},
      {99, 0, "unknown", "none"},
  };
  for (const auto& c : kCases) {
    // The int conversion makes a failure print the number; a uint8_t would be streamed as a
    // character.
    EXPECT_EQ(SauceDataTypeName(c.data_type), c.data_name) << int{c.data_type};
    EXPECT_EQ(SauceFileTypeName(c.data_type, c.file_type), c.file_name) << int{c.data_type};
  }
}

}  // namespace
}  // namespace emag::dat
