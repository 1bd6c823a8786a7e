// The directory of a zip archive, and the magazine's DAT files in it.
//
// The page reads a zip in two steps: this code lists the archive from its central directory and
// says where each member's data lies; the browser inflates that data (deflate-raw) and the page
// checks the result against the size and CRC-32 listed here. Zip64 archives, encrypted members
// and methods other than stored (0) and deflated (8) are reported, not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/issue/rule.h"

namespace emag::host::web {

inline constexpr uint16_t kZipStored = 0;
inline constexpr uint16_t kZipDeflated = 8;

struct ZipEntry {
  std::string path;  // as stored, "/" or "\" between folders
  uint16_t method = 0;
  bool encrypted = false;
  uint64_t data_offset = 0;  // where the member's (compressed) data begins in the archive
  uint32_t compressed_size = 0;
  uint32_t size = 0;
  uint32_t crc32 = 0;
};

struct ZipListing {
  std::vector<ZipEntry> entries;
  std::optional<std::string> error;  // set when the bytes are no zip archive this can read
};

ZipListing ListZip(const uint8_t* data, size_t size);

// A file of the issue found in an archive: its name as the reader opens it (lower case for a
// DAT file, as stored for any other) and the member that holds it.
struct DatMember {
  std::string name;
  ZipEntry entry;
};

// The issue of a zip, chosen by the issue layer's rule among the regular members.
struct ZipIssue {
  issue::Choice choice;  // the issue's folder, the pack's issues, or why there is neither
  // For an issue: its DAT files in the order the reader opens them, then its frame file, and
  // the other files of its folder, which the frame file may name.
  std::vector<DatMember> files;
  std::vector<DatMember> beside;
};

// The issue in the zip listed as `entries`, which messages call `shown_name`; `folder` names one
// of a pack ("" when there is one issue).
ZipIssue FindZipIssue(const std::vector<ZipEntry>& entries, const std::string& shown_name,
                      const std::string& folder);

// The CRC-32 of zip (and PNG): polynomial EDB88320h, initial and final value FFFFFFFFh.
uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace emag::host::web
