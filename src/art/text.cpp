#include "src/art/text.h"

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

// Characters that code page 437 lacks but plain text often holds, as what a typist would put
// instead: typographic quotes and dashes, the ellipsis, the wider spaces, the euro sign, and
// the Latin-1 letters the code page has no accented form of. Sorted by code point.
constexpr std::pair<char32_t, const char*> kTransliterations[] = {
    {0x00A0, " "},  {0x00A4, "*"},   {0x00A6, "|"},   {0x00A8, "\""}, {0x00A9, "(C)"},
    {0x00AD, ""},   {0x00AE, "(R)"}, {0x00AF, "-"},   {0x00B3, "3"},  {0x00B4, "'"},
    {0x00B8, ","},  {0x00B9, "1"},   {0x00BE, "3/4"}, {0x00C0, "A"},  {0x00C1, "A"},
    {0x00C2, "A"},  {0x00C3, "A"},   {0x00C8, "E"},   {0x00CA, "E"},  {0x00CB, "E"},
    {0x00CC, "I"},  {0x00CD, "I"},   {0x00CE, "I"},   {0x00CF, "I"},  {0x00D0, "D"},
    {0x00D2, "O"},  {0x00D3, "O"},   {0x00D4, "O"},   {0x00D5, "O"},  {0x00D7, "x"},
    {0x00D8, "O"},  {0x00D9, "U"},   {0x00DA, "U"},   {0x00DB, "U"},  {0x00DD, "Y"},
    {0x00DE, "Th"}, {0x00E3, "a"},   {0x00F0, "d"},   {0x00F5, "o"},  {0x00F8, "o"},
    {0x00FD, "y"},  {0x00FE, "th"},  {0x0152, "OE"},  {0x0153, "oe"}, {0x0160, "S"},
    {0x0161, "s"},  {0x0178, "Y"},   {0x017D, "Z"},   {0x017E, "z"},  {0x02C6, "^"},
    {0x02DC, "~"},  {0x2002, " "},   {0x2003, " "},   {0x2004, " "},  {0x2005, " "},
    {0x2006, " "},  {0x2007, " "},   {0x2008, " "},   {0x2009, " "},  {0x200A, " "},
    {0x200B, ""},   {0x200C, ""},    {0x200D, ""},    {0x2010, "-"},  {0x2011, "-"},
    {0x2012, "-"},  {0x2013, "-"},   {0x2014, "-"},   {0x2015, "-"},  {0x2018, "'"},
    {0x2019, "'"},  {0x201A, ","},   {0x201B, "'"},   {0x201C, "\""}, {0x201D, "\""},
    {0x201E, "\""}, {0x201F, "\""},  {0x2026, "..."}, {0x202F, " "},  {0x2032, "'"},
    {0x2033, "\""}, {0x2039, "<"},   {0x203A, ">"},   {0x2060, ""},   {0x20AC, "EUR"},
    {0x2122, "TM"}, {0x2212, "-"},   {0xFEFF, ""},
};

const char* Transliteration(char32_t cp) {
  const auto* end = std::end(kTransliterations);
  const auto* it = std::lower_bound(std::begin(kTransliterations), end, cp,
                                    [](const std::pair<char32_t, const char*>& entry,
                                       char32_t key) { return entry.first < key; });
  return it != end && it->first == cp ? it->second : nullptr;
}

// One character of the text with its place in the file.
struct Glyph {
  uint8_t code;
  int line, column;
  uint8_t attr = kBlankAttr;
};

bool IsPipeDigit(uint8_t code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'F');
}

uint8_t PipeDigitValue(uint8_t code) {
  return static_cast<uint8_t>(code <= '9' ? code - '0' : code - 'A' + 10);
}

