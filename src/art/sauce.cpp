#include "src/art/sauce.h"

#include <algorithm>
#include <cstring>

namespace emag::dat {

namespace {

constexpr char kSauceId[] = "SAUCE00";
constexpr char kCommentId[] = "COMNT";
constexpr uint8_t kEndOfFile = 0x1A;

std::string Field(const uint8_t* p, size_t n) {
  std::string s(reinterpret_cast<const char*>(p), n);
  // Some editors stop a field at a NUL and leave garbage after it.
  s.resize(std::min(s.find('\0'), s.size()));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

uint16_t Word(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t Dword(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutField(std::vector<uint8_t>& out, const std::string& s, size_t n, char pad) {
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(i < s.size() ? s[i] : pad));
}

void PutWord(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

template <size_t N>
std::string NameOf(uint8_t value, const char* const (&names)[N]) {
  return value < N ? names[value] : "unknown";
}

}  // namespace

std::string SauceDataTypeName(uint8_t type) {
  static const char* const kNames[] = {"none",        "character", "bitmap",  "vector",    "audio",
                                       "binary text", "XBin",      "archive", "executable"};
  return NameOf(type, kNames);
}

std::string SauceFileTypeName(uint8_t data_type, uint8_t file_type) {
  static const char* const kCharacter[] = {"ASCII",  "ANSi", "ANSiMation", "RIP script", "PCBoard",
                                           "Avatar", "HTML", "source",     "TundraDraw"};
  static const char* const kBitmap[] = {"GIF", "PCX", "LBM/IFF", "TGA", "FLI", "FLC", "BMP",
                                        "GL",  "DL",  "WPG",     "PNG", "JPG", "MPG", "AVI"};
  static const char* const kVector[] = {"DXF", "DWG", "WPG", "3DS"};
  static const char* const kAudio[] = {
      "MOD",   "669",    "STM",    "S3M",     "MTM",  "FAR", "ULT", "AMF",  "DMF",
      "OKT",   "ROL",    "CMF",    "MID",     "SADT", "VOC", "WAV", "SMP8", "SMP8S",
      "SMP16", "SMP16S", "PATCH8", "PATCH16", "XM",   "HSC", "IT"};
  static const char* const kArchive[] = {"ZIP", "ARJ", "LZH", "ARC", "TAR",
                                         "ZOO", "RAR", "UC2", "PAK", "SQZ"};
  switch (data_type) {
    case kSauceDataTypeCharacter:
      return NameOf(file_type, kCharacter);
    case 2:
      return NameOf(file_type, kBitmap);
    case 3:
      return NameOf(file_type, kVector);
    case 4:
      return NameOf(file_type, kAudio);
    case 7:
      return NameOf(file_type, kArchive);
    case kSauceDataTypeBinaryText:
      return "binary text " + std::to_string(file_type * 2) + " columns wide";
    default:
      return file_type == 0 ? "none" : "unknown";
  }
}

std::string SauceIsoDate(const std::string& date) {
  if (date.size() != 8) return "";
  for (const char c : date) {
    if (c < '0' || c > '9') return "";
  }
  const int year = std::stoi(date.substr(0, 4));
  const int month = std::stoi(date.substr(4, 2));
  const int day = std::stoi(date.substr(6, 2));
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year == 0 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return "";
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return "";
  return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

SauceSplit ReadSauce(const uint8_t* data, size_t size) {
  SauceSplit split;
  split.content_size = size;
  if (size < kSauceBytes) return split;
  const uint8_t* r = data + size - kSauceBytes;
  // Only version "00" was ever defined; the version digits are part of the check.
  if (std::memcmp(r, kSauceId, 7) != 0) return split;

  Sauce s;
  s.title = Field(r + 7, kSauceTitleBytes);
  s.author = Field(r + 42, 20);
  s.group = Field(r + 62, 20);
  s.date = Field(r + 82, 8);
  s.file_size = Dword(r + 90);
  s.data_type = r[94];
  s.file_type = r[95];
  for (size_t i = 0; i < 4; ++i) s.tinfo[i] = Word(r + 96 + 2 * i);
  const size_t comment_lines = r[104];
  s.flags = r[105];
  s.font_name = Field(r + 106, 22);

  size_t start = size - kSauceBytes;
  if (comment_lines > 0) {
    const size_t block = 5 + comment_lines * kSauceCommentLineBytes;
    if (block <= start && std::memcmp(data + start - block, kCommentId, 5) == 0) {
      start -= block;
      for (size_t i = 0; i < comment_lines; ++i) {
        s.comments.push_back(
            Field(data + start + 5 + i * kSauceCommentLineBytes, kSauceCommentLineBytes));
      }
    } else {
      s.comments_missing = true;
    }
  }
  if (start > 0 && data[start - 1] == kEndOfFile) --start;
  split.content_size = start;
  split.sauce = std::move(s);
  return split;
}

std::vector<uint8_t> EncodeSauce(const Sauce& sauce) {
  std::vector<uint8_t> out;
  out.push_back(kEndOfFile);
  const size_t lines = std::min<size_t>(sauce.comments.size(), 255);
  if (lines > 0) {
    PutField(out, kCommentId, 5, ' ');
    for (size_t i = 0; i < lines; ++i)
      PutField(out, sauce.comments[i], kSauceCommentLineBytes, ' ');
  }
  PutField(out, kSauceId, 7, ' ');
  PutField(out, sauce.title, kSauceTitleBytes, ' ');
  PutField(out, sauce.author, 20, ' ');
  PutField(out, sauce.group, 20, ' ');
  PutField(out, sauce.date, 8, ' ');
  PutWord(out, sauce.file_size, 4);
  out.push_back(sauce.data_type);
  out.push_back(sauce.file_type);
  for (uint16_t t : sauce.tinfo) PutWord(out, t, 2);
  out.push_back(static_cast<uint8_t>(lines));
  out.push_back(sauce.flags);
  PutField(out, sauce.font_name, 22, '\0');
  return out;
}

}  // namespace emag::dat
