// Live preview for editors: the issue built from its manifest in memory, and rebuilt whenever
// the manifest, one of its sources or the frame file changes, for the host to start the run
// over on the new files where it was.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "src/driver/frame.h"
#include "src/host/common/run_loop.h"
#include "src/pc/config.h"

namespace emag::app {

// Whether this system can watch files (inotify); where it cannot, --watch says so.
bool WatchAvailable();

// The manifest `path` names: the path itself, or the manifest in a folder.
std::filesystem::path ManifestPath(const std::filesystem::path& path);

class IssueWatch : public host::LiveIssue {
 public:
  // Builds the issue of `manifest` over `base` (the machine's other settings). Each build's
  // problems go to `err` when `err` is given, one line each. Null after the first build's
  // errors (on `err`, or in `error`), or when the files cannot be watched.
  static std::unique_ptr<IssueWatch> Open(const std::filesystem::path& manifest,
                                          const pc::MachineConfig& base, std::ostream* err,
                                          std::string& error);
  ~IssueWatch() override;
  IssueWatch(const IssueWatch&) = delete;
  IssueWatch& operator=(const IssueWatch&) = delete;

  // The last good build's machine and frame.
  const pc::MachineConfig& config() const { return config_; }
  std::shared_ptr<const driver::Frame> frame() const { return frame_; }
  // What the hosts call the issue: its frame file's name, else the manifest's folder.
  const std::string& issue_name() const { return issue_name_; }

  // Reads the changes the system reported, without waiting; after a change of a watched file,
  // rebuilds: a good build gives the new machine, and every build its status line (its first
  // error or warning, "" for none). The first poll gives the first build's status.
  host::LiveChange Poll() override;
  // Rebuilds now, as after a change.
  host::LiveChange Rebuild();

 private:
  IssueWatch(std::filesystem::path manifest, const pc::MachineConfig& base, std::ostream* err);
  // Builds; false after errors, with the last good build kept.
  bool Build();
  // Watches the folders of every file the last build read.
  void WatchFolders();
  // Whether the file `name` in the folder watched as `watch` is one the build reads.
  bool Watched(int watch, const std::string& name) const;

  std::filesystem::path manifest_;
  pc::MachineConfig config_;
  std::shared_ptr<const driver::Frame> frame_;
  std::ostream* err_;
  std::string issue_name_;
  std::string status_;
  bool status_told_ = false;
  int inotify_fd_ = -1;
  struct Folder {
    int watch;
    std::filesystem::path path;
  };
  std::vector<Folder> folders_;
  std::vector<std::filesystem::path> read_;  // every file the last build read or looked for
};

}  // namespace emag::app
