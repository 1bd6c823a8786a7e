#include "src/host/common/pointer_keys.h"

#include <algorithm>
#include <cmath>

#include "src/host/common/key_map.h"

namespace emag::host {
namespace {

constexpr int kMenuColumns = 20;
constexpr int kMenus = 4;
constexpr uint16_t kSpace = 0x2C;
// Fewer rows than this never move: the viewer keeps its motion at rest.
constexpr int kMovingRows = kArticleRows + 1;

// `count` presses of `forward`, or of `back` when the other way round (over the wrap of
// `size`) is shorter.
void Steps(int from, int to, int size, uint16_t forward, uint16_t back,
           std::vector<uint16_t>& keys) {
  if (size <= 0 || from == to) return;
  const int ahead = ((to - from) % size + size) % size;
  const bool go_forward = ahead <= size - ahead;
  keys.insert(keys.end(), static_cast<size_t>(go_forward ? ahead : size - ahead),
              go_forward ? forward : back);
}

bool OnScreen(TextCell cell) {
  return cell.column >= 0 && cell.column < kTextColumns && cell.row >= 0 && cell.row < kTextRows;
}

std::vector<uint16_t> MenuClick(const driver::Shown& shown, TextCell cell) {
  std::vector<uint16_t> keys;
  if (cell.row == 0) {
    const int menu = std::min(cell.column / kMenuColumns, kMenus - 1) + 1;
    Steps(shown.menu, menu, kMenus, usage::kRight, usage::kLeft, keys);
    return keys;
  }
  const int left = (shown.menu - 1) * kMenuColumns;
  const bool in_box = cell.column >= left && cell.column < left + kMenuColumns && cell.row >= 1 &&
                      cell.row <= shown.item_count + 2;
  if (!in_box) return {usage::kEscape};
  const int item = cell.row - 1;
  if (item < 1 || item > shown.item_count) return keys;  // the box's top or bottom edge
  // Item 0 (after Up in an empty menu) counts as the one before item 1.
  Steps(shown.item == 0 ? shown.item_count : shown.item, item, shown.item_count, usage::kDown,
        usage::kUp, keys);
  keys.push_back(usage::kEnter);
  return keys;
}

}  // namespace

std::vector<uint16_t> ClickKeys(const driver::Shown& shown, TextCell cell) {
  if (!OnScreen(cell)) return {};
  switch (shown.screen) {
    case driver::Screen::kStarting:
    case driver::Screen::kIntro:
      // A key pressed while the issue loads waits for the intro, which it ends.
      return {kSpace};
    case driver::Screen::kMenus:
      return MenuClick(shown, cell);
    case driver::Screen::kViewer:
      if (cell.row >= kArticleRows) return {usage::kEscape};
      return {};
    case driver::Screen::kExit:
      break;
  }
  return {};
}

bool StartsDrag(const driver::Shown& shown, TextCell cell) {
  return shown.screen == driver::Screen::kViewer && OnScreen(cell) && cell.row < kArticleRows;
}

int DragSpeed(double scan_lines_per_frame) {
  if (!std::isfinite(scan_lines_per_frame)) return 0;
  const double held =
      std::clamp(scan_lines_per_frame, -double(kMaxScrollSpeed), double(kMaxScrollSpeed));
  return static_cast<int>(std::lround(held));
}

std::vector<uint16_t> DragKeys(const driver::Shown& shown, int speed) {
  if (shown.screen != driver::Screen::kViewer || shown.rows < kMovingRows) return {};
  const int target = std::clamp(speed, -kMaxScrollSpeed, kMaxScrollSpeed);
  const int change = target - shown.velocity;
  return std::vector<uint16_t>(static_cast<size_t>(std::abs(change)),
                               change > 0 ? usage::kDown : usage::kUp);
}

}  // namespace emag::host
