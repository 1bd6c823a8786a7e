// The BIOS keyboard service (int 16h) and the system services of int 15h that a program of
// the time used: the wait of AH=86h and DESQview's give-up-time-slice of AX=1000h.
#include "src/pc/machine.h"

namespace emag::pc {

void Machine::Int15(Regs& r) {
  if (r.ah() == 0x86) {  // wait CX:DX microseconds
    const uint64_t us = (static_cast<uint64_t>(r.cx) << 16) | r.dx;
    const uint64_t ticks = (us + kBiosWaitTickUs - 1) / kBiosWaitTickUs;
    Advance(MicrosecondsToDots(ticks * kBiosWaitTickUs));
    r.carry = false;
    return;
  }
  if (r.ax == 0x1000 && config_.environments.desqview) {  // DESQview: give up time slice
    Idle();
    return;
  }
  // Any other function is not supported by this BIOS.
  r.carry = true;
  r.set_ah(0x86);
}

void Machine::Int16(Regs& r) {
  switch (r.ah()) {
    case 0x00:
    case 0x10: {  // read a key, waiting for one
      last_call_ = {};
      std::optional<uint16_t> word = keyboard_.Pop();
      while (!word) {
        AdvanceToNextFrame();
        CheckStop();
        word = keyboard_.Pop();
      }
      r.ax = *word;
      break;
    }
    case 0x01:
    case 0x11: {  // is a key waiting?
      std::optional<uint16_t> word = keyboard_.Peek();
      if (!word && last_call_.kind == LastCall::Kind::kEmptyKeyboardCheck) {
        // An empty buffer stays empty until the host delivers keys at the next frame.
        AdvanceToNextFrame();
        word = keyboard_.Peek();
      }
      last_call_ = {};
      if (!word) last_call_.kind = LastCall::Kind::kEmptyKeyboardCheck;
      r.zero = !word;
      if (word) r.ax = *word;
      break;
    }
    default:
      last_call_ = {};
      break;
  }
}

}  // namespace emag::pc
