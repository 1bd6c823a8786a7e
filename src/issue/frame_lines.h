// The lines of an issue's frame file (frame.ini) as `key = value` pairs, apart from what each
// key means: the one reading of the file that both its parser (frame_file.h) and the readers
// that fetch or unpack only the files an issue uses (which need the header's name) share.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace emag::issue {

struct FrameLine {
  int number = 0;          // from 1
  bool has_equals = true;  // false for a line that is no `key = value` pair
  std::string_view key;    // trimmed, as written
  std::string_view value;  // trimmed, as written
};

// Each line that is neither blank nor a comment (`#` or `;` first), in order; a UTF-8 byte
// order mark at the start and a CR before each line break are no part of the text.
void ForEachFrameLine(std::string_view text, const std::function<void(const FrameLine&)>& visit);

// Whether `name` can name the header picture: a file beside frame.ini (no folder in it) that is
// .ans, .xb or .bin.
bool IsHeaderName(std::string_view name);

// The files beside frame.ini that `text` names: the header pictures its `header` lines give.
std::vector<std::string> FrameFileNames(std::string_view text);

}  // namespace emag::issue
