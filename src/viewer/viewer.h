// The article viewer: one menu item, a text screen of any height, scrolled scan line by scan
// line above a fixed five-row header that shows how much of it has been read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/data/dat_reader.h"
#include "src/pc/platform.h"
#include "src/screen/console_objects.h"
#include "src/vga/scroll.h"

namespace emag::viewer {

// The viewer's part of the frame: its header image, what the header's title slot
// shows and the progress legend. The design's own is DesignViewerFrame().
struct ViewerFrame {
  std::vector<uint8_t> HeaderImage;  // five rows as a crunched screen (src/screen/crunch.h)
  // true: the title slot (row 3, columns 22-33) shows the open article's title, its pipe codes
  // applied and cut at the slot's end; false: the header's own text stays.
  bool ArticleTitle = false;
  std::string ProgressLegend;  // 24 characters
};
ViewerFrame DesignViewerFrame();

class ArticleViewer {
 public:
  ArticleViewer(pc::Platform& platform, vga::ScrollModule& scroll, data::DatReader& reader,
                screen::ScreenWriter& writer, screen::KeyboardReader& keyboard,
                ViewerFrame frame = DesignViewerFrame())
      : platform_(platform),
        scroll_(scroll),
        reader_(reader),
        writer_(writer),
        keyboard_(keyboard),
        frame_(std::move(frame)) {}

  // Shows record `CurrentItem` of `FileName` until Esc, then leaves mode 3 in the program's
  // font with the cursor off and the first screen cleared, and returns true: the caller
  // rebuilds the menu screen on it. A record that cannot be read leaves a black screen in
  // mode 3 (in the program's font, for the menus the next key draws) and returns false at once.
  bool ViewArticle(std::string_view FileName, uint8_t CurrentItem);

  // `on_view` is called with the article row at the top of the display (from 0), the article's
  // number of rows and its motion (scan lines a frame) when an article opens and each time the
  // top row or the motion changes.
  void WatchView(std::function<void(int top_row, int rows, int velocity)> on_view) {
    on_view_ = std::move(on_view);
  }

 private:
  pc::Platform& platform_;
  vga::ScrollModule& scroll_;
  data::DatReader& reader_;
  screen::ScreenWriter& writer_;
  screen::KeyboardReader& keyboard_;
  ViewerFrame frame_;
  std::function<void(int, int, int)> on_view_;
};

}  // namespace emag::viewer
