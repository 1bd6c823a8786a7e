#include "tools/emag-dat/cell_text_find.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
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

CellTextFinder::CellTextFinder(const std::vector<std::vector<CellSet>>& literals, Vectors vectors)
    : vectors_(vectors) {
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
      literal.first_count = members[literal.first].size();
      literal.second_count = members[literal.second].size();
    }
    literals_.push_back(std::move(literal));
  }
}

namespace {

// One pass over the cells for one literal.
template <typename Literal>
struct Pass {
  const Literal& literal;
  const uint8_t* cells;
  size_t bytes;
  uint8_t* rows;
  size_t last_start;  // the last cell the literal fits from

  bool StartsAt(size_t c) const {
    for (size_t t = 0; t < literal.sets.size(); ++t) {
      if (!literal.sets[t][cells[2 * (c + t)]]) return false;
    }
    return true;
  }
  // Marks the row of cell c; the search goes on from the next row.
  size_t Marked(size_t c) const {
    const size_t row = c / kColumns;
    rows[row] = 1;
    return (row + 1) * kColumns;
  }
  // The cells a paired pass looks at from cell c on reach this many bytes past 2c.
  size_t Reach(size_t vector_bytes) const {
    return 2 * std::max(literal.first, literal.second) + vector_bytes;
  }
  // Tries the cells of `mask`'s even bits, from cell c on: the cell after the pass's step.
  size_t Check(size_t c, uint32_t mask, size_t step_cells) const {
    for (; mask != 0; mask &= mask - 1) {
      const size_t at = c + static_cast<size_t>(__builtin_ctz(mask)) / 2;
      if (at <= last_start && StartsAt(at)) return Marked(at);
    }
    return c + step_cells;
  }
};

// The paired passes: a step compares the characters of the literal's two chosen places in a
// vector of cells with their cells; only the even bytes, the characters, count. Each returns
// the cell the rest of the search goes on from.
#if defined(__SSE2__)
// A vector of bytes where `v` holds one of the N cells of `members`.
template <int N>
__m128i Hits128(__m128i v, const __m128i* members) {
  __m128i hits = _mm_cmpeq_epi8(v, members[0]);
  for (int i = 1; i < N; ++i) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, members[i]));
  return hits;
}

template <int NFirst, int NSecond, typename Literal>
size_t PairedSse2(const Pass<Literal>& pass) {
  __m128i first[4], second[4];
  for (size_t i = 0; i < 4; ++i) {
    first[i] = _mm_set1_epi8(static_cast<char>(pass.literal.first_cells[i]));
    second[i] = _mm_set1_epi8(static_cast<char>(pass.literal.second_cells[i]));
  }
  const uint8_t* at_first = pass.cells + 2 * pass.literal.first;
  const uint8_t* at_second = pass.cells + 2 * pass.literal.second;
  const size_t reach = pass.Reach(sizeof(__m128i));
  size_t c = 0;
  while (c <= pass.last_start && 2 * c + reach <= pass.bytes) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at_first + 2 * c));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at_second + 2 * c));
    const auto mask = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(Hits128<NFirst>(x, first), Hits128<NSecond>(y, second))));
    c = pass.Check(c, mask & 0x5555u, sizeof(__m128i) / 2);
  }
  return c;
}
#endif

#if defined(__x86_64__)
template <int N>
__attribute__((target("avx2"))) inline __m256i Hits256(__m256i v, const __m256i* members) {
  __m256i hits = _mm256_cmpeq_epi8(v, members[0]);
  for (int i = 1; i < N; ++i) hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(v, members[i]));
  return hits;
}

template <int NFirst, int NSecond, typename Literal>
__attribute__((target("avx2"))) size_t PairedAvx2(const Pass<Literal>& pass) {
  __m256i first[4], second[4];
  for (size_t i = 0; i < 4; ++i) {
    first[i] = _mm256_set1_epi8(static_cast<char>(pass.literal.first_cells[i]));
    second[i] = _mm256_set1_epi8(static_cast<char>(pass.literal.second_cells[i]));
  }
  const uint8_t* at_first = pass.cells + 2 * pass.literal.first;
  const uint8_t* at_second = pass.cells + 2 * pass.literal.second;
  const size_t reach = pass.Reach(sizeof(__m256i));
  size_t c = 0;
  while (c <= pass.last_start && 2 * c + reach <= pass.bytes) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at_first + 2 * c));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at_second + 2 * c));
    const auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(Hits256<NFirst>(x, first), Hits256<NSecond>(y, second))));
    c = pass.Check(c, mask & 0x55555555u, sizeof(__m256i) / 2);
  }
  return c;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}
#endif

// The paired pass for the numbers of cells of the two places (one, two, or up to four), in the
// widest vectors the processor has.
template <int NFirst, int NSecond, typename Literal>
size_t PairedOf(const Pass<Literal>& pass, bool widest) {
#if defined(__x86_64__)
  if (widest && HasAvx2()) return PairedAvx2<NFirst, NSecond>(pass);
#endif
  (void)widest;
#if defined(__SSE2__)
  return PairedSse2<NFirst, NSecond>(pass);
#else
  (void)pass;
  return 0;
#endif
}

template <int NFirst, typename Literal>
size_t PairedOf(const Pass<Literal>& pass, bool widest) {
  switch (pass.literal.second_count) {
    case 1:
      return PairedOf<NFirst, 1>(pass, widest);
    case 2:
      return PairedOf<NFirst, 2>(pass, widest);
    default:
      return PairedOf<NFirst, 4>(pass, widest);
  }
}

template <typename Literal>
size_t Paired(const Pass<Literal>& pass, bool widest) {
  switch (pass.literal.first_count) {
    case 1:
      return PairedOf<1>(pass, widest);
    case 2:
      return PairedOf<2>(pass, widest);
    default:
      return PairedOf<4>(pass, widest);
  }
}

}  // namespace

void CellTextFinder::Mark(const Literal& literal, const uint8_t* cells, size_t bytes,
                          uint8_t* rows) const {
  const size_t length = literal.sets.size();
  const size_t cell_count = (bytes + 1) / 2;  // a cut last cell still has its character
  if (cell_count < length) return;
  const Pass<Literal> pass{literal, cells, bytes, rows, cell_count - length};
  size_t c = 0;
  if (literal.paired && vectors_ != Vectors::kNone) c = Paired(pass, vectors_ == Vectors::kWidest);
  // The cells a paired pass leaves, or all of them.
  const CellSet& rarest = literal.sets[literal.first];
  while (c <= pass.last_start) {
    if (rarest[cells[2 * (c + literal.first)]] && pass.StartsAt(c)) {
      c = pass.Marked(c);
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
