// The DOS services a program calls (int 21h), the multiplex checks of other environments
// (int 2Fh) and their time-slice calls, as typed functions. Each loads the registers as the
// program's own code would and raises the interrupt, so the machine serves them exactly as it
// serves any other caller.
#pragma once

#include <cstdint>
#include <optional>

#include "src/pc/platform.h"

namespace emag::pc::dos {

// int 21h AH=25h: set interrupt vector `vector` to `handler`.
void SetVector(Platform& platform, uint8_t vector, InterruptHandler handler);

// int 21h AH=3Dh: open the file at the NUL-terminated `path` with open mode `mode` (AL).
// Returns its handle, or nothing when DOS refuses (carry set).
std::optional<uint16_t> Open(Platform& platform, const char* path, uint8_t mode);
// int 21h AH=3Eh: close a handle.
void Close(Platform& platform, uint16_t handle);
// int 21h AH=3Fh: read up to `count` bytes; returns how many came, or nothing on an error.
std::optional<uint16_t> Read(Platform& platform, uint16_t handle, uint8_t* buffer, uint16_t count);
// int 21h AH=42h: move the file pointer by `offset` from the start (method 0), the current
// position (1) or the end (2); returns the new position, or nothing on an error.
std::optional<uint32_t> Seek(Platform& platform, uint16_t handle, uint8_t method, uint32_t offset);

// int 21h AX=3001h: AL, DOS's major version (OS/2 answers 10 or 20).
uint8_t VersionMajor(Platform& platform);
// int 21h AX=2B01h CX:DX = "DESQ": set date with DESQview's signature; AL stays FFh (an invalid
// date) unless DESQview answers.
uint8_t DesqviewCheck(Platform& platform);
// int 21h AX=E400h: DoubleDOS installation check; AL 00h without it.
uint8_t DoubleDosCheck(Platform& platform);
// int 21h AX=EE01h: DoubleDOS's "give away time".
void DoubleDosGiveAwayTime(Platform& platform);
// int 28h: DOS idle.
void Idle(Platform& platform);

// int 2Fh AX=1600h: Windows enhanced mode installation check; AL 00h or 80h without it.
uint8_t WindowsEnhancedCheck(Platform& platform);
// int 2Fh AX=1680h: release the current virtual machine's time slice (Windows, OS/2).
void ReleaseTimeSlice(Platform& platform);
// int 2Fh AX=7A00h: IPX installation check; AL FFh with it.
uint8_t IpxCheck(Platform& platform);
// int 7Ah BX=000Ah: NetWare IPX's "relinquish control".
void IpxRelinquishControl(Platform& platform);

}  // namespace emag::pc::dos
