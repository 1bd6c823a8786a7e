// The one rule that finds an issue among a listing of paths: a folder's files, an archive's
// members, a zip's central directory on the page. An issue is a folder that holds one or more
// of the reader's six DAT files; a listing of several such folders is a pack, and the issue is
// then named by its folder. Nothing here reads a file: the callers list, the rule chooses.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace emag::issue {

// The reader's six DAT files, as the program names them, in the order it opens them.
inline constexpr std::array<std::string_view, 6> kDatNames = {
    "misc.dat", "intrface.dat", "int-art.dat", "bbs-pack.dat", "top20.dat", "about.dat"};

// The issue's own frame file, beside its DAT files.
inline constexpr std::string_view kFrameFileName = "frame.ini";

// The most the files an issue uses (its DAT files, its frame file and the header that names)
// may hold together when they are unpacked from an archive, so that a small archive that
// unpacks to gigabytes (a zip bomb) stops with a message instead of filling memory.
inline constexpr uint64_t kMaxIssueBytes = uint64_t{64} << 20;

// "misc.dat, intrface.dat, ... and about.dat", for messages.
std::string DatNameList();

// Whether `name` (any case) is one of the six DAT files.
bool IsDatName(std::string_view name);

// "FOLDER/NAME" into "FOLDER" and "NAME" ("" and "NAME" at the top).
std::string FolderOf(const std::string& member_path);
std::string BaseName(const std::string& member_path);

// A member's path with '/' between folders (archives made on DOS may use '\'), without a
// leading "./" or "/" or a trailing "/".
std::string NormalPath(std::string_view path);

struct ChooseOptions {
  // The issue's folder in a pack ("" when the listing holds one issue): its path, or the last
  // part of its path. It is matched exactly first, then in any case when that is unambiguous.
  std::string folder;
  // How a message about a pack says to name one of its issues: "emag PATH ISSUE" by default,
  // PATH standing for the path.
  std::string how_to_name;
};

struct Choice {
  enum class Kind { kIssue, kPack, kError };
  Kind kind = Kind::kError;
  // kIssue: the issue's folder in the listing ("" for the top).
  std::string folder;
  // Every folder of the listing that holds DAT files, in order; for kPack, the pack's issues.
  std::vector<std::string> issues;
  // kPack and kError: one line naming the path and the problem (names shown visibly).
  std::string message;
  // The exit status the message calls for: 2 for a pack whose issue was not named, else 1.
  int status = 0;
};

// Chooses the issue among the regular files `paths` (normal paths, as NormalPath makes them)
// of the listing that messages call `shown_path`. A folder holding DAT files at the top is the
// issue unless a folder is asked for; one folder alone is the issue; several are a pack.
Choice ChooseIssue(const std::string& shown_path, const std::vector<std::string>& paths,
                   const ChooseOptions& options = {});

// The message for a listing with no DAT file in it.
std::string NoIssueMessage(const std::string& shown_path);

// Which of `paths` lie directly in `folder` (indexes into `paths`).
std::vector<size_t> FilesIn(const std::vector<std::string>& paths, const std::string& folder);

// The index of the first of `names` that is `name` in any case; npos when there is none.
size_t FindName(const std::vector<std::string>& names, std::string_view name);

}  // namespace emag::issue
