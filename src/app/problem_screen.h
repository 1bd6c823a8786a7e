// The problem screen: what the window shows instead of the magazine when emag was started from
// a file manager and the issue cannot be opened. It runs on the emulated machine as a small
// program of its own, in the same text mode as the reader: a title row, the problem in a few
// lines, and for a pack the list of its issues, one chosen with Up, Down and Enter (or a click,
// which the window turns into those keys), Esc leaving.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "src/driver/shown.h"
#include "src/host/common/pointer_keys.h"
#include "src/pc/machine.h"

namespace emag::app {

struct Problem {
  std::string title;                 // what the title row names (the path), UTF-8
  std::string message;               // the problem, UTF-8
  std::vector<std::string> choices;  // a pack's issues; empty for a problem with no choice
};

// The list's first row on the screen and its number of rows.
inline constexpr int kChoiceTop = 9;
inline constexpr int kChoiceRows = 14;
// At most this many issues are listed (the exit code tells which one was chosen).
inline constexpr size_t kMaxChoices = 250;

// The screen as a program for the machine: it ends with exit code 1 + the index of the issue
// chosen, or 0 for Esc. It tells `observer` the highlighted choice (item, from 1, of
// item_count) and the first one the list shows (top_row, from 0), as the menus' value.
void RunProblemScreen(pc::Machine& machine, const Problem& problem,
                      driver::ShownObserver& observer);

// The keys (USB HID usages) a click at `cell` stands for on the problem screen `shown` reports:
// on a listed issue, Down or Up to it, then Enter.
std::vector<uint16_t> ProblemClickKeys(const driver::Shown& shown, host::TextCell cell);

}  // namespace emag::app
