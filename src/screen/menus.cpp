#include "src/screen/menus.h"

#include <string>

#include "src/data/strings.h"

namespace emag::screen {
namespace {

// Bar segments are padded by stored length, pipe codes included: 20 cells for menus 1 to 3,
// 17 for menu 4, whose title carries one more code.
constexpr uint8_t kBarSegment = 26;
// The item prefix and the title padded together to 24 characters keep 16 of the title's 20.
constexpr uint8_t kDropRowText = 24;

std::string DropRow(std::string_view prefix, const std::string& title) {
  std::string row(prefix);
  row += title;
  return data::PadRight(row, kDropRowText, ' ') + std::string(DropRight);
}

}  // namespace

void DrawMenus(ScreenWriter& writer, const data::MenuCatalogue& catalogue, uint8_t CurrentMenu,
               uint8_t CurrentItem,
               const std::array<std::string_view, 2 * data::kMenuCount>& titles) {
  std::string bar;
  for (uint8_t k = 1; k <= data::kMenuCount; ++k) {
    const std::string_view title = titles[(k - 1) * 2 + (k == CurrentMenu ? 1 : 0)];
    // The first title's lead space is appended, not concatenated: " " + std::string trips
    // GCC 12's -Wrestrict in optimised builds.
    std::string segment = k == 1 ? " " : "";
    bar += data::PadRight(segment.append(title), kBarSegment, ' ');
  }
  writer.WritePipe(1, 1, bar);

  const data::Menu& menu = catalogue.menu(CurrentMenu);
  const auto x = static_cast<uint8_t>((CurrentMenu - 1) * 20 + 1);
  writer.WritePipe(x, 2, DropTop);
  for (uint8_t i = 1; i <= menu.ItemCount; ++i) {
    writer.WritePipe(x, static_cast<uint8_t>(i + 2), DropRow(DropItem, menu.Titles[i]));
  }
  // Item 0, which Up leaves in an empty menu, has no title slot, so no row is highlighted.
  if (CurrentItem >= 1) {
    writer.WritePipe(x, static_cast<uint8_t>(CurrentItem + 2),
                     DropRow(DropCurrent, menu.Titles.at(CurrentItem)));
  }
  // One row below the last item; an empty menu closes directly under its top edge.
  writer.WritePipe(x, static_cast<uint8_t>(menu.ItemCount + 3), DropBottom);
}

}  // namespace emag::screen
