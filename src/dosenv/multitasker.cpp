#include "src/dosenv/multitasker.h"

#include "src/pc/regs.h"

namespace emag::dosenv {
namespace {

uint8_t Probe(pc::Machine& machine, uint8_t vector, uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Regs regs;
  regs.ax = ax;
  regs.cx = cx;
  regs.dx = dx;
  machine.Int(vector, regs);
  return regs.al();
}

uint8_t ProbeKind(pc::Machine& machine) {
  using namespace multitasker_kind;
  // int 21h AH=2Bh is "set date"; CX:DX carry the letters of DESQview's signature, an
  // impossible date that plain DOS refuses with AL=FFh.
  if (Probe(machine, 0x21, 0x2B01, 0x4445, 0x5351) != 0xFF) return kDesqview;
  // int 21h AX=E400h: DoubleDOS installation check; DOS leaves AL=00h for a call it lacks.
  if (Probe(machine, 0x21, 0xE400) != 0x00) return kDoubleDos;
  // int 2Fh AX=1600h: Windows enhanced mode installation check (00h and 80h: not running).
  const uint8_t windows = Probe(machine, 0x2F, 0x1600);
  if (windows != 0x00 && windows != 0x80) return kWindowsEnhanced;
  // int 21h AX=3001h: DOS version; OS/2 reports major version 10 (1.x) or 20 (2.x).
  const uint8_t major = Probe(machine, 0x21, 0x3001);
  if (major == 10 || major == 20) return kOs2;
  // int 2Fh AX=7A00h: IPX installation check.
  if (Probe(machine, 0x2F, 0x7A00) == 0xFF) return kNetware;
  return kNone;
}

}  // namespace

MultitaskerModule::MultitaskerModule(pc::Machine& machine, data::DatReader& reader)
    : machine_(machine), reader_(reader) {
  DetectMultitasker();
}

void MultitaskerModule::DetectMultitasker() {
  MultitaskerKind = ProbeKind(machine_);
  SetFileOpenMode(kDatOpenMode);
}

void MultitaskerModule::SetFileOpenMode(uint8_t mode) {
  reader_.SetFileOpenMode(mode);
}

}  // namespace emag::dosenv
