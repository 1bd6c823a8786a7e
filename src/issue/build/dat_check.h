// What the reader does with each record of the six files of an issue, found from the file's
// name, as notes on top of those of the layout (dat_scan.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "src/issue/build/dat_scan.h"

namespace emag::dat {

enum class DatRole {
  kOther,      // not one of the six names: only the layout is checked
  kMisc,       // misc.dat: record 1 the intro, record 2 the exit screen
  kInterface,  // intrface.dat: the two interface screens
  kMenu,       // int-art.dat, bbs-pack.dat, top20.dat, about.dat: one item a record
};

// By the file's name without its folder, in any case, as DOS would match it.
DatRole RoleOf(std::string_view file_name);

// Adds to `scan` the notes for how the reader shows `data`, the file that `scan` laid out, as
// a file of role `role`.
void CheckDat(const uint8_t* data, DatRole role, DatScan& scan);

// The last payload row (from 1) that the intro's scroll ever brings onto the display, for an
// intro of `length` bytes; the scroll steps are the reader's own, including the second stage
// of an intro of 32000 bytes or more.
int LastIntroRowShown(int32_t length);

}  // namespace emag::dat
