/*
 * Turns problems into message text and tells whether a list of them holds an error.
 */
#include "src/issue/build/problem.h"

#include <algorithm>

namespace emag::issue::build {

std::string Problem::Where() const {
  if (file.empty()) return "";
  // Appended piece by piece: "literal" + std::string trips GCC 12's -Wrestrict.
  std::string s = file;
  if (line > 0) s.append(":").append(std::to_string(line));
  if (line > 0 && column > 0) s.append(":").append(std::to_string(column));
  return s.append(": ");
}

std::string Problem::Text() const {
  std::string s = Where();
  return s.append(LevelName(level)).append(": ").append(message);
}

const char* LevelName(Level level) {
  switch (level) {
    case Level::kError:
      return "error";
    case Level::kWarning:
      return "warning";
    case Level::kNote:
      return "note";
  }
  return "error";
}

// Warnings and notes do not count, and an empty list has no errors.
bool HasErrors(const std::vector<Problem>& problems) {
  return std::any_of(problems.begin(), problems.end(),
                     [](const Problem& p) { return p.level == Level::kError; });
}

}  // namespace emag::issue::build
