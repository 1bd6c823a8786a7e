// The rows of a record whose text may hold one of a few literals, found in the cells
// themselves, before any of them is turned into text: what lets `grep` skip the rows, and the
// records, that no match can be in, as grep's search for a pattern's literal does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace emag::dat {

// The code page 437 characters that one character of a literal may be.
using CellSet = std::array<bool, 256>;

class CellTextFinder {
 public:
  // The vectors the search compares cells in: the widest the processor has (AVX2 or SSE2),
  // SSE2's, or none, cell by cell. All find the same rows.
  enum class Vectors { kWidest, kSse2, kNone };

  // Each literal is one CellSet a character. A literal with a character that no cell shows is
  // found nowhere.
  explicit CellTextFinder(const std::vector<std::vector<CellSet>>& literals,
                          Vectors vectors = Vectors::kWidest);

  // Sets rows[y] to 1 for each row y of the `bytes` bytes of cells at `cells` (80 cells of
  // character and attribute a row) in which one of the literals starts; it may run on into
  // the next row. `rows` holds a flag for every row, a cut last one too: the blanks that fill
  // it out as text are left out at its end, so its text is made of the cells there are.
  void MarkRows(const uint8_t* cells, size_t bytes, std::vector<uint8_t>& rows) const;

 private:
  struct Literal {
    std::vector<CellSet> sets;
    // The two characters, of the fewest and the rarest cells, that a first pass looks for
    // together (the same one for a literal of one character), and their cells, the last
    // repeated to fill four.
    size_t first = 0, second = 0;
    std::array<uint8_t, 4> first_cells{}, second_cells{};
    size_t first_count = 0, second_count = 0;  // how many of them differ
    bool paired = false;                       // both have at most four cells
  };

  void Mark(const Literal& literal, const uint8_t* cells, size_t bytes, uint8_t* rows) const;

  std::vector<Literal> literals_;
  Vectors vectors_;
};

}  // namespace emag::dat
