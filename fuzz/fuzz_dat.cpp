// DAT files: the tool's layout walk and every role's checks, and the reader's own record
// reader on the same bytes. The two must agree: every record the walk finds sound is one the
// reader loads with the same title, length and payload (the first 409 rows of one of 64 KB or
// more), and the record after the last one the walk found is one the reader refuses.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "src/data/dat_format.h"
#include "src/data/dat_reader.h"
#include "src/issue/build/dat_check.h"
#include "src/issue/build/dat_scan.h"
#include "src/pc/machine.h"

namespace {

struct Reader {
  std::filesystem::path dir;
  std::unique_ptr<emag::pc::Machine> machine;
  std::unique_ptr<emag::data::DatReader> reader;
};

// One folder and one machine for the whole run; each input replaces the file in it.
Reader& TheReader() {
  static Reader* r = [] {
    auto* made = new Reader;
    std::string dir = (std::filesystem::temp_directory_path() / "fuzz-dat-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    made->dir = dir;
    emag::pc::MachineConfig config;
    config.data_dir = made->dir;
    made->machine = std::make_unique<emag::pc::Machine>(config);
    made->reader = std::make_unique<emag::data::DatReader>(*made->machine);
    made->reader->SetFileOpenMode(0x40);
    std::atexit([] { std::filesystem::remove_all(TheReader().dir); });
    return made;
  }();
  return *r;
}

void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
}

void CompareWithTheReader(const uint8_t* data, size_t size, const emag::dat::DatScan& scan) {
  Reader& r = TheReader();
  WriteFile(r.dir / "fuzz.dat", data, size);
  emag::pc::HeapBlock block;
  const size_t records = std::min<size_t>(scan.records.size(), 254);
  for (size_t k = 1; k <= records + 1; ++k) {
    const bool found = r.reader->LoadDatRecord("fuzz.dat", static_cast<uint8_t>(k), block);
    if (r.machine->dos().open_count() != 0) __builtin_trap();
    if (k == scan.records.size() + 1) {
      if (found) __builtin_trap();
      break;
    }
    if (k > records) break;
    const emag::dat::DatRecordInfo& info = scan.records[k - 1];
    if (info.length < 0) {
      if (found) __builtin_trap();
      continue;
    }
    if (!found || r.reader->LastDatLength != info.length || r.reader->LastDatTitle != info.title ||
        r.reader->LoadedDatLength != info.loaded_length) {
      __builtin_trap();
    }
    const size_t length = static_cast<size_t>(info.loaded_length);
    if (block.size() != length + emag::data::kDatBlockPadding) __builtin_trap();
    const uint8_t* payload = data + info.payload_offset;
    const uint64_t loaded = info.LoadedAvailable();
    if (!std::equal(payload, payload + loaded, block.data())) __builtin_trap();
    if (std::any_of(block.data() + loaded, block.data() + block.size(),
                    [](uint8_t b) { return b != 0; })) {
      __builtin_trap();
    }
    block.Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace emag::dat;
  DatScan layout = ScanDat(data, size);
  for (DatRole role : {DatRole::kOther, DatRole::kMisc, DatRole::kInterface, DatRole::kMenu}) {
    DatScan scan = layout;
    CheckDat(data, role, scan);
  }
  if (size >= emag::data::kDatHeaderBytes) {
    const emag::data::DatRecordHeader header = emag::data::DecodeDatHeader(data);
    if (header.title.size() > emag::data::kDatMaxTitle) __builtin_trap();
    LastIntroRowShown(header.length);
  }
  CompareWithTheReader(data, size, layout);
  return 0;
}
