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

// A DAT file of the magazine found in an archive: its name as the reader opens it (lower case)
// and the member that holds it.
struct DatMember {
  std::string name;
  ZipEntry entry;
};

// The six DAT files wherever they lie in the archive, in any case of their names. A name found
// in several folders is taken from the one nearest the top (the first listed among equals).
std::vector<DatMember> FindDatFiles(const std::vector<ZipEntry>& entries);

// The files beside the DAT files that the frame file may read: frame.ini and header
// pictures (.ans, .xb, .bin), in any case, from the folder of the first DAT file found (none
// without a DAT file). Their names are kept as stored.
std::vector<DatMember> FindFrameFiles(const std::vector<ZipEntry>& entries,
                                      const std::vector<DatMember>& dat_files);

// The CRC-32 of zip (and PNG): polynomial EDB88320h, initial and final value FFFFFFFFh.
uint32_t Crc32(const uint8_t* data, size_t size);

// The magazine's six DAT files, in the order the reader opens them.
inline constexpr std::string_view kDatFileNames[] = {"misc.dat",     "intrface.dat", "int-art.dat",
                                                     "bbs-pack.dat", "top20.dat",    "about.dat"};

}  // namespace emag::host::web
