// DAT files: the layout walk and every role's checks.
#include <cstddef>
#include <cstdint>

#include "src/data/dat_format.h"
#include "tools/emag-dat/dat_check.h"
#include "tools/emag-dat/dat_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace emag::dat;
  for (DatRole role : {DatRole::kOther, DatRole::kMisc, DatRole::kInterface, DatRole::kMenu}) {
    DatScan scan = ScanDat(data, size);
    CheckDat(data, role, scan);
  }
  if (size >= emag::data::kDatHeaderBytes) {
    const emag::data::DatRecordHeader header = emag::data::DecodeDatHeader(data);
    if (header.title.size() > emag::data::kDatMaxTitle) __builtin_trap();
    LastIntroRowShown(header.length);
  }
  return 0;
}
