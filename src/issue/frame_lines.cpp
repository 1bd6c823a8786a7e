/*
 * Cuts a frame file's text into numbered lines and hands them to a visitor as views into the
 * caller's text, which must outlive their use. FrameFileNames is such a visitor and copies the
 * names it keeps.
 */
#include "src/issue/frame_lines.h"

#include "src/common/ascii.h"

namespace emag::issue {

namespace {

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

void ForEachFrameLine(std::string_view text, const std::function<void(const FrameLine&)>& visit) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.remove_prefix(3);
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Counted before blank and comment lines are passed over, so that a number in a message
    // matches the line in the file.
    ++number;
    line = Trim(line);
    if (!line.empty() && line.front() != '#' && line.front() != ';') {
      FrameLine frame_line;
      frame_line.number = number;
      // The first "=" splits the line, so a value may hold others: "hint = a=b" gives "hint" and
      // "a=b".
      const size_t equals = line.find('=');
      frame_line.has_equals = equals != std::string_view::npos;
      if (frame_line.has_equals) {
        frame_line.key = Trim(line.substr(0, equals));
        frame_line.value = Trim(line.substr(equals + 1));
      }
      visit(frame_line);
    }
    // A last line without a break ends here; npos + 1 would wrap to 0, remove nothing and repeat
    // the line forever.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

bool IsHeaderName(std::string_view name) {
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) return false;
  const size_t dot = name.rfind('.');
  const std::string extension =
      common::AsciiLower(dot == std::string_view::npos ? "" : name.substr(dot));
  return extension == ".ans" || extension == ".xb" || extension == ".bin";
}

std::vector<std::string> FrameFileNames(std::string_view text) {
  std::vector<std::string> names;
  ForEachFrameLine(text, [&names](const FrameLine& line) {
    if (line.has_equals && common::AsciiLower(line.key) == "header" && IsHeaderName(line.value)) {
      names.emplace_back(line.value);
    }
  });
  return names;
}

}  // namespace emag::issue
