#include "tools/emag-dat/dat_record.h"

#include "src/art/art.h"
#include "src/issue/build/dat_scan.h"
#include "tools/emag-dat/cli.h"

namespace emag::dat {

int RecordPayload::rows() const {
  return static_cast<int>(cells.size() / kRowBytes);
}

RecordPayload ReadRecord(const std::filesystem::path& file, int number) {
  const std::vector<uint8_t> bytes = ReadInputFile(file);
  return RecordOf(file, bytes, ScanDat(bytes.data(), bytes.size()), number);
}

RecordPayload RecordOf(const std::filesystem::path& file, const std::vector<uint8_t>& bytes,
                       const DatScan& scan, int number) {
  if (number > static_cast<int>(scan.records.size())) {
    throw InputError(Where(file) + "has no record " + std::to_string(number) + " (it has " +
                     std::to_string(scan.records.size()) + ")");
  }
  const DatRecordInfo& r = scan.records[static_cast<size_t>(number - 1)];
  if (r.length < 0 || static_cast<uint64_t>(r.length) != r.available) {
    throw InputError(Where(file, number) + "the payload length " + std::to_string(r.length) +
                     " does not fit the file");
  }
  RecordPayload p;
  p.title = r.title;
  p.role = RoleOf(file.string());
  const auto* begin = bytes.data() + r.payload_offset;
  p.bytes.assign(begin, begin + r.available);
  p.cells = p.bytes;
  while (p.cells.size() % kRowBytes != 0) {
    p.cells.push_back(p.cells.size() % 2 == 0 ? kBlankChar : kBlankAttr);
  }
  return p;
}

}  // namespace emag::dat
