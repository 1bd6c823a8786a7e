// A recording module of the next interface number, as a module from another build would be:
// its table has the right name and nothing that may be called.
#include "src/host/common/recording/record_module.h"

extern "C" __attribute__((visibility("default"))) const EmagRecordModule emag_record_module = {
    {emag::host::recording::kEmagRecordAbi + 1, static_cast<uint32_t>(sizeof(EmagRecordModule))},
    nullptr,
    nullptr,
    nullptr,
    nullptr};
