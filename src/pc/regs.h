// The register file that a software interrupt takes and gives back.
//
// The program calls the BIOS and DOS as a DOS program does: it loads registers, raises an
// interrupt (Platform::Int) and reads the registers the service left. The typed calls of
// bios_calls.h and dos_calls.h do that for each service the program uses. Buffers that real mode
// passes as a segment:offset pair (ES:DX, ES:BP, DS:DX) are host pointers here, because the
// program's own data lives in host memory; an interrupt handler set through int 21h AH=25h is a
// host function.
#pragma once

#include <cstdint>

namespace emag::pc {

class Platform;
using InterruptHandler = void (*)(Platform&);

struct Regs {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
  uint16_t bp = 0;
  bool carry = false;  // CF: set by DOS on error, AX then holds the DOS error code
  bool zero = false;   // ZF: int 16h AH=11h sets it when no key is waiting
  // The buffer of the calls that pass one (ES:DX, ES:BP or DS:DX): `source` for a service that
  // only reads it (a font, a DAC block to set, a path), `target` for one that fills it.
  const void* source = nullptr;
  void* target = nullptr;
  InterruptHandler handler = nullptr;  // DS:DX of int 21h AH=25h / ES:BX of AH=35h

  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax); }
  uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
  uint8_t bl() const { return static_cast<uint8_t>(bx); }
  uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
  uint8_t cl() const { return static_cast<uint8_t>(cx); }
  uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
  uint8_t dl() const { return static_cast<uint8_t>(dx); }
  void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
  void set_bh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
  void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
  void set_ch(uint8_t v) { cx = static_cast<uint16_t>((cx & 0x00FF) | (v << 8)); }
  void set_cl(uint8_t v) { cx = static_cast<uint16_t>((cx & 0xFF00) | v); }
  void set_dh(uint8_t v) { dx = static_cast<uint16_t>((dx & 0x00FF) | (v << 8)); }
  void set_dl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00) | v); }
};

}  // namespace emag::pc
