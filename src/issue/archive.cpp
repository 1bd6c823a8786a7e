#include "src/issue/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <fstream>
#include <memory>
#include <string_view>

namespace emag::issue {

namespace {

// libarchive's own words for its last error, without the line break some of them end with.
std::string ReaderError(archive* reader, const std::string& fallback) {
  const char* message = archive_error_string(reader);
  std::string_view words = message != nullptr ? message : "";
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ')) {
    words.remove_suffix(1);
  }
  return words.empty() ? fallback : std::string(words);
}

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

constexpr size_t kBlockBytes = 64 * 1024;

// A reader of every archive format and compression libarchive has, open on `path`.
ArchivePtr OpenReader(const std::filesystem::path& path, std::string& error) {
  ArchivePtr reader(archive_read_new());
  if (!reader) {
    error = "out of memory";
    return nullptr;
  }
  archive_read_support_filter_all(reader.get());
  // Every format but mtree, a text listing of files rather than an archive of them, which
  // libarchive would otherwise make of a short text file: such a file is no archive.
  for (const auto support : {archive_read_support_format_7zip, archive_read_support_format_ar,
                             archive_read_support_format_cab, archive_read_support_format_cpio,
                             archive_read_support_format_empty, archive_read_support_format_iso9660,
                             archive_read_support_format_lha, archive_read_support_format_rar,
                             archive_read_support_format_rar5, archive_read_support_format_tar,
                             archive_read_support_format_warc, archive_read_support_format_xar,
                             archive_read_support_format_zip}) {
    support(reader.get());
  }
  if (archive_read_open_filename(reader.get(), path.c_str(), kBlockBytes) != ARCHIVE_OK) {
    error = ReaderError(reader.get(), "not an archive emag can read");
    return nullptr;
  }
  return reader;
}

std::string MemberPath(archive_entry* entry) {
  const char* name = archive_entry_pathname(entry);
  if (name == nullptr) name = archive_entry_pathname_utf8(entry);
  return NormalPath(name != nullptr ? name : "");
}

enum class Header { kMember, kEnd, kDamaged };

// Reads the next member's header into `entry`; on a damaged one `error` says so.
Header NextHeader(archive* reader, archive_entry*& entry, std::string& error) {
  const int status = archive_read_next_header(reader, &entry);
  if (status == ARCHIVE_EOF) return Header::kEnd;
  if (status < ARCHIVE_WARN) {
    error = ReaderError(reader, "a damaged member header");
    return Header::kDamaged;
  }
  return Header::kMember;
}

}  // namespace

bool IsReadableArchive(const std::filesystem::path& path) {
  std::string error;
  ArchivePtr reader = OpenReader(path, error);
  if (!reader) return false;
  archive_entry* entry = nullptr;
  const int status = archive_read_next_header(reader.get(), &entry);
  // An archive without members, or one whose first header is damaged, is still an archive.
  return status == ARCHIVE_OK || status == ARCHIVE_WARN || status == ARCHIVE_EOF ||
         archive_format(reader.get()) != 0;
}

std::string UnreadableArchiveFormat(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::array<char, 8> head{};
  file.read(head.data(), head.size());
  const auto got = static_cast<size_t>(file.gcount());
  const auto byte = [&](size_t i) { return i < got ? static_cast<uint8_t>(head[i]) : 0; };
  if (byte(0) == 0x60 && byte(1) == 0xEA) return "ARJ";
  if (got >= 4 && head[0] == 'Z' && head[1] == 'O' && head[2] == 'O' && head[3] == ' ') {
    return "ZOO";
  }
  if (byte(0) == 0x1A && byte(1) >= 0x01 && byte(1) <= 0x14) return "ARC";
  if (got >= 4 && head[0] == 'H' && head[1] == 'A' && byte(2) <= 0x10) return "HA";
  return "";
}

bool ListArchive(const std::filesystem::path& path, std::vector<ArchiveMember>& members,
                 std::string& error) {
  ArchivePtr reader = OpenReader(path, error);
  if (!reader) return false;
  members.clear();
  for (;;) {
    archive_entry* entry = nullptr;
    const Header header = NextHeader(reader.get(), entry, error);
    if (header != Header::kMember) return header == Header::kEnd;
    members.push_back({MemberPath(entry), archive_entry_filetype(entry) == AE_IFREG});
    if (archive_read_data_skip(reader.get()) < ARCHIVE_WARN) {
      error = members.back().path + ": " + ReaderError(reader.get(), "damaged");
      return false;
    }
  }
}

