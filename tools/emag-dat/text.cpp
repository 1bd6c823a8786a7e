#include "tools/emag-dat/text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "src/common/cp437.h"
#include "src/common/utf8.h"

namespace emag::dat {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one UTF-8 sequence at data[i], strictly (no overlong forms, no surrogates).
char32_t DecodeUtf8(const uint8_t* data, size_t size, size_t& i) {
  const uint8_t b = data[i++];
  if (b < 0x80) return b;
  int extra = 0;
  char32_t cp = 0, min = 0;
  if ((b & 0xE0) == 0xC0)
    extra = 1, cp = b & 0x1F, min = 0x80;
  else if ((b & 0xF0) == 0xE0)
    extra = 2, cp = b & 0x0F, min = 0x800;
  else if ((b & 0xF8) == 0xF0)
    extra = 3, cp = b & 0x07, min = 0x10000;
  else
    return kInvalid;
  for (int k = 0; k < extra; ++k) {
    if (i >= size || (data[i] & 0xC0) != 0x80) return kInvalid;
    cp = cp << 6 | (data[i++] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalid;
  return cp;
}

// Unicode to code page 437, sorted by code point for a binary search.
const std::vector<std::pair<char32_t, uint8_t>>& ReverseTable() {
  static const std::vector<std::pair<char32_t, uint8_t>> table = [] {
    std::vector<std::pair<char32_t, uint8_t>> t;
    for (int c = 0; c < 256; ++c)
      t.emplace_back(common::Cp437ToUnicode(static_cast<uint8_t>(c)), static_cast<uint8_t>(c));
    // Text files use the ASCII controls as controls, not as the symbols the font draws.
    for (char32_t control : {U'\t', U'\n', U'\r', U'\x1A'}) {
      t.emplace_back(control, static_cast<uint8_t>(control));
    }
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

int CodeOf(char32_t cp) {
  const auto& t = ReverseTable();
  auto it = std::lower_bound(t.begin(), t.end(), std::make_pair(cp, uint8_t{0}));
  return it != t.end() && it->first == cp ? it->second : -1;
}

// One character of the text with its place in the file.
struct Glyph {
  uint8_t code;
  int line, column;
};

// Reads the file as UTF-8. Returns false, and where, when it is not UTF-8 or holds a character
// that code page 437 lacks.
bool DecodeAsUtf8(const uint8_t* data, size_t size, std::vector<Glyph>& out, ArtError& error) {
  size_t i = 0;
  int line = 1, column = 1;
  while (i < size) {
    const char32_t cp = DecodeUtf8(data, size, i);
    if (cp == kInvalid) {
      error = {"the text is not valid UTF-8", line, column};
      return false;
    }
    const int code = CodeOf(cp);
    if (code < 0) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
      error = {std::string(name) + " has no code page 437 character", line, column};
      return false;
    }
    out.push_back({static_cast<uint8_t>(code), line, column});
    if (cp == U'\n')
      ++line, column = 1;
    else
      ++column;
  }
  return true;
}

void DecodeAsCp437(const uint8_t* data, size_t size, std::vector<Glyph>& out) {
  int line = 1, column = 1;
  for (size_t i = 0; i < size; ++i) {
    out.push_back({data[i], line, column});
    if (data[i] == '\n')
      ++line, column = 1;
    else
      ++column;
  }
}

}  // namespace

bool ImportText(const uint8_t* data, size_t size, const ImportOptions& options, Art& art,
                ArtError& error) {
  art = Art{};
  std::vector<Glyph> glyphs;
  const bool bom = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
  if (bom) {
    if (!DecodeAsUtf8(data + 3, size - 3, glyphs, error)) return false;
  } else if (!DecodeAsUtf8(data, size, glyphs, error)) {
    glyphs.clear();
    DecodeAsCp437(data, size, glyphs);
  }

  int row = 0, x = 0;
  for (const Glyph& g : glyphs) {
    if (g.code == 0x1A) break;
    if (g.code == '\n') {
      ++row, x = 0;
      continue;
    }
    if (g.code == '\r') continue;
    const int next_x = g.code == '\t' ? (x / 8 + 1) * 8 : x + 1;
    if (next_x > kColumns && !options.crop) {
      error = {"the line is longer than " + std::to_string(kColumns) + " columns", g.line,
               g.column};
      return false;
    }
    if (row >= kMaxRows) {
      error = {"the text runs past " + std::to_string(kMaxRows) + " rows", g.line, g.column};
      return false;
    }
    GrowRows(art, row + 1);
    if (g.code != '\t' && x < kColumns) {
      art.cells[static_cast<size_t>(row) * kRowBytes + static_cast<size_t>(x) * 2] = g.code;
    }
    x = next_x;
  }
  return true;
}

std::string ToCp437(std::string_view text) {
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  std::vector<Glyph> glyphs;
  ArtError ignored;
  if (!DecodeAsUtf8(data, text.size(), glyphs, ignored)) return std::string(text);
  std::string out;
  for (const Glyph& g : glyphs) out.push_back(static_cast<char>(g.code));
  return out;
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    char32_t cp = common::Cp437ToUnicode(static_cast<uint8_t>(c));
    if (cp == 0) cp = U' ';
    common::AppendUtf8(cp, out);
  }
  return out;
}

}  // namespace emag::dat
