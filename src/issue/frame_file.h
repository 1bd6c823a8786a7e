// The issue's own frame file, frame.ini beside the DAT files: plain `key = value` lines, `#`
// and `;` starting comment lines, UTF-8 or code page 437 text.
//
//   menu1 .. menu4      the menu bar's four names, plain text of at most 14 characters
//   hint                the hint line, pipe codes allowed, at most 51 cells
//   header              a file beside frame.ini (.ans, .xb or .bin, 80 columns, at most 5 rows)
//                       shown as the viewer's header
//   title               article (the open article's title in the header's title slot) or fixed
//   legend              the progress legend, exactly 24 characters
//   closing1, closing2  the two closing lines, at most 79 characters each
//   name                what the hosts call the issue (a window's title), at most 60 characters
//
// A problem (an unknown key, a value out of bounds, a header that cannot be read) is reported
// and the reader's own value is used instead; a frame file never stops an issue from being read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/driver/frame.h"
#include "src/issue/frame_lines.h"
#include "src/issue/rule.h"

namespace emag::issue {

inline constexpr size_t kMaxFrameFileBytes = 64 * 1024;
inline constexpr size_t kMaxHeaderFileBytes = 1024 * 1024;
inline constexpr size_t kMaxIssueNameCharacters = 60;

struct FrameProblem {
  std::string where;    // "ISSUE/frame.ini:3"
  std::string message;  // "unknown key \"x\"; ignored"
  std::string Line() const { return where + ": " + message; }
};

struct FrameFile {
  driver::Frame frame;
  // The issue's name as the frame file gives it, in UTF-8 without control characters; empty
  // when it gives none (the hosts then name the issue by its archive or folder).
  std::string name;
  std::vector<FrameProblem> problems;
};

// Reads a file beside frame.ini by its name (any case): its bytes, or nothing with `error` set.
using ReadBeside =
    std::function<std::optional<std::vector<uint8_t>>(const std::string& name, std::string& error)>;

// The frame `text` describes, over the reader's own. `shown_name` names the file in problems.
FrameFile ParseFrameFile(std::string_view text, const ReadBeside& read_beside,
                         const std::string& shown_name);

// What the hosts call an issue: `frame_name` (the frame file's name) when it is not empty, else
// `folder` (an issue's folder in a pack) when that is not empty, else the last part of `where`
// (a folder, or an archive without its extension); made safe to show, in UTF-8.
std::string IssueName(const std::string& frame_name, const std::filesystem::path& where,
                      bool archive, std::string_view folder);

// A commented frame.ini that holds the reader's own values, as a start for an editor.
std::string DefaultFrameFile();

}  // namespace emag::issue
