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

// What the viewer asks of the menu screen it returns to.
class MenuScreen {
 public:
  virtual void LoadInterfaceScreen() = 0;
  virtual void DrawMenus() = 0;
  virtual void InstallScreenFont() = 0;

 protected:
  ~MenuScreen() = default;
};

class ArticleViewer {
 public:
  ArticleViewer(pc::Platform& platform, vga::ScrollModule& scroll, data::DatReader& reader,
                screen::ScreenWriter& writer, screen::KeyboardReader& keyboard,
                MenuScreen& menu_screen)
      : platform_(platform),
        scroll_(scroll),
        reader_(reader),
        writer_(writer),
        keyboard_(keyboard),
        menu_screen_(menu_screen) {}

  // Shows record `CurrentItem` of `FileName` until Esc, then rebuilds the menu screen (without
  // the hint line) and returns. A record that cannot be read leaves a black screen in mode 3
  // (in the program's font, for the menus the next key draws) and returns at once.
  void ViewArticle(std::string_view FileName, uint8_t CurrentItem);

 private:
  pc::Platform& platform_;
  vga::ScrollModule& scroll_;
  data::DatReader& reader_;
  screen::ScreenWriter& writer_;
  screen::KeyboardReader& keyboard_;
  MenuScreen& menu_screen_;
};

}  // namespace emag::viewer
