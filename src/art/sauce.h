// SAUCE: the 128-byte record that art editors append to a file to name its title, author,
// group and picture size, optionally preceded by a comment block ("COMNT" and 64-byte lines)
// and by the 1Ah end-of-file byte that hides both from DOS's TYPE.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emag::dat {

inline constexpr size_t kSauceBytes = 128;
inline constexpr size_t kSauceCommentLineBytes = 64;
inline constexpr size_t kSauceTitleBytes = 35;
// The most a file's end holds of SAUCE: the 1Ah byte, a comment block of 255 lines and the
// record. ReadSauce of that many last bytes finds all of it.
inline constexpr size_t kSauceTailBytes = 1 + 5 + 255 * kSauceCommentLineBytes + kSauceBytes;
inline constexpr uint8_t kSauceDataTypeCharacter = 1;
inline constexpr uint8_t kSauceDataTypeBinaryText = 5;
inline constexpr uint8_t kSauceDataTypeXBin = 6;
inline constexpr uint8_t kSauceFileTypeAnsi = 1;
inline constexpr uint8_t kSauceFlagIce = 0x01;  // bit 7 of an attribute is a bright background

struct Sauce {
  // Text fields with their padding (spaces or NULs) taken off the end.
  std::string title, author, group, date;
  uint32_t file_size = 0;
  uint8_t data_type = 0;
  uint8_t file_type = 0;
  std::array<uint16_t, 4> tinfo{};
  uint8_t flags = 0;
  std::string font_name;
  std::vector<std::string> comments;
  // The record promised comment lines that are not there in front of it.
  bool comments_missing = false;

  bool ice() const { return (flags & kSauceFlagIce) != 0; }
};

struct SauceSplit {
  std::optional<Sauce> sauce;
  // The bytes of the art itself: everything before the comment block or the record, and
  // before the 1Ah that precedes them.
  size_t content_size = 0;
};

SauceSplit ReadSauce(const uint8_t* data, size_t size);

// The data type in words ("character", "XBin"), and the file type as that data type reads it
// ("ANSi"; binary text keeps half its width there); "unknown" for a number of neither.
std::string SauceDataTypeName(uint8_t data_type);
std::string SauceFileTypeName(uint8_t data_type, uint8_t file_type);

// The date field (CCYYMMDD) as YYYY-MM-DD, or "" when it holds no date: blank, not eight
// digits, or a month or day that no calendar has.
std::string SauceIsoDate(const std::string& date);

// The 1Ah byte, an optional comment block and the record, for appending to `content_size`
// bytes of art. The date field is left blank so that the same input always gives the same file.
std::vector<uint8_t> EncodeSauce(const Sauce& sauce);

}  // namespace emag::dat
