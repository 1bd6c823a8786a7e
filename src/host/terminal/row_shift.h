// Scrolling on the terminal's side: when a band of the next picture is the picture on screen
// moved up or down by a few rows (an article scrolling in the viewer), the terminal can move
// those rows itself, inside a scroll region, and only the rows that came into view need
// writing.
#pragma once

#include <optional>

#include "src/host/terminal/picture.h"

namespace emag::host::terminal {

struct RowShift {
  // Rows `first` to `last` (from 0) of the next picture are rows first + by to last + by of the
  // shown one: `by` > 0 when the content moved up.
  int first = 0;
  int last = 0;
  int by = 0;
  // The scroll region that moves them, from 0: [region_top, region_bottom].
  int region_top() const { return by > 0 ? first : first + by; }
  int region_bottom() const { return by > 0 ? last + by : last; }
  friend bool operator==(const RowShift&, const RowShift&) = default;
};

// The shift of at most `max_rows` rows either way that saves rewriting the most rows that
// changed, if it saves at least `min_rows` of them.
std::optional<RowShift> FindRowShift(const Picture& shown, const Picture& next, int max_rows = 3,
                                     int min_rows = 3);

}  // namespace emag::host::terminal
