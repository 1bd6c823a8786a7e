// Handing the keys a real-time host received to the machine, at a frame boundary.
#pragma once

#include <cstdint>
#include <vector>

#include "src/host/common/pacing.h"
#include "src/pc/machine.h"

namespace emag::host {

// A Ctrl-Break first (and `ctrl_break` cleared), then the key words of `keys` into the BIOS
// buffer, then those of `unrepeated` (words no key holds down, such as the wheel's), both
// emptied. The last of `keys` starts the typematic, which stops at once unless its key is still
// `held_down` (a key pressed and let go within one frame does not repeat); then the repeats
// that have fallen due by the machine's clock go in.
void DeliverKeys(pc::Machine& machine, std::vector<uint16_t>& keys, bool& ctrl_break,
                 bool held_down, Typematic& typematic, std::vector<uint16_t>* unrepeated = nullptr);

}  // namespace emag::host
