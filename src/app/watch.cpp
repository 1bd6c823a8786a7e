/*
 * Builds an issue from its manifest in memory, and again when a file that the last build read has
 * changed. Open sets up inotify and makes the first build, which has to succeed; after that, Poll
 * takes the waiting events without blocking and calls Rebuild if one of them names such a file. A
 * build replaces the list of files read and adds watches on their folders, and events are matched
 * to the list by folder and name. A later build that fails yields a status line but no new machine
 * configuration.
 */
#include "src/app/watch.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "src/common/visible_text.h"
#include "src/issue/build/built_check.h"
#include "src/issue/build/issue_build.h"
#include "src/issue/build/manifest.h"
#include "src/issue/frame_file.h"
#include "src/issue/rule.h"

#ifdef __linux__
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace emag::app {

namespace fs = std::filesystem;

namespace {

bool SameName(std::string_view a, std::string_view b) {
  // Sizes are compared first, as std::equal would otherwise read past a shorter `b`. The casts
  // matter because tolower is undefined for negative char values other than EOF.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A path as the folder's watch reports it: made absolute and plain, so that one file has one
// name whichever way the manifest spells it.
fs::path Plain(const fs::path& path) {
  // Works on the spelling alone, so the file need not exist and symbolic links are not resolved:
  // /a/x/../b.txt becomes /a/b.txt. If no absolute path can be had, the path is normalised as
  // given.
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) absolute = path;
  return absolute.lexically_normal();
}

// The frame the built frame file describes, over the reader's own, and the name it gives the
// issue; the design's frame without one.
std::shared_ptr<const driver::Frame> BuiltFrame(const issue::build::BuiltIssue& built,
                                                std::string& name) {
  const auto frame_file =
      std::find_if(built.files.begin(), built.files.end(),
                   [](const issue::build::BuiltFile& file) { return file.name == "frame.ini"; });
  if (frame_file == built.files.end()) {
    return std::make_shared<const driver::Frame>(driver::DesignFrame());
  }
  const issue::ReadBeside read_beside =
      [&built](const std::string& wanted,
               std::string& error) -> std::optional<std::vector<uint8_t>> {
    for (const issue::build::BuiltFile& file : built.files) {
      if (SameName(file.name, wanted)) return file.bytes;
    }
    error = "no file " + wanted;
    return std::nullopt;
  };
  const std::vector<uint8_t>& bytes = frame_file->bytes;
  issue::FrameFile parsed = issue::ParseFrameFile(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), read_beside,
      frame_file->source.string());
  name = parsed.name;
  return std::make_shared<const driver::Frame>(std::move(parsed.frame));
}

// The status line of a build: its first error, else its first warning, with how many more
// problems there are.
std::string StatusLine(const std::vector<issue::build::Problem>& problems) {
  const auto first = std::find_if(problems.begin(), problems.end(), [](const auto& problem) {
    return problem.level == issue::build::Level::kError;
  });
  const auto shown = first != problems.end()
                         ? first
                         : std::find_if(problems.begin(), problems.end(), [](const auto& problem) {
                             return problem.level == issue::build::Level::kWarning;
                           });
  // Notes alone give an empty line, since neither search stops at one.
  if (shown == problems.end()) return "";
  std::string line = shown->Text();
  // Notes are left out of the count, and the problem shown is taken off it: one error and two
  // warnings give "(and 2 more)". `shown` is itself an error or a warning, so the subtraction
  // cannot go below zero.
  const size_t more =
      static_cast<size_t>(std::count_if(
          problems.begin(), problems.end(),
          [](const auto& problem) { return problem.level != issue::build::Level::kNote; })) -
      1;
  if (more > 0) line += " (and " + std::to_string(more) + " more)";
  return line;
}

}  // namespace

#ifdef __linux__
bool WatchAvailable() {
  return true;
}
#else
bool WatchAvailable() {
  return false;
}
#endif

fs::path ManifestPath(const fs::path& path) {
  // With the error code, a path that cannot be examined does not throw; it is taken as the
  // manifest's own name, and the build reports what is wrong with it.
  std::error_code error;
  if (fs::is_directory(path, error)) return path / issue::build::kManifestName;
  return path;
}

IssueWatch::IssueWatch(fs::path manifest, const pc::MachineConfig& base, std::ostream* err)
    : manifest_(std::move(manifest)), config_(base), err_(err) {
  // The machine gets its files through `memory_files`; the other settings of `base` carry over
  // from build to build.
  config_.data_dir.clear();
}

IssueWatch::~IssueWatch() {
#ifdef __linux__
  // The descriptor is negative when inotify could not be started. Closing it also drops its
  // watches, so they need no removing one by one.
  if (inotify_fd_ >= 0) close(inotify_fd_);
#endif
}

std::unique_ptr<IssueWatch> IssueWatch::Open(const fs::path& manifest,
                                             const pc::MachineConfig& base, std::ostream* err,
                                             std::string& error) {
  if (!WatchAvailable()) {
    error = "--watch is not available on this system";
    return nullptr;
  }
  std::unique_ptr<IssueWatch> watch(new IssueWatch(manifest, base, err));
#ifdef __linux__
  // Poll reads until nothing is waiting, which would hang on a blocking descriptor.
  watch->inotify_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch->inotify_fd_ < 0) {
    error = std::string("cannot watch files (") + std::strerror(errno) + ")";
    return nullptr;
  }
