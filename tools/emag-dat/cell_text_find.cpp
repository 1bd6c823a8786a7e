#include "tools/emag-dat/cell_text_find.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <string_view>

#include "src/art/art.h"
#include "tools/emag-dat/cell_text.h"

namespace emag::dat {

namespace {

// How often a cell holds `ch` in an issue's articles and art, roughly: what decides which
// characters of a literal the first pass looks for.
int Commonness(uint8_t ch) {
  constexpr std::string_view kLettersByUse = "etaoinshrdlcumwfgypbvkjxqz";
  if (IsBlankChar(ch)) return 1000;
  if (ch >= 'a' && ch <= 'z') return 130 - 5 * static_cast<int>(kLettersByUse.find(ch));
  if (ch >= 'A' && ch <= 'Z') {
    const auto lower = static_cast<char>(ch - 'A' + 'a');
    return (130 - 5 * static_cast<int>(kLettersByUse.find(lower))) / 8 + 1;
  }
  if (ch >= '0' && ch <= '9') return 10;
  if (ch >= 0xB0 && ch <= 0xDF) return 40;  // shades, boxes and blocks
  return ch < 0x80 ? 8 : 3;
}

}  // namespace

CellTextFinder::CellTextFinder(const std::vector<std::vector<CellSet>>& literals) {
  constexpr size_t kPairedCells = 4;
  for (const std::vector<CellSet>& sets : literals) {
    Literal literal;
    literal.sets = sets;
    std::vector<std::vector<uint8_t>> members(sets.size());
    std::vector<int> commonness(sets.size(), 0);
    bool found_nowhere = sets.empty();
    for (size_t t = 0; t < sets.size(); ++t) {
      for (int ch = 0; ch < 256; ++ch) {
        if (!sets[t][static_cast<size_t>(ch)]) continue;
        members[t].push_back(static_cast<uint8_t>(ch));
        commonness[t] += Commonness(static_cast<uint8_t>(ch));
      }
      if (members[t].empty()) found_nowhere = true;
    }
    if (found_nowhere) continue;
    // The rarest character first; among those of few enough cells for the paired pass when
    // there are any.
    const auto rarest = [&](size_t skip) {
      size_t best = sets.size();
      for (size_t t = 0; t < sets.size(); ++t) {
        if (t == skip || members[t].size() > kPairedCells) continue;
        if (best == sets.size() || commonness[t] < commonness[best]) best = t;
      }
      return best;
    };
    literal.first = rarest(sets.size());
    if (literal.first == sets.size()) {
      literal.first = static_cast<size_t>(std::min_element(commonness.begin(), commonness.end()) -
                                          commonness.begin());
    } else {
      literal.second = sets.size() == 1 ? literal.first : rarest(literal.first);
      literal.paired = literal.second != sets.size();
      if (!literal.paired) literal.second = literal.first;
    }
    const auto fill = [&](size_t t, std::array<uint8_t, 4>& cells) {
      for (size_t i = 0; i < cells.size(); ++i) {
        cells[i] = members[t][std::min(i, members[t].size() - 1)];
      }
    };
    if (literal.paired) {
      fill(literal.first, literal.first_cells);
      fill(literal.second, literal.second_cells);
    }
    literals_.push_back(std::move(literal));
  }
}

void CellTextFinder::Mark(const Literal& literal, const uint8_t* cells, size_t bytes,
                          uint8_t* rows) {
  const size_t length = literal.sets.size();
  const size_t cell_count = (bytes + 1) / 2;  // a cut last cell still has its character
  if (cell_count < length) return;
  const size_t last_start = cell_count - length;
  const auto starts_at = [&](size_t c) {
    for (size_t t = 0; t < length; ++t) {
      if (!literal.sets[t][cells[2 * (c + t)]]) return false;
    }
    return true;
  };
  // Once a row is marked the search goes on from the next one.
  const auto marked = [&](size_t c) {
    const size_t row = c / kColumns;
    rows[row] = 1;
    return (row + 1) * kColumns;
  };
  size_t c = 0;
#if defined(__SSE2__)
  if (literal.paired) {
    // Eight cells a step: the characters of the two chosen places, compared with their cells;
    // only the even bytes, the characters, count.
    struct Splat {
      __m128i cell[4];
    };
    const auto splat = [](const std::array<uint8_t, 4>& members) {
      Splat out;
      for (size_t i = 0; i < 4; ++i) out.cell[i] = _mm_set1_epi8(static_cast<char>(members[i]));
      return out;
    };
    const Splat first = splat(literal.first_cells);
    const Splat second = splat(literal.second_cells);
    const auto hits = [](const uint8_t* at, const Splat& members) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      return _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(v, members.cell[0]), _mm_cmpeq_epi8(v, members.cell[1])),
          _mm_or_si128(_mm_cmpeq_epi8(v, members.cell[2]), _mm_cmpeq_epi8(v, members.cell[3])));
    };
    const size_t reach = 2 * std::max(literal.first, literal.second) + sizeof(__m128i);
    while (c <= last_start && 2 * c + reach <= bytes) {
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(
                      _mm_and_si128(hits(cells + 2 * (c + literal.first), first),
                                    hits(cells + 2 * (c + literal.second), second)))) &
                  0x5555u;
      size_t next = c + sizeof(__m128i) / 2;
      while (mask != 0) {
        const size_t at = c + static_cast<size_t>(__builtin_ctz(mask)) / 2;
        if (at <= last_start && starts_at(at)) {
          next = marked(at);
          break;
        }
        mask &= mask - 1;
      }
      c = next;
    }
  }
#endif
  const CellSet& rarest = literal.sets[literal.first];
  while (c <= last_start) {
    if (rarest[cells[2 * (c + literal.first)]] && starts_at(c)) {
      c = marked(c);
    } else {
      ++c;
    }
  }
}

void CellTextFinder::MarkRows(const uint8_t* cells, size_t bytes,
                              std::vector<uint8_t>& rows) const {
  for (const Literal& literal : literals_) Mark(literal, cells, bytes, rows.data());
}

}  // namespace emag::dat
