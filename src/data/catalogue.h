// The menu catalogue: four menus, each backed by one DAT file whose records are its items, and
// the menu-bar titles of the four menus.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/data/dat_reader.h"

namespace emag::data {

inline constexpr uint8_t kMenuCount = 4;
inline constexpr uint8_t kMaxMenuItems = 20;
inline constexpr uint8_t kMenuTitleWidth = 20;

struct Menu {
  std::string FileName;
  // Slots 1 to 20 hold the titles of records 1 to 20, each exactly 20 characters; slot 0 is
  // unused, and slots above ItemCount hold nothing meaningful.
  std::array<std::string, kMaxMenuItems + 1> Titles;
  uint8_t ItemCount = 0;
};

// The menu-bar titles, each exactly 20 characters with its pipe codes: menu 1 normal, menu 1
// highlighted, menu 2 normal, and so on.
extern const std::array<std::string_view, 2 * kMenuCount> MenuTitles;

class MenuCatalogue {
 public:
  // Menus are numbered 1 to 4 in menu-bar order.
  Menu& menu(uint8_t n) { return menus_.at(n); }
  const Menu& menu(uint8_t n) const { return menus_.at(n); }

  // Reads the title of every record of the four menu files, up to 20 per menu. A missing file
  // or one without records gives an empty menu; nothing is reported.
  void LoadCatalogue(DatReader& reader);

 private:
  std::array<Menu, kMenuCount + 1> menus_;  // index 0 unused
};

}  // namespace emag::data