bool ReadArchiveFolder(const std::filesystem::path& path, const std::string& folder,
                       uint64_t max_bytes, std::vector<File>& files, std::string& error) {
  ArchivePtr reader = OpenReader(path, error);
  if (!reader) return false;
  files.clear();
  uint64_t total = 0;
  const auto over_cap = [&](const std::string& member) {
    error = member + ": the issue's files would hold more than the " +
            std::to_string(max_bytes >> 20) + " MiB emag reads from an archive";
    return false;
  };
  for (;;) {
    archive_entry* entry = nullptr;
    const Header header = NextHeader(reader.get(), entry, error);
    if (header != Header::kMember) return header == Header::kEnd;
    const std::string member = MemberPath(entry);
    if (archive_entry_filetype(entry) != AE_IFREG || FolderOf(member) != folder) {
      if (archive_read_data_skip(reader.get()) < ARCHIVE_WARN) {
        error = member + ": " + ReaderError(reader.get(), "damaged");
        return false;
      }
      continue;
    }
    if (archive_entry_is_encrypted(entry)) {
      error = member + ": encrypted; emag reads no encrypted archives";
      return false;
    }
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0 &&
        static_cast<uint64_t>(archive_entry_size(entry)) > max_bytes - total) {
      return over_cap(member);
    }
    auto content = std::make_shared<std::vector<uint8_t>>();
    std::array<uint8_t, kBlockBytes> block;
    for (;;) {
      const la_ssize_t got = archive_read_data(reader.get(), block.data(), block.size());
      if (got == 0) break;
      if (got < 0) {
        error = member + ": " + ReaderError(reader.get(), "damaged");
        if (archive_entry_is_encrypted(entry) ||
            archive_read_has_encrypted_entries(reader.get()) > 0) {
          error = member + ": encrypted; emag reads no encrypted archives";
        }
        return false;
      }
      if (static_cast<uint64_t>(got) > max_bytes - total) return over_cap(member);
      total += static_cast<uint64_t>(got);
      content->insert(content->end(), block.begin(), block.begin() + got);
    }
    files.push_back({BaseName(member), std::move(content)});
  }
}

bool ForEachArchiveMember(
    const std::filesystem::path& path, const std::function<bool(const std::string&)>& wanted,
    uint64_t max_bytes,
    const std::function<void(const std::string& member, const std::vector<uint8_t>& bytes)>& visit,
    const std::function<void(const std::string& member, const std::string& reason)>& member_problem,
    std::string& error) {
  std::vector<uint8_t> content;
  std::array<uint8_t, kBlockBytes> block;
  // After damage the reader cannot go past, the archive is opened again and the members up to
  // the damaged one are passed over: a zip finds the next one from its central directory.
  size_t resume_at = 0;
  for (;;) {
    ArchivePtr reader = OpenReader(path, error);
    if (!reader) return false;
    bool reopen = false;
    for (size_t index = 0; !reopen; ++index) {
      archive_entry* entry = nullptr;
      const Header header = NextHeader(reader.get(), entry, error);
      if (header == Header::kEnd) return true;
      if (header == Header::kDamaged) {
        // Where the damaged member cannot be passed over, its own problem has said it.
        if (resume_at > 0 && index <= resume_at) error.clear();
        return false;
      }
      if (index < resume_at) continue;
      const std::string member = MemberPath(entry);
      if (archive_entry_filetype(entry) != AE_IFREG || !wanted(member)) continue;
      if (archive_entry_is_encrypted(entry)) {
        member_problem(member, "encrypted; no encrypted member is read");
        continue;
      }
      const std::string too_large = "larger than " + std::to_string(max_bytes) + " bytes";
      if (archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0 &&
          static_cast<uint64_t>(archive_entry_size(entry)) > max_bytes) {
        member_problem(member, too_large);
        continue;
      }
      content.clear();
      std::string reason;
      for (;;) {
        const la_ssize_t got = archive_read_data(reader.get(), block.data(), block.size());
        if (got == 0) break;
        if (got < 0) {
          reason = ReaderError(reader.get(), "damaged");
          reopen = got == ARCHIVE_FATAL;
          break;
        }
        if (static_cast<uint64_t>(got) > max_bytes - content.size()) {
          reason = too_large;
          break;
        }
        content.insert(content.end(), block.begin(), block.begin() + got);
      }
      // The rest of a member left unread is skipped by the next header's read.
      if (reason.empty()) {
        visit(member, content);
      } else {
        member_problem(member, reason);
      }
      if (reopen) resume_at = index + 1;
    }
  }
}

}  // namespace emag::issue
