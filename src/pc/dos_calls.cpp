/*
 * Wraps DOS and multiplex services as typed functions that load a Regs, raise the interrupt
 * through Call and pick the answer out of the returned copy. The file functions turn a set carry
 * into an empty result, dropping the error code in AX. A handle from Open goes back in BX for
 * Read, Seek and Close.
 */
#include "src/pc/dos_calls.h"

#include "src/pc/interrupt_call.h"

namespace emag::pc::dos {

namespace {
constexpr uint8_t kDos = 0x21;
constexpr uint8_t kDosIdle = 0x28;
constexpr uint8_t kMultiplex = 0x2F;
constexpr uint8_t kIpx = 0x7A;

// AL after a call with only AX (and CX:DX) loaded.
uint8_t CheckAl(Platform& platform, uint8_t vector, uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
  return Call(platform, vector, {.ax = ax, .cx = cx, .dx = dx}).al();
}

// The OR does not clear AL first, so `ax` must have a zero low byte: 3D00h with mode 02h gives
// 3D02h.
uint16_t WithAl(uint16_t ax, uint8_t al) {
  return static_cast<uint16_t>(ax | al);
}
}  // namespace

void SetVector(Platform& platform, uint8_t vector, InterruptHandler handler) {
  Call(platform, kDos, {.ax = WithAl(0x2500, vector), .handler = handler});
}

std::optional<uint16_t> Open(Platform& platform, const char* path, uint8_t mode) {
  const Regs regs = Call(platform, kDos, {.ax = WithAl(0x3D00, mode), .source = path});
  if (regs.carry) return std::nullopt;
  return regs.ax;
}

void Close(Platform& platform, uint16_t handle) {
  Call(platform, kDos, {.ax = 0x3E00, .bx = handle});
}

std::optional<uint16_t> Read(Platform& platform, uint16_t handle, uint8_t* buffer, uint16_t count) {
  const Regs regs =
      Call(platform, kDos, {.ax = 0x3F00, .bx = handle, .cx = count, .target = buffer});
  if (regs.carry) return std::nullopt;
  return regs.ax;
}

std::optional<uint32_t> Seek(Platform& platform, uint16_t handle, uint8_t method, uint32_t offset) {
  const Regs regs = Call(platform, kDos,
                         {.ax = WithAl(0x4200, method),
                          .bx = handle,
                          .cx = static_cast<uint16_t>(offset >> 16),
                          .dx = static_cast<uint16_t>(offset)});
  if (regs.carry) return std::nullopt;
  // DX is widened before the shift so its top bit survives; DX=0001h, AX=2345h gives 00012345h.
  return static_cast<uint32_t>(regs.dx) << 16 | regs.ax;
}

uint8_t VersionMajor(Platform& platform) {
  return CheckAl(platform, kDos, 0x3001);
}

uint8_t DesqviewCheck(Platform& platform) {
  // Read as a year, 4445h is 17477, which DOS rejects, so the probe cannot change the date.
  return CheckAl(platform, kDos, 0x2B01, 0x4445, 0x5351);  // 'DE', 'SQ'
}

uint8_t DoubleDosCheck(Platform& platform) {
  return CheckAl(platform, kDos, 0xE400);
}

void DoubleDosGiveAwayTime(Platform& platform) {
  CheckAl(platform, kDos, 0xEE01);
}

void Idle(Platform& platform) {
  Call(platform, kDosIdle, Regs{});
}

uint8_t WindowsEnhancedCheck(Platform& platform) {
  // Without Windows, Int2F leaves AX as loaded, so AL comes back 00h; with it, AX=0A03h yields
  // 03h.
  return CheckAl(platform, kMultiplex, 0x1600);
}

void ReleaseTimeSlice(Platform& platform) {
  CheckAl(platform, kMultiplex, 0x1680);
}

uint8_t IpxCheck(Platform& platform) {
  return CheckAl(platform, kMultiplex, 0x7A00);
}

// Pair with IpxCheck: without netware the machine returns from int 7Ah without advancing the
// clock.
void IpxRelinquishControl(Platform& platform) {
  Call(platform, kIpx, {.bx = 0x000A});
}

}  // namespace emag::pc::dos