#endif
  // There is no earlier build to fall back on here, so a failure ends the watch and its status
  // line becomes the caller's error.
  if (!watch->Build()) {
    error = watch->status_;
    return nullptr;
  }
  return watch;
}

bool IssueWatch::Build() {
  // The manifest goes in first, so that an edit to it is noticed however early the build stops.
  std::vector<fs::path> read = {Plain(manifest_)};
  issue::build::BuildOptions options;
  const issue::build::ReadSource read_file = issue::build::ReadRegularFile();
  // The path is noted before the read is tried, so a file that is missing or unreadable is on the
  // list too, and its arrival sets off a build.
  options.read = [&read, &read_file](const fs::path& path, std::string& error) {
    read.push_back(Plain(path));
    return read_file(path, error);
  };
  issue::build::BuiltIssue built = issue::build::BuildIssue(manifest_, options);
  if (built.ok()) issue::build::CheckBuiltIssue(built);
  for (const issue::build::BuiltFile& file : built.files) {
    if (!file.source.empty()) read.push_back(Plain(file.source));
  }
  // The frame file beside the manifest counts even while there is none.
  read.push_back(Plain(manifest_.parent_path() / issue::kFrameFileName));
  // Replaced before the failure return below, so that after a broken build the files it tried to
  // read are the ones watched, and correcting one starts the next build.
  read_ = std::move(read);
  WatchFolders();
  if (err_ != nullptr) {
    for (const issue::build::Problem& problem : built.problems) {
      *err_ << common::VisibleText(problem.Text()) << "\n";
    }
    err_->flush();
  }
  status_ = StatusLine(built.problems);
  status_told_ = false;
  // Leaving here keeps `config_`, `frame_` and `issue_name_` as the last good build set them.
  if (!built.ok()) return false;
  std::vector<pc::MemoryFile> files;
  for (issue::build::BuiltFile& file : built.files) {
    files.push_back(
        {file.name, std::make_shared<const std::vector<uint8_t>>(std::move(file.bytes))});
    file.bytes.clear();
  }
  std::string frame_name;
  frame_ = BuiltFrame(built, frame_name);
  issue_name_ = issue::IssueName(frame_name, Plain(manifest_).parent_path(), false, "");
  config_.memory_files = std::move(files);
  return true;
}

void IssueWatch::WatchFolders() {
#ifdef __linux__
  // Folders stay in `folders_` even when later builds read nothing from them; Watched filters out
  // their events by checking `read_` as well.
  for (const fs::path& file : read_) {
    const fs::path folder = file.parent_path();
    if (std::any_of(folders_.begin(), folders_.end(),
                    [&](const Folder& watched) { return watched.path == folder; })) {
      continue;
    }
    // A file is saved in place or written beside and renamed over the old one; a folder that
    // is not there (yet) is looked at again after the next build.
    const int watch = inotify_add_watch(
        inotify_fd_, folder.c_str(),
        IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_ONLYDIR);
    if (watch >= 0) folders_.push_back({watch, folder});
  }
#endif
}

// A folder's watch reports every file in it, so the descriptor is turned back into its folder and
// the name is looked for among the files read from there. Case is ignored, as the manifest may
// spell a name differently from the disk.
bool IssueWatch::Watched(int watch, const std::string& name) const {
  const auto folder = std::find_if(folders_.begin(), folders_.end(),
                                   [&](const Folder& watched) { return watched.watch == watch; });
  if (folder == folders_.end()) return false;
  return std::any_of(read_.begin(), read_.end(), [&](const fs::path& file) {
    return file.parent_path() == folder->path && SameName(file.filename().string(), name);
  });
}

host::LiveChange IssueWatch::Poll() {
  bool changed = false;
#ifdef __linux__
  // The kernel packs variable-length records into the buffer, and they are read in place, hence
  // the alignment.
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t n = read(inotify_fd_, buffer, sizeof buffer);
    // On a non-blocking descriptor an empty queue is reported as an error (EAGAIN), which is the
    // usual way out of the loop.
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Events about the folder itself carry no name and are passed over. A match only sets the
      // flag, so a burst of saves waiting together costs one build.
      if (event->len > 0 && Watched(event->wd, event->name)) changed = true;
      // `len` counts the name with its padding, so a 16-byte header with a `len` of 16 puts the
      // next record 32 bytes on.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
#endif
  if (changed) return Rebuild();
  host::LiveChange change;
  // Reached with the flag unset after the build made in Open, whose warnings are thus handed over
  // once, by the first quiet Poll.
  if (!status_told_) {
    change.status = status_;
    status_told_ = true;
  }
  return change;
}

host::LiveChange IssueWatch::Rebuild() {
  host::LiveChange change;
  // `machine` is set only after a good build; the status goes out either way, and an empty one
  // replaces the last build's message.
  if (Build()) change.machine = config_;
  change.status = status_;
  status_told_ = true;
  return change;
}

}  // namespace emag::app
