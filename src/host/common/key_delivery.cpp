/*
 * Passes the input gathered over a frame to the emulated keyboard and keeps the typematic in step
 * with it.
 */
#include "src/host/common/key_delivery.h"

namespace emag::host {

void DeliverKeys(pc::Machine& machine, std::vector<uint16_t>& keys, bool& ctrl_break,
                 bool held_down, Typematic& typematic, std::vector<uint16_t>* unrepeated) {
  if (ctrl_break) machine.CtrlBreak();
  ctrl_break = false;
  for (uint16_t word : keys) machine.keyboard().Push(word);
  if (unrepeated != nullptr) {
    for (uint16_t word : *unrepeated) machine.keyboard().Push(word);
    unrepeated->clear();
  }
  // Must run before keys.clear(), as it reads the last word; the wheel's words never start a
  // repeat.
  if (!keys.empty()) typematic.Press(keys.back(), machine.now_dots());
  if (!held_down) typematic.Release();
  keys.clear();
  for (int n = typematic.Due(machine.now_dots()); n > 0; --n) {
    machine.keyboard().Push(typematic.word());
  }
}

}  // namespace emag::host
