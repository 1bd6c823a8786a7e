#include "src/driver/frame.h"

#include "src/driver/program.h"

namespace emag::driver {

Frame DesignFrame() {
  Frame frame;
  for (size_t i = 0; i < frame.MenuTitles.size(); ++i) {
    frame.MenuTitles[i] = std::string(data::MenuTitles[i]);
  }
  frame.HintLine = std::string(kHintLine);
  frame.Viewer = viewer::DesignViewerFrame();
  frame.CreditsLine = std::string(kCreditsLine);
  frame.LastLine = std::string(kLastLine);
  return frame;
}

}  // namespace emag::driver
