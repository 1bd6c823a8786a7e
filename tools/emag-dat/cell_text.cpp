#include "tools/emag-dat/cell_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>

#include "src/art/colours.h"
#include "src/art/text.h"

namespace emag::dat {

namespace {

constexpr uint8_t kDefaultAttr = 0x07;

// Built once: looking each character up is most of what `grep` does per cell.
const std::array<std::string, 256>& Utf8Table() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int c = 0; c < 256; ++c) {
      const auto ch = static_cast<uint8_t>(c);
      t[static_cast<size_t>(c)] =
          IsBlankChar(ch) ? std::string(" ") : Cp437ToUtf8(std::string(1, static_cast<char>(ch)));
    }
    return t;
  }();
  return table;
}

// The ANSI number of an attribute colour's low three bits (red-first, as colours.h explains).
int AnsiNumber(int colour) {
  for (int i = 0; i < 8; ++i) {
    if (kAnsiToAttribute[static_cast<size_t>(i)] == (colour & 7)) return i;
  }
  return 0;
}

void AppendSgr(std::string& out, uint8_t attr, bool bright_backgrounds) {
  const int fg = attr & 0x0F;
  const int bg = bright_backgrounds ? attr >> 4 : attr >> 4 & 7;
  out += "\x1b[0;";
  if (!bright_backgrounds && (attr & 0x80) != 0) out += "5;";
  out += std::to_string((fg >= 8 ? 90 : 30) + AnsiNumber(fg)) + ";" +
         std::to_string((bg >= 8 ? 100 : 40) + AnsiNumber(bg)) + "m";
}

}  // namespace

std::string_view CellUtf8(uint8_t ch) {
  return Utf8Table()[ch];
}

int RowTextEnd(const uint8_t* row) {
  int end = kColumns;
#if defined(__SSE2__)
  // Eight cells a step from the end while they are all blanks; the last step finds the last
  // cell that is not.
  while (end >= 8) {
    const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * (end - 8)));
    const __m128i blank =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(cells, _mm_setzero_si128()),
                                  _mm_cmpeq_epi8(cells, _mm_set1_epi8(0x20))),
                     _mm_cmpeq_epi8(cells, _mm_set1_epi8(static_cast<char>(0xFF))));
    const auto shown = static_cast<unsigned>(~_mm_movemask_epi8(blank)) & 0x5555u;
    if (shown != 0) return end - 8 + (31 - __builtin_clz(shown)) / 2 + 1;
    end -= 8;
  }
#endif
  while (end > 0 && IsBlankChar(row[2 * (end - 1)])) --end;
  return end;
}

void AppendRowText(const uint8_t* row, std::string& out) {
  // The table again as four bytes and a length a character, so that the loop copies a fixed
  // four bytes and moves on by the length: this loop is most of what `grep` costs.
  struct Packed {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<uint8_t, 256> size{};
  };
  static const Packed packed = [] {
    Packed p;
    for (size_t c = 0; c < 256; ++c) {
      const std::string& utf8 = Utf8Table()[c];
      std::copy(utf8.begin(), utf8.end(), p.bytes[c].begin());
      p.size[c] = static_cast<uint8_t>(utf8.size());
    }
    return p;
  }();
  const int end = RowTextEnd(row);
  // No character takes more than three bytes; the last copy writes one byte past them, a run
  // of plain ASCII eight.
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(end) * 3 + 8);
  char* p = out.data() + start;
  int x = 0;
#if defined(__SSE2__)
  // Eight cells a step whose characters are all printable ASCII, which stand for themselves.
  const __m128i low_bytes = _mm_set1_epi16(0x00FF);
  for (; x + 8 <= end; x += 8) {
    const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * x));
    const __m128i chars = _mm_packus_epi16(_mm_and_si128(cells, low_bytes), _mm_setzero_si128());
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(chars, _mm_set1_epi8(0x1F)),
                                            _mm_cmplt_epi8(chars, _mm_set1_epi8(0x7F)));
    if ((_mm_movemask_epi8(printable) & 0xFF) == 0xFF) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), chars);
      p += 8;
      continue;
    }
    for (int i = x; i < x + 8; ++i) {
      const uint8_t ch = row[2 * i];
      std::memcpy(p, packed.bytes[ch].data(), 4);
      p += packed.size[ch];
    }
  }
#endif
  for (; x < end; ++x) {
    const uint8_t ch = row[2 * x];
    std::memcpy(p, packed.bytes[ch].data(), 4);
    p += packed.size[ch];
  }
  out.resize(static_cast<size_t>(p - out.data()));
}

std::string RowText(const uint8_t* row) {
  std::string out;
  AppendRowText(row, out);
  return out;
}

std::string RowAnsi(const uint8_t* row, bool bright_backgrounds) {
  const auto background = [&](int x) {
    const uint8_t attr = row[2 * x + 1];
    return bright_backgrounds ? attr >> 4 : attr >> 4 & 7;
  };
  int end = kColumns;
  while (end > 0 && IsBlankChar(row[2 * (end - 1)]) && background(end - 1) == 0) --end;
  std::string out;
  int current = kDefaultAttr;
  for (int x = 0; x < end; ++x) {
    const uint8_t attr = row[2 * x + 1];
    if (attr != current) {
      AppendSgr(out, attr, bright_backgrounds);
      current = attr;
    }
    out += CellUtf8(row[2 * x]);
  }
  if (current != kDefaultAttr) out += "\x1b[0m";
  return out;
}

}  // namespace emag::dat
