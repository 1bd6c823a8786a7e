// DOS (int 21h) and the multiplex interrupt (int 2Fh): the file services, interrupt vectors,
// and the answers a program's probes for multitaskers and networks get. The machine answers as
// plain DOS 5 unless its configuration names environments it runs under.
#include "src/pc/machine.h"

namespace emag::pc {

namespace {
void SetResult(Regs& r, const DosResult& result) {
  r.carry = !result.ok;
  r.ax = result.value;
}

bool IsValidDate(uint16_t year, uint8_t month, uint8_t day) {
  return year >= 1980 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}
}  // namespace

void Machine::Int21(Regs& r) {
  const Environments& env = config_.environments;
  switch (r.ah()) {
    case 0x25:  // set interrupt vector
      vectors_[r.al()] = r.handler;
      break;
    case 0x35:  // get interrupt vector
      r.handler = vectors_[r.al()];
      break;
    case 0x2B:  // set date; DESQview answers its signature in CX:DX
      if (env.desqview && r.cx == 0x4445 && r.dx == 0x5351) {
        r.set_al(0x00);
        r.bx = 0x0204;  // DESQview 2.04
      } else {
        r.set_al(IsValidDate(r.cx, r.dh(), r.dl()) ? 0x00 : 0xFF);
      }
      break;
    case 0x30: {  // get DOS version
      // AL=01h asks for the version flags in BH (none set: DOS in low memory), any other value
      // for the OEM number (FFh, Microsoft).
      const bool flags_wanted = r.al() == 0x01;
      if (env.os2) {
        r.ax = 20;  // OS/2 2.0 reports major version 20
      } else {
        r.ax = 0x0005;  // DOS 5.0
      }
      r.bx = flags_wanted ? 0x0000 : 0xFF00;
      r.cx = 0;
      break;
    }
    case 0x3D: {  // open a file
      const char* name = static_cast<const char*>(r.source);
      SetResult(r, dos_.Open(name != nullptr ? std::string(name) : std::string(), r.al()));
      break;
    }
    case 0x3E:  // close a file
      SetResult(r, dos_.Close(r.bx));
      break;
    case 0x3F:  // read from a file
      SetResult(r, dos_.Read(r.bx, r.target, r.cx));
      break;
    case 0x42: {  // move the file pointer
      const DosResult result = dos_.Seek(r.bx, r.al(), (static_cast<uint32_t>(r.cx) << 16) | r.dx);
      SetResult(r, result);
      if (result.ok) {
        r.ax = static_cast<uint16_t>(result.position);
        r.dx = static_cast<uint16_t>(result.position >> 16);
      }
      break;
    }
    case 0x4C:  // terminate with an exit code
      run_time_.Halt(r.al());
    case 0xE4:  // DoubleDOS installation check; DOS itself answers AL=00h to unknown calls
      r.set_al(env.doubledos ? 0x01 : 0x00);
      break;
    case 0xEE:  // DoubleDOS: give away time
      if (env.doubledos && r.al() == 0x01) {
        Idle();
      } else {
        r.set_al(0x00);
      }
      break;
    default:
      r.set_al(0x00);
      break;
  }
}

void Machine::Int2F(Regs& r) {
  const Environments& env = config_.environments;
  switch (r.ax) {
    case 0x1600:                                // Windows enhanced mode installation check
      if (env.windows_enhanced) r.ax = 0x0A03;  // Windows 3.10
      break;
    case 0x1680:  // release the current time slice (Windows, OS/2)
      if (env.windows_enhanced || env.os2) {
        r.set_al(0x00);
        Idle();
      }
      break;
    case 0x7A00:  // IPX installation check
      if (env.netware) r.set_al(0xFF);
      break;
    default:
      break;
  }
}

}  // namespace emag::pc
