// An archive module of the next interface number, as a module from another build would be: its
// table has the right name and nothing that may be called.
#include "src/issue/archive_module.h"

namespace {
EmagArchiveModule NextInterface() {
  EmagArchiveModule table{};
  table.header = {emag::issue::kEmagArchiveAbi + 1,
                  static_cast<uint32_t>(sizeof(EmagArchiveModule))};
  return table;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) const EmagArchiveModule emag_archive_module =
    NextInterface();
