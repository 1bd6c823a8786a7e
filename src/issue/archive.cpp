#include "src/issue/archive.h"

#include <array>
#include <fstream>
#include <memory>
#include <string_view>

#include "src/common/ascii.h"
#include "src/common/module/module.h"
#include "src/issue/archive_module.h"

namespace emag::issue {

namespace {

// libarchive, in the archive module, loaded with the first archive opened.
const common::Module& ArchiveLibrary() {
  static const common::Module module = common::LoadModule(kArchiveModule);
  return module;
}

// Its calls, once ArchiveReaderMissing() has said it is there.
const EmagArchiveModule& La() {
  return *reinterpret_cast<const EmagArchiveModule*>(ArchiveLibrary().table);
}

// libarchive's own words for its last error, without the line break some of them end with.
std::string ReaderError(archive* reader, const std::string& fallback) {
  const char* message = La().error_string(reader);
  std::string_view words = message != nullptr ? message : "";
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ')) {
    words.remove_suffix(1);
  }
  return words.empty() ? fallback : std::string(words);
}

struct ArchiveCloser {
  void operator()(archive* a) const { La().read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

constexpr size_t kBlockBytes = 64 * 1024;

// A reader of every archive format and compression libarchive has, open on `path`.
ArchivePtr OpenReader(const std::filesystem::path& path, std::string& error) {
  if (const auto missing = ArchiveReaderMissing()) {
    error = *missing;
    return nullptr;
  }
  ArchivePtr reader(La().read_new());
  if (!reader) {
    error = "out of memory";
    return nullptr;
  }
  La().read_support_filter_all(reader.get());
  // Every format but mtree, a text listing of files rather than an archive of them, which
  // libarchive would otherwise make of a short text file: such a file is no archive.
  for (const int format :
       {ARCHIVE_FORMAT_7ZIP, ARCHIVE_FORMAT_AR, ARCHIVE_FORMAT_CAB, ARCHIVE_FORMAT_CPIO,
        ARCHIVE_FORMAT_EMPTY, ARCHIVE_FORMAT_ISO9660, ARCHIVE_FORMAT_LHA, ARCHIVE_FORMAT_RAR,
        ARCHIVE_FORMAT_RAR_V5, ARCHIVE_FORMAT_TAR, ARCHIVE_FORMAT_WARC, ARCHIVE_FORMAT_XAR,
        ARCHIVE_FORMAT_ZIP}) {
    La().read_support_format_by_code(reader.get(), format);
  }
  if (La().read_open_filename(reader.get(), path.c_str(), kBlockBytes) != ARCHIVE_OK) {
    error = ReaderError(reader.get(), "not an archive emag can read");
    return nullptr;
  }
  return reader;
}

std::string MemberPath(archive_entry* entry) {
  const char* name = La().entry_pathname(entry);
  if (name == nullptr) name = La().entry_pathname_utf8(entry);
  return NormalPath(name != nullptr ? name : "");
}

enum class Header { kMember, kEnd, kDamaged };

// Reads the next member's header into `entry`; on a damaged one `error` says so.
// A header that fails its own check (a tar header's checksum) is ARCHIVE_RETRY, which leaves the
// entry empty: it is damaged, and the message names the member before it.
Header NextHeader(archive* reader, archive_entry*& entry, const std::string& previous,
                  std::string& error) {
  const int status = La().read_next_header(reader, &entry);
  if (status == ARCHIVE_EOF) return Header::kEnd;
  if (status == ARCHIVE_RETRY || status < ARCHIVE_WARN) {
    const std::string where =
        previous.empty() ? "the first member's header" : "the header after " + previous;
    error = where + " is damaged (" + ReaderError(reader, "unreadable") + ")";
    return Header::kDamaged;
  }
  return Header::kMember;
}

std::string LowerExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return common::AsciiLower(dot == std::string::npos ? "" : name.substr(dot));
}

bool IsZip(archive* reader) {
  return (La().format(reader) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP;
}

}  // namespace

std::optional<std::string> ArchiveReaderMissing() {
  const common::Module& module = ArchiveLibrary();
  if (module.table != nullptr) return std::nullopt;
  return module.error;
}

bool IsReadableArchive(const std::filesystem::path& path) {
  // Without the reader nothing can tell: opening the archive says why it cannot be read.
  if (ArchiveReaderMissing()) return true;
  std::string error;
  ArchivePtr reader = OpenReader(path, error);
  if (!reader) return false;
  archive_entry* entry = nullptr;
  const int status = La().read_next_header(reader.get(), &entry);
  // An archive without members, or one whose first header is damaged, is still an archive.
  return status == ARCHIVE_OK || status == ARCHIVE_WARN || status == ARCHIVE_EOF ||
         La().format(reader.get()) != 0;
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

bool MayBelongToIssue(const std::string& base_name) {
  const std::string extension = LowerExtension(base_name);
  return extension == ".dat" || extension == ".ans" || extension == ".xb" || extension == ".bin" ||
         common::AsciiLower(base_name) == kFrameFileName;
}

bool ScanArchive(const std::filesystem::path& path, const ScanLimits& limits,
                 std::vector<ScannedMember>& members, std::string& error) {
  ArchivePtr reader = OpenReader(path, error);
  if (!reader) return false;
  members.clear();
  const std::string also_keep = common::AsciiLower(limits.also_keep);
  // What the pass unpacks: the kept members' bytes and the data it passes over, which a zip
  // passes over by its directory and every other format by unpacking it.
  uint64_t unpacked = 0;
  const uint64_t budget = limits.max_search_bytes + limits.max_member_bytes;
  const auto over_budget = [&](const std::string& member) {
    error = member + ": finding the issue would unpack more than " +
            std::to_string(limits.max_search_bytes >> 20) + " MiB of the archive besides its files";
    return false;
  };
  std::array<uint8_t, kBlockBytes> block;
  for (;;) {
    archive_entry* entry = nullptr;
    const std::string previous = members.empty() ? "" : members.back().path;
    const Header header = NextHeader(reader.get(), entry, previous, error);
    if (header != Header::kMember) return header == Header::kEnd;
    ScannedMember member;
    member.path = MemberPath(entry);
    member.regular = La().entry_filetype(entry) == AE_IFREG;
    const std::string base = BaseName(member.path);
    const bool listed = La().entry_size_is_set(entry) && La().entry_size(entry) >= 0;
    const uint64_t size = listed ? static_cast<uint64_t>(La().entry_size(entry)) : 0;
    const bool keep =
        member.regular &&
        (MayBelongToIssue(base) || (!also_keep.empty() && common::AsciiLower(base) == also_keep)) &&
        (!limits.in_folder || limits.in_folder(FolderOf(member.path)));
    const bool free_skip = IsZip(reader.get());
    if (!keep) {
      if (!free_skip) {
        if (listed && size > budget - unpacked) return over_budget(member.path);
        unpacked += size;
      }
      members.push_back(std::move(member));
      if (La().read_data_skip(reader.get()) < ARCHIVE_WARN) {
        error = members.back().path + ": " + ReaderError(reader.get(), "damaged");
        return false;
      }
      continue;
    }
    if (La().entry_is_encrypted(entry)) {
      member.problem = "encrypted; emag reads no encrypted archives";
    } else if (listed && size > limits.max_member_bytes) {
      member.problem = "the issue's files would hold more than the " +
                       std::to_string(limits.max_member_bytes >> 20) +
                       " MiB emag reads from an archive";
    }
    auto content = std::make_shared<std::vector<uint8_t>>();
    bool fatal = false;
    while (member.problem.empty()) {
      const la_ssize_t got = La().read_data(reader.get(), block.data(), block.size());
      if (got == 0) break;
      if (got < 0) {
        member.problem = La().read_has_encrypted_entries(reader.get()) > 0
                             ? "encrypted; emag reads no encrypted archives"
                             : ReaderError(reader.get(), "damaged");
        fatal = got == ARCHIVE_FATAL;
        break;
      }
      const auto bytes = static_cast<uint64_t>(got);
      if (bytes > budget - unpacked) return over_budget(member.path);
      unpacked += bytes;
      if ((listed && content->size() + bytes > size) ||
          content->size() + bytes > limits.max_member_bytes) {
        member.problem = listed && content->size() + bytes > size
                             ? "damaged: it unpacks to more than its listed size"
                             : "the issue's files would hold more than the " +
                                   std::to_string(limits.max_member_bytes >> 20) +
                                   " MiB emag reads from an archive";
        break;
      }
      content->insert(content->end(), block.begin(), block.begin() + got);
    }
    if (member.problem.empty()) member.content = std::move(content);
    members.push_back(std::move(member));
    if (fatal) {
      error = members.back().path + ": " + members.back().problem;
      return false;
    }
    // The rest of a member left unread is skipped by the next header's read, unpacked and
    // counted as a member passed over is.
    if (!members.back().problem.empty() && listed && !free_skip) {
      if (size > budget - unpacked) return over_budget(members.back().path);
      unpacked += size;
    }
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
  std::string last_path;
  for (;;) {
    last_path.clear();
    ArchivePtr reader = OpenReader(path, error);
    if (!reader) return false;
    bool reopen = false;
    for (size_t index = 0; !reopen; ++index) {
      archive_entry* entry = nullptr;
      const Header header = NextHeader(reader.get(), entry, last_path, error);
      if (header == Header::kEnd) return true;
      if (header == Header::kDamaged) {
        // Where the damaged member cannot be passed over, its own problem has said it.
        if (resume_at > 0 && index <= resume_at) error.clear();
        return false;
      }
      const std::string member = MemberPath(entry);
      last_path = member;
      if (index < resume_at) continue;
      if (La().entry_filetype(entry) != AE_IFREG || !wanted(member)) continue;
      if (La().entry_is_encrypted(entry)) {
        member_problem(member, "encrypted; no encrypted member is read");
        continue;
      }
      const std::string too_large = "larger than " + std::to_string(max_bytes) + " bytes";
      if (La().entry_size_is_set(entry) && La().entry_size(entry) >= 0 &&
          static_cast<uint64_t>(La().entry_size(entry)) > max_bytes) {
        member_problem(member, too_large);
        continue;
      }
      content.clear();
      std::string reason;
      for (;;) {
        const la_ssize_t got = La().read_data(reader.get(), block.data(), block.size());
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
