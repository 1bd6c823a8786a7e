// The multitasker module: which multitasking or network environment the program runs under,
// kept for the idle call made while a key is awaited, and the open mode of every DAT file.
#pragma once

#include <cstdint>

#include "src/data/dat_reader.h"
#include "src/pc/platform.h"

namespace emag::dosenv {

// Values of MultitaskerKind.
namespace multitasker_kind {
inline constexpr uint8_t kNone = 0;
inline constexpr uint8_t kDesqview = 1;
inline constexpr uint8_t kDoubleDos = 2;
inline constexpr uint8_t kWindowsEnhanced = 3;
inline constexpr uint8_t kOs2 = 4;
inline constexpr uint8_t kNetware = 5;
}  // namespace multitasker_kind

// Read access with sharing deny-none: the program never writes, so a DAT file on a read-only
// disk or without write permission still opens, and another program may hold it open.
inline constexpr uint8_t kDatOpenMode = 0x40;

class MultitaskerModule {
 public:
  // The module's start-up: DetectMultitasker. `reader` holds the open mode it sets.
  MultitaskerModule(pc::Platform& platform, data::DatReader& reader);

  // Runs the five probes in order; the first that answers decides the kind and the later ones
  // are not made. Then sets the DAT open mode.
  void DetectMultitasker();
  void SetFileOpenMode(uint8_t mode);

  uint8_t MultitaskerKind = multitasker_kind::kNone;

 private:
  pc::Platform& platform_;
  data::DatReader& reader_;
};

}  // namespace emag::dosenv
