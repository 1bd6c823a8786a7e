#include "src/driver/menu_logic.h"

namespace emag::driver {

PulseState PulseStep(PulseState pulse) {
  pulse.PulseLevel =
      static_cast<uint8_t>(pulse.PulseRising ? pulse.PulseLevel + 1 : pulse.PulseLevel - 1);
  if (pulse.PulseLevel == kPulseHigh) pulse.PulseRising = !pulse.PulseRising;
  if (pulse.PulseLevel == kPulseLow) pulse.PulseRising = !pulse.PulseRising;
  return pulse;
}

uint8_t NextItem(uint8_t CurrentItem, uint8_t ItemCount) {
  return ItemCount > CurrentItem ? static_cast<uint8_t>(CurrentItem + 1) : 1;
}

uint8_t PreviousItem(uint8_t CurrentItem, uint8_t ItemCount) {
  return CurrentItem > 1 ? static_cast<uint8_t>(CurrentItem - 1) : ItemCount;
}

uint8_t NextMenu(uint8_t CurrentMenu) {
  return CurrentMenu >= 4 ? 1 : static_cast<uint8_t>(CurrentMenu + 1);
}

uint8_t PreviousMenu(uint8_t CurrentMenu) {
  return CurrentMenu > 1 ? static_cast<uint8_t>(CurrentMenu - 1) : 4;
}

}  // namespace emag::driver
