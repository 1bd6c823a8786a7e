// The frame: what the reader shows around the issue's own screens. The design fixes
// it (the four menu titles, the hint line, the viewer's header image, title slot and progress
// legend, the two closing lines); an issue may bring its own, which the command line reads
// and hands to the program as this value, so the program itself reads no file it never read.
#pragma once

#include <array>
#include <string>

#include "src/data/catalogue.h"
#include "src/viewer/viewer.h"

namespace emag::driver {

struct Frame {
  // Each menu's title in its normal and its highlighted form (pipe codes), menu 1 first.
  std::array<std::string, 2 * data::kMenuCount> MenuTitles;
  std::string HintLine;  // pipe codes, from column 30 of row 25
  viewer::ViewerFrame Viewer;
  std::string CreditsLine;  // the two closing lines under the exit screen
  std::string LastLine;
};

// The design's own frame.
Frame DesignFrame();

}  // namespace emag::driver
