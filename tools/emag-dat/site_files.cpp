/*
 * Replaces a site's files in two stages, so that a failure while writing leaves the old ones in
 * place. Callers gather files with Put, then call Check, which only looks, and then Write, which
 * does not repeat Check's tests. Write puts each changed file under a temporary name and renames
 * them only when all are complete.
 */
#include "tools/emag-dat/site_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <system_error>

#include "src/common/bounded_file.h"
#include "src/common/file_write.h"
#include "tools/emag-dat/cli.h"
#include "tools/emag-dat/files.h"

namespace emag::dat {

namespace fs = std::filesystem;

namespace {

// Whether the regular file `file` holds exactly `bytes`.
bool Holds(const fs::path& file, const std::vector<uint8_t>& bytes) {
  // A symbolic link is not followed and counts as different. The size is compared first, so a file
  // of another length is never read.
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(file, ec)) ||
      fs::file_size(file, ec) != bytes.size() || ec) {
    return false;
  }
  // The read is limited to the expected size, and the size is compared again, in case the file
  // changed since it was measured.
  const common::BoundedFile held = common::ReadBoundedFile(file.string(), bytes.size());
  return held.content && held.content->size() == bytes.size() &&
         std::equal(bytes.begin(), bytes.end(), held.content->begin(),
                    [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
}

void NoteLeftOversIn(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (common::IsLeftOverTemporary(it->path().filename().string(), kTempTag)) {
      PrintLine(stderr,
                "%snote: a temporary file left by an emag-dat run that was killed; it can be "
                "removed",
                Where(it->path()).c_str());
    }
  }
}

}  // namespace

void SiteFiles::Put(const std::string& relative, std::vector<uint8_t> bytes) {
  files_.emplace_back(relative, std::move(bytes));
}

void SiteFiles::Put(const std::string& relative, const std::string& text) {
  Put(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

// Inputs are known by device and inode rather than by path, so one is recognised under another
// spelling or through a hard link. An input that cannot be found is passed over.
void SiteFiles::Check(const fs::path& root, const std::vector<fs::path>& inputs) const {
  std::vector<std::pair<dev_t, ino_t>> input_ids;
  for (const fs::path& input : inputs) {
    struct stat st {};
    if (::stat(input.c_str(), &st) == 0) input_ids.emplace_back(st.st_dev, st.st_ino);
  }
  for (const auto& [relative, bytes] : files_) {
    const fs::path file = root / relative;
    // Climbs from the file's folder up to and including the root. A folder that does not exist yet
    // passes, as Write will make it. The other two tests end the climb at the top of the path if
    // the root is never met.
    for (fs::path folder = file.parent_path();; folder = folder.parent_path()) {
      struct stat st {};
      if (::lstat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        throw UsageError(Where(folder) + "is " + common::FileKindName(st.st_mode) +
                         ", not a folder; the site's files go only into folders");
      }
      if (folder == root || !folder.has_relative_path() || folder == folder.parent_path()) break;
    }
    struct stat st {};
    // Nothing is there to be replaced, so there is nothing to refuse.
    if (::lstat(file.c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode)) {
      throw UsageError(Where(file) + "is " + common::FileKindName(st.st_mode) +
                       ", not a regular file; only a regular file is replaced");
    }
    for (const auto& [device, inode] : input_ids) {
      if (st.st_dev == device && st.st_ino == inode) {
        throw UsageError(Where(file) + "is also an input; the site goes into another folder");
      }
    }
  }
}

void SiteFiles::Write(const fs::path& root) const {
  std::vector<std::unique_ptr<common::AtomicFile>> pending;
  std::vector<fs::path> paths;
  std::vector<fs::path> folders_seen;
  for (const auto& [relative, bytes] : files_) {
    const fs::path file = root / relative;
    const fs::path folder = file.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw InputError(Where(folder) + "cannot be made: " + ec.message());
    // Many files share a folder; it is searched for left-over temporary files only once, before
    // this run puts its own there.
    if (std::find(folders_seen.begin(), folders_seen.end(), folder) == folders_seen.end()) {
      folders_seen.push_back(folder);
      NoteLeftOversIn(folder);
    }
    // An unchanged file keeps its time stamp and costs no write.
    if (Holds(file, bytes)) continue;
    auto out = std::make_unique<common::AtomicFile>();
    std::optional<std::string> failure = out->Open(file, kTempTag);
    if (!failure && !out->Write(bytes.data(), bytes.size())) failure = out->error();
    // Each file is finished here but not yet renamed. If the fifth of nine fails, the exception
    // leaves before the first Commit.
    if (!failure) failure = out->Finish();
    if (failure) throw InputError(Where(file) + "cannot be written: " + *failure);
    pending.push_back(std::move(out));
    paths.push_back(file);
  }
  // The renames follow the order of the Put calls, so a file that must appear last has to be put
  // last.
  for (size_t i = 0; i < pending.size(); ++i) {
    if (std::optional<std::string> failure = pending[i]->Commit()) {
      throw InputError(Where(paths[i]) + "cannot be written: " + *failure);
    }
  }
}

}  // namespace emag::dat
