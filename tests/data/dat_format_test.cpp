// Decoding and encoding of the 24-byte record header.
#include "src/data/dat_format.h"

#include <gtest/gtest.h>

#include "tests/data/data_dir.h"

namespace emag::data {
namespace {

using testing::RawHeader;

TEST(DatFormat, EncodedRecordIsHeaderThenPayload) {
  const std::vector<uint8_t> record = EncodeDatRecord("intro", {0xAA, 0xBB, 0xCC});
  ASSERT_EQ(record.size(), 27u);
  EXPECT_EQ(record[0], 5);
  EXPECT_EQ(std::string(record.begin() + 1, record.begin() + 6), "intro");
  EXPECT_EQ(record[6], 0);  // the unused rest of the title field
  EXPECT_EQ(std::vector<uint8_t>(record.begin() + 20, record.begin() + 24),
            (std::vector<uint8_t>{3, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(record.begin() + 24, record.end()),
            (std::vector<uint8_t>{0xAA, 0xBB, 0xCC}));

  const DatRecordHeader decoded = DecodeDatHeader(record.data());
  EXPECT_EQ(decoded.title, "intro");
  EXPECT_EQ(decoded.length, 3);
}

TEST(DatFormat, EncoderKeepsNineteenTitleCharacters) {
  const std::vector<uint8_t> record = EncodeDatRecord("abcdefghijklmnopqrstuvwxyz", {});
  EXPECT_EQ(DecodeDatHeader(record.data()).title, "abcdefghijklmnopqrs");
}

TEST(DatFormat, DecodesTitleByItsLengthByte) {
  struct Case {
    uint8_t length_byte;
    std::string expected;
  };
  const std::string field = "ABCDEFGHIJKLMNOPQRS";  // 19 characters, none of them zero
  for (const Case& c :
       {Case{5, "ABCDE"}, Case{0, ""}, Case{19, field}, Case{20, field}, Case{255, field}}) {
    const std::vector<uint8_t> header = RawHeader(c.length_byte, field, 0);
    EXPECT_EQ(DecodeDatHeader(header.data()).title, c.expected) << int{c.length_byte};
  }
}

TEST(DatFormat, DecodesLengthAsSigned32BitLittleEndian) {
  for (const int32_t length : {0, 3840, 70'000, 65'536, -1, INT32_MIN, INT32_MAX}) {
    const std::vector<uint8_t> header = RawHeader(0, "", length);
    EXPECT_EQ(DecodeDatHeader(header.data()).length, length);
  }
}

}  // namespace
}  // namespace emag::data
