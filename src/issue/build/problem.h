// What building an issue found: an error (nothing is written), a warning or a note, with the
// file and line it comes from, for messages of the form "FILE:LINE: error: MESSAGE".
#pragma once

#include <string>
#include <vector>

namespace emag::issue::build {

enum class Level { kError, kWarning, kNote };

struct Problem {
  Level level = Level::kError;
  std::string file;  // as given: the manifest, a list file or a source; empty for none
  int line = 0;      // from 1; 0 when the problem is of the whole file
  int column = 0;    // from 1; 0 when it has none
  std::string message;

  // "FILE:LINE:COLUMN: " (the parts there are), or "" without a file.
  std::string Where() const;
  // "FILE:LINE: error: MESSAGE". Names and text are as they came: a caller that shows it on a
  // terminal makes it visible first.
  std::string Text() const;
};

const char* LevelName(Level level);

bool HasErrors(const std::vector<Problem>& problems);

}  // namespace emag::issue::build
