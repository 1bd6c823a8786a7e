#include "src/host/terminal/row_shift.h"

#include <algorithm>

namespace emag::host::terminal {

namespace {

bool SameRow(const Picture& a, int row_a, const Picture& b, int row_b) {
  return std::equal(a.cells.begin() + row_a * kColumns, a.cells.begin() + (row_a + 1) * kColumns,
                    b.cells.begin() + row_b * kColumns);
}

}  // namespace

std::optional<RowShift> FindRowShift(const Picture& shown, const Picture& next, int max_rows,
                                     int min_rows) {
  std::optional<RowShift> best;
  int best_saved = min_rows - 1;
  for (int by = -max_rows; by <= max_rows; ++by) {
    if (by == 0) continue;
    // Runs of rows whose content is the shown row `by` away; a run's worth is the rows in it
    // that differ from the shown row in their own place.
    int first = -1;
    int saved = 0;
    for (int row = 0; row <= kRows; ++row) {
      const int from = row + by;
      const bool moved =
          row < kRows && from >= 0 && from < kRows && SameRow(next, row, shown, from);
      if (moved) {
        if (first < 0) {
          first = row;
          saved = 0;
        }
        if (!SameRow(next, row, shown, row)) ++saved;
        continue;
      }
      if (first >= 0 && saved > best_saved) {
        best_saved = saved;
        best = RowShift{first, row - 1, by};
      }
      first = -1;
    }
  }
  return best;
}

}  // namespace emag::host::terminal
