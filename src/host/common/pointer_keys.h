// Pointer and touch as the magazine's own keys: which keys a click or tap on a cell of the text
// screen stands for, and which a drag of an article does, from what the program says it shows
// (driver::Shown) and the screen's fixed layout. Every host that takes a pointer uses these, so
// a click does in each exactly what its keys do.
//
// The layout: the menu bar is row 0, menu m's title in columns 20 (m - 1) to 20 m - 1; the open
// menu's drop-down is those 20 columns from row 1 (its top edge) to row item_count + 2 (its
// bottom edge), item i on row i + 1. The viewer shows 20 article rows above its five-row header
// (rows 20 to 24).
#pragma once

#include <cstdint>
#include <vector>

#include "src/driver/shown.h"

namespace emag::host {

// A cell of the 80x25 text screen, from (0, 0) at the top left. Hosts turn their pixels into
// cells; a point outside the picture is no cell at all.
struct TextCell {
  int column = 0;
  int row = 0;
};

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kArticleRows = 20;  // the viewer's rows above its header
// The reader's fastest scroll, in scan lines a frame.
inline constexpr int kMaxScrollSpeed = 4;

// The keys (USB HID usages, key_map.h) that a click or tap at `cell` stands for, in order:
// - starting and the intro: Space, which ends the intro;
// - a menu title on the bar: Right or Left to that menu (the shorter way round);
// - an item of the open drop-down: Down or Up to it (the shorter way round), then Enter;
// - the drop-down's edges: nothing; anywhere else on the menu screen: Esc;
// - the viewer's header: Esc; its article: nothing (a drag scrolls it);
// - other screens: nothing.
std::vector<uint16_t> ClickKeys(const driver::Shown& shown, TextCell cell);

// Whether a press at `cell` may start dragging the open article.
bool StartsDrag(const driver::Shown& shown, TextCell cell);

// The speed a drag asks of the article: `scan_lines_per_frame` is how fast the pointer moves
// up the screen (the article follows it, so up is towards the end), rounded to whole scan
// lines and held to the reader's four.
int DragSpeed(double scan_lines_per_frame);

// The presses of Down (faster towards the end) or Up that take the article from the motion it
// has (`shown.velocity`) to `speed`; none outside the viewer or for an article of fewer than
// 21 rows, which never moves.
std::vector<uint16_t> DragKeys(const driver::Shown& shown, int speed);

}  // namespace emag::host
