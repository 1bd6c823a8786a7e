// What the program shows, as a plain value: which screen is up, the highlighted menu and item,
// the open article and the row at its top. The program hands it to an observer whenever it
// changes; the observer is the caller's (a host shows it, links to it or reads it out) and is
// never asked anything back, so no frame, dump or tick of the emulated clock depends on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace emag::driver {

enum class Screen : uint8_t {
  kStarting,  // loading the catalogue, before the intro's first picture
  kIntro,
  kMenus,
  kViewer,
  kExit,
};

// "starting", "intro", "menus", "viewer", "exit".
constexpr std::string_view ScreenName(Screen screen) {
  switch (screen) {
    case Screen::kIntro:
      return "intro";
    case Screen::kMenus:
      return "menus";
    case Screen::kViewer:
      return "viewer";
    case Screen::kExit:
      return "exit";
    case Screen::kStarting:
      break;
  }
  return "starting";
}

struct Shown {
  Screen screen = Screen::kStarting;
  // The highlighted menu (1 to 4) and item (from 1; 0 in an empty menu after Up), 0 before the
  // menus first show; they stay while an article of theirs is open and on the exit screen.
  int menu = 0;
  int item = 0;
  int item_count = 0;  // the highlighted menu's items, which its drop-down lists
  // Titles as the screen shows them: the code page 437 bytes, without pipe codes and
  // the blanks that pad them.
  std::string menu_title;
  std::string item_title;  // empty for an item the menu does not hold
  // In the viewer: the open article's record title, the article row at the top of the display
  // (from 0), the article's number of rows (its bytes over 160, a part row counted) and its
  // motion in scan lines a frame (positive towards the end, at most 4 either way).
  std::string article_title;
  int top_row = 0;
  int rows = 0;
  int velocity = 0;

  bool operator==(const Shown& other) const = default;
};

class ShownObserver {
 public:
  virtual ~ShownObserver() = default;
  // Called with each new value, only when it differs from the last one.
  virtual void Showing(const Shown& shown) = 0;
};

}  // namespace emag::driver