// How much the bytes look like UTF-8: whole multi-byte sequences against bytes that fit no
// sequence. Code page 437 art is full of bytes of the second kind (a run of box-drawing
// characters), while UTF-8 text with a stray byte has far more of the first. `has_text` tells
// whether a sequence stands for a character that text would hold (one with a code page 437
// form or a transliteration), which a pair of box-drawing bytes hardly ever does.
bool LooksLikeUtf8(const uint8_t* data, size_t size, bool& has_text) {
  size_t sequences = 0, strays = 0;
  has_text = false;
  for (size_t i = 0; i < size;) {
    const size_t at = i;
    const char32_t cp = DecodeUtf8(data, size, i);
    if (cp == kInvalid) {
      ++strays;
      i = at + 1;
    } else if (i - at > 1) {
      ++sequences;
      if (Transliteration(cp) != nullptr || CodeOf(cp) >= 0) has_text = true;
    }
  }
  return strays == 0 || sequences > strays;
}

// Reads the bytes as UTF-8 into code page 437: a character the code page lacks becomes its
// transliteration, or "?" with a warning naming its place, as does a byte that is not UTF-8.
void DecodeAsUtf8(const uint8_t* data, size_t size, std::vector<Glyph>& out,
                  std::vector<ArtWarning>& warnings) {
  size_t i = 0;
  int line = 1, column = 1;
  while (i < size) {
    const size_t at = i;
    const char32_t cp = DecodeUtf8(data, size, i);
    char what[96];
    std::string text;
    if (cp == kInvalid) {
      i = at + 1;
      std::snprintf(what, sizeof what, "byte %02Xh is not UTF-8; written as ?", data[at]);
      warnings.push_back({what, line, column});
      text.assign(1, '?');  // not = "?": GCC 12 -O3 sees a false -Wrestrict there
    } else if (const char* replacement = Transliteration(cp)) {
      text = replacement;
    } else if (const int code = CodeOf(cp); code >= 0) {
      text = std::string(1, static_cast<char>(code));
    } else {
      std::string shown;
      common::AppendUtf8(cp, shown);
      std::snprintf(what, sizeof what, "U+%04X (%s) has no code page 437 character; written as ?",
                    static_cast<unsigned>(cp), shown.c_str());
      warnings.push_back({what, line, column});
      text.assign(1, '?');  // not = "?": GCC 12 -O3 sees a false -Wrestrict there
    }
    for (char c : text) out.push_back({static_cast<uint8_t>(c), line, column});
    if (cp == U'\n')
      ++line, column = 1;
    else
      ++column;
  }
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

// The text's lines, tabs expanded to spaces (stops every 8 columns), carriage returns left
// out, up to the 1Ah that ends a DOS text file. With `pipe_codes`, a pipe code takes no cell
// and colours what follows it on its line; a "|" without two digits after it is a character.
std::vector<std::vector<Glyph>> SplitLines(const std::vector<Glyph>& glyphs, bool pipe_codes) {
  std::vector<std::vector<Glyph>> lines(1);
  uint8_t attr = kBlankAttr;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    if (g.code == 0x1A) break;
    if (pipe_codes && g.code == '|' && i + 2 < glyphs.size() && IsPipeDigit(glyphs[i + 1].code) &&
        IsPipeDigit(glyphs[i + 2].code)) {
      attr = static_cast<uint8_t>(PipeDigitValue(glyphs[i + 1].code) << 4 |
                                  PipeDigitValue(glyphs[i + 2].code));
      i += 2;
    } else if (g.code == '\n') {
      lines.emplace_back();
      attr = kBlankAttr;
    } else if (g.code == '\t') {
      do {
        lines.back().push_back({' ', g.line, g.column, attr});
      } while (lines.back().size() % 8 != 0);
    } else if (g.code != '\r') {
      lines.back().push_back({g.code, g.line, g.column, attr});
    }
  }
  if (lines.back().empty()) lines.pop_back();  // the break after the last line starts none
  return lines;
}

