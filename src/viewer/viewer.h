// The article viewer: one menu item, a text screen of any height, scrolled scan line by scan
// line above a fixed five-row header that shows how much of it has been read.
#pragma once

#include <cstdint>
#include <string_view>

#include "src/data/dat_reader.h"
#include "src/pc/platform.h"
#include "src/screen/console_objects.h"
#include "src/vga/scroll.h"

namespace emag::viewer {

class ArticleViewer {
 public:
  ArticleViewer(pc::Platform& platform, vga::ScrollModule& scroll, data::DatReader& reader,
                screen::ScreenWriter& writer, screen::KeyboardReader& keyboard)
      : platform_(platform),
        scroll_(scroll),
        reader_(reader),
        writer_(writer),
        keyboard_(keyboard) {}

  // Shows record `CurrentItem` of `FileName` until Esc, then leaves mode 3 in the program's
  // font with the cursor off and the first screen cleared, and returns true: the caller
  // rebuilds the menu screen on it. A record that cannot be read leaves a black screen in
  // mode 3 (in the program's font, for the menus the next key draws) and returns false at once.
  bool ViewArticle(std::string_view FileName, uint8_t CurrentItem);

 private:
  pc::Platform& platform_;
  vga::ScrollModule& scroll_;
  data::DatReader& reader_;
  screen::ScreenWriter& writer_;
  screen::KeyboardReader& keyboard_;
};

}  // namespace emag::viewer
