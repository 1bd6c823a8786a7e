// The menu screen's interactive part: the menu bar on row 1 and the drop-down box of the open
// menu, all written through WritePipe, so every colour comes from a pipe code.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "src/data/catalogue.h"
#include "src/screen/console_objects.h"

namespace emag::screen {

// The drop-down's frame pieces. DBh is the full block, DFh the upper and DCh the lower half
// block; with bright backgrounds on, 8Fh and F8h show white on dark grey and dark grey on
// white, so the box reads as a raised panel lit from the top left.
inline constexpr std::string_view DropTop =
    "|7F\xDB\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF|8F\xDF";
inline constexpr std::string_view DropItem = "|7F\xDB |70";
inline constexpr std::string_view DropCurrent = "|7F\xDB |7F";
inline constexpr std::string_view DropRight = "|78\xDB";
inline constexpr std::string_view DropBottom =
    "|F8\xDC|78\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDB";

// Draws the bar with menu `CurrentMenu` (1 to 4) highlighted and that menu's drop-down with
// item `CurrentItem` highlighted. Erases nothing: before another menu is drawn, the caller
// restores the screen from row 2 down.
// `titles` holds each menu's title in its normal and its highlighted form, menu 1 first.
void DrawMenus(ScreenWriter& writer, const data::MenuCatalogue& catalogue, uint8_t CurrentMenu,
               uint8_t CurrentItem,
               const std::array<std::string_view, 2 * data::kMenuCount>& titles = data::MenuTitles);

}  // namespace emag::screen
