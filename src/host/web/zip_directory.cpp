#include "src/host/web/zip_directory.h"

#include <algorithm>
#include <array>

#include "src/common/ascii.h"

namespace emag::host::web {
namespace {

constexpr uint32_t kEndOfDirectorySignature = 0x06054B50;
constexpr uint32_t kDirectoryEntrySignature = 0x02014B50;
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr size_t kEndOfDirectoryBytes = 22;
constexpr size_t kMaxCommentBytes = 0xFFFF;
constexpr size_t kDirectoryEntryBytes = 46;
constexpr size_t kLocalHeaderBytes = 30;
constexpr uint16_t kFlagEncrypted = 0x0001;

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

ZipListing Fail(std::string message) {
  ZipListing listing;
  listing.error = std::move(message);
  return listing;
}

}  // namespace

ZipListing ListZip(const uint8_t* data, size_t size) {
  if (size < kEndOfDirectoryBytes) return Fail("too short for a zip archive");
  // The end record is the last thing in the archive, followed only by its comment.
  const size_t lowest = size > kEndOfDirectoryBytes + kMaxCommentBytes
                            ? size - kEndOfDirectoryBytes - kMaxCommentBytes
                            : 0;
  std::optional<size_t> end;
  for (size_t at = size - kEndOfDirectoryBytes + 1; at-- > lowest;) {
    if (Le32(data + at) == kEndOfDirectorySignature &&
        at + kEndOfDirectoryBytes + Le16(data + at + 20) <= size) {
      end = at;
      break;
    }
  }
  if (!end) return Fail("not a zip archive (no end of central directory)");
  const uint8_t* e = data + *end;
  const uint16_t count = Le16(e + 10);
  const uint32_t directory_size = Le32(e + 12);
  const uint32_t directory_offset = Le32(e + 16);
  if (count == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF) {
    return Fail("a Zip64 archive, which the page does not read");
  }
  if (static_cast<uint64_t>(directory_offset) + directory_size > *end) {
    return Fail("the central directory lies outside the archive");
  }

  ZipListing listing;
  size_t at = directory_offset;
  const size_t directory_end = static_cast<size_t>(directory_offset) + directory_size;
  for (uint16_t n = 0; n < count; ++n) {
    if (at + kDirectoryEntryBytes > directory_end || Le32(data + at) != kDirectoryEntrySignature) {
      return Fail("the central directory is damaged");
    }
    const uint8_t* d = data + at;
    const uint16_t name_bytes = Le16(d + 28);
    const size_t record_bytes = kDirectoryEntryBytes + name_bytes + Le16(d + 30) + Le16(d + 32);
    if (at + record_bytes > directory_end) return Fail("the central directory is damaged");
    ZipEntry entry;
    entry.path.assign(reinterpret_cast<const char*>(d + kDirectoryEntryBytes), name_bytes);
    entry.encrypted = (Le16(d + 8) & kFlagEncrypted) != 0;
    entry.method = Le16(d + 10);
    entry.crc32 = Le32(d + 16);
    entry.compressed_size = Le32(d + 20);
    entry.size = Le32(d + 24);
    const uint32_t local_offset = Le32(d + 42);
    if (entry.compressed_size == 0xFFFFFFFF || entry.size == 0xFFFFFFFF ||
        local_offset == 0xFFFFFFFF) {
      return Fail("a Zip64 archive, which the page does not read");
    }
    // The local header repeats the name and may carry an extra field of another length.
    if (static_cast<uint64_t>(local_offset) + kLocalHeaderBytes > size ||
        Le32(data + local_offset) != kLocalHeaderSignature) {
      return Fail("the member " + entry.path + " has no local header");
    }
    const uint8_t* local = data + local_offset;
    entry.data_offset = static_cast<uint64_t>(local_offset) + kLocalHeaderBytes + Le16(local + 26) +
                        Le16(local + 28);
    if (entry.data_offset + entry.compressed_size > size) {
      return Fail("the member " + entry.path + " runs past the end of the archive");
    }
    listing.entries.push_back(std::move(entry));
    at += record_bytes;
  }
  return listing;
}

ZipIssue FindZipIssue(const std::vector<ZipEntry>& entries, const std::string& shown_name,
                      const std::string& folder) {
  // The regular members, by their paths as the rule reads them: a folder's own entry ends with
  // a separator.
  std::vector<std::string> paths;
  std::vector<const ZipEntry*> members;
  for (const ZipEntry& entry : entries) {
    if (entry.path.empty() || entry.path.back() == '/' || entry.path.back() == '\\') continue;
    paths.push_back(issue::NormalPath(entry.path));
    members.push_back(&entry);
  }
  ZipIssue found;
  issue::ChooseOptions options;
  options.folder = folder;
  found.choice = issue::ChooseIssue(shown_name, paths, options);
  if (found.choice.kind != issue::Choice::Kind::kIssue) return found;
  const std::vector<size_t> in_folder = issue::FilesIn(paths, found.choice.folder);
  std::vector<std::string> names;
  for (const size_t i : in_folder) names.push_back(issue::BaseName(paths[i]));
  for (std::string_view dat : issue::kDatNames) {
    const size_t at = issue::FindName(names, dat);
    if (at != std::string::npos) found.files.push_back({std::string(dat), *members[in_folder[at]]});
  }
  const size_t frame = issue::FindName(names, issue::kFrameFileName);
  for (size_t n = 0; n < names.size(); ++n) {
    const bool dat = issue::IsDatName(names[n]);
    if (n == frame) found.files.push_back({names[n], *members[in_folder[n]]});
    if (n != frame && !dat) found.beside.push_back({names[n], *members[in_folder[n]]});
  }
  return found;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace emag::host::web