// A line longer than the screen, broken at spaces into rows of at most 80 columns; each
// further row keeps the line's indentation. A word longer than a row is broken where it must.
std::vector<std::vector<Glyph>> WrapLine(const std::vector<Glyph>& line) {
  size_t indent = 0;
  while (indent < line.size() && line[indent].code == ' ') ++indent;
  if (indent > kColumns / 2) indent = 0;
  std::vector<std::vector<Glyph>> rows;
  size_t at = 0;
  while (at < line.size()) {
    const size_t lead = rows.empty() ? 0 : indent;
    const size_t room = kColumns - lead;
    if (line.size() - at <= room) {
      rows.emplace_back(line.begin() + static_cast<std::ptrdiff_t>(at), line.end());
      break;
    }
    size_t cut = at + room;  // the first glyph that does not fit
    while (cut > at && line[cut].code != ' ') --cut;
    if (cut == at) cut = at + room;  // one word fills the row
    size_t end = cut;
    while (end > at && line[end - 1].code == ' ') --end;
    rows.emplace_back(line.begin() + static_cast<std::ptrdiff_t>(at),
                      line.begin() + static_cast<std::ptrdiff_t>(end));
    at = cut;
    while (at < line.size() && line[at].code == ' ') ++at;
  }
  for (size_t r = 1; r < rows.size(); ++r) {
    rows[r].insert(rows[r].begin(), indent,
                   Glyph{' ', rows[r][0].line, rows[r][0].column, kBlankAttr});
  }
  return rows;
}

}  // namespace

bool ImportText(const uint8_t* data, size_t size, const ImportOptions& options, Art& art,
                ArtError& error) {
  art = Art{};
  std::vector<Glyph> glyphs;
  const bool bom = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
  bool has_sequences = false;
  if (bom) {
    DecodeAsUtf8(data + 3, size - 3, glyphs, art.warnings);
  } else if (LooksLikeUtf8(data, size, has_sequences)) {
    DecodeAsUtf8(data, size, glyphs, art.warnings);
  } else {
    DecodeAsCp437(data, size, glyphs);
    if (has_sequences) {
      art.warnings.push_back(
          {"the text holds UTF-8 characters but is not UTF-8 throughout; read as code page 437 "
           "(save it as UTF-8 to have them)",
           0, 0});
    }
  }

  std::vector<std::vector<Glyph>> rows;
  for (std::vector<Glyph>& line : SplitLines(glyphs, options.pipe_codes)) {
    if (line.size() <= static_cast<size_t>(kColumns) || options.crop) {
      rows.push_back(std::move(line));
    } else if (options.wrap) {
      for (std::vector<Glyph>& row : WrapLine(line)) rows.push_back(std::move(row));
    } else {
      const Glyph& g = line[kColumns];
      error = {"the line is longer than " + std::to_string(kColumns) +
                   " columns (--wrap breaks it at spaces, --crop cuts it)",
               g.line, g.column};
      return false;
    }
    if (rows.size() > static_cast<size_t>(kMaxRows)) {
      const Glyph& g = rows.back().empty() ? Glyph{0, 0, 0} : rows.back()[0];
      error = {"the text runs past " + std::to_string(kMaxRows) + " rows", g.line, g.column};
      return false;
    }
  }
  GrowRows(art, static_cast<int>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t x = 0; x < rows[r].size() && x < static_cast<size_t>(kColumns); ++x) {
      art.cells[r * kRowBytes + x * 2] = rows[r][x].code;
      art.cells[r * kRowBytes + x * 2 + 1] = rows[r][x].attr;
    }
  }
  return true;
}

std::string ToCp437(std::string_view text) {
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  bool has_sequences = false;
  if (!LooksLikeUtf8(data, text.size(), has_sequences)) return std::string(text);
  std::vector<Glyph> glyphs;
  std::vector<ArtWarning> ignored;
  DecodeAsUtf8(data, text.size(), glyphs, ignored);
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
