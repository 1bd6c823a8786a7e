// The main menu loop's decisions, free of side effects: the glow of the open menu's title and
// the wrap-around of items and menus. All values are unsigned bytes, as the loop keeps them.
#pragma once

#include <cstdint>

namespace emag::driver {

inline constexpr uint8_t kPulseHigh = 63;
inline constexpr uint8_t kPulseLow = 31;

struct PulseState {
  uint8_t PulseLevel = 0;  // grey level of palette entry 58, 31 to 63; entry 59 gets half
  bool PulseRising = false;
};

// One step of the triangle between 31 and 63: move one level, then turn at either end.
PulseState PulseStep(PulseState pulse);

// Down: the next item, after the last (or in an empty menu) item 1.
uint8_t NextItem(uint8_t CurrentItem, uint8_t ItemCount);
// Up: the previous item, before item 1 the last one (0 in an empty menu).
uint8_t PreviousItem(uint8_t CurrentItem, uint8_t ItemCount);
// Right and Left over the four menus.
uint8_t NextMenu(uint8_t CurrentMenu);
uint8_t PreviousMenu(uint8_t CurrentMenu);

}  // namespace emag::driver
