#include "src/dosenv/multitasker.h"

#include "src/pc/dos_calls.h"

namespace emag::dosenv {
namespace {

uint8_t ProbeKind(pc::Platform& platform) {
  using namespace multitasker_kind;
  // "Set date" with CX:DX holding the letters of DESQview's signature, an impossible date that
  // plain DOS refuses with AL=FFh.
  if (pc::dos::DesqviewCheck(platform) != 0xFF) return kDesqview;
  // DOS leaves AL=00h for a call it lacks.
  if (pc::dos::DoubleDosCheck(platform) != 0x00) return kDoubleDos;
  // 00h and 80h: not running.
  const uint8_t windows = pc::dos::WindowsEnhancedCheck(platform);
  if (windows != 0x00 && windows != 0x80) return kWindowsEnhanced;
  // OS/2 reports major version 10 (1.x) or 20 (2.x).
  const uint8_t major = pc::dos::VersionMajor(platform);
  if (major == 10 || major == 20) return kOs2;
  if (pc::dos::IpxCheck(platform) == 0xFF) return kNetware;
  return kNone;
}

}  // namespace

MultitaskerModule::MultitaskerModule(pc::Platform& platform, data::DatReader& reader)
    : platform_(platform), reader_(reader) {
  DetectMultitasker();
}

void MultitaskerModule::DetectMultitasker() {
  MultitaskerKind = ProbeKind(platform_);
  SetFileOpenMode(kDatOpenMode);
}

void MultitaskerModule::SetFileOpenMode(uint8_t mode) {
  reader_.SetFileOpenMode(mode);
}

}  // namespace emag::dosenv
