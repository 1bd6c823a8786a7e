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

}  // namespace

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
