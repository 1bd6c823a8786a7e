// The main menu loop: one pass every two frames, the palette pulse written at the start of a
// retrace, at most one key a pass.
#include "src/driver/menu_logic.h"
#include "src/driver/program.h"
#include "src/screen/key_words.h"
#include "src/vga/blink.h"
#include "src/vga/display.h"
#include "src/vga/vga_ports.h"

namespace emag::driver {
namespace {

// Palette entries 58 and 59: colours 10 and 11 of the default attribute palette, the
// highlighted menu title's.
constexpr uint8_t kPulseEntry = 58;
constexpr uint8_t kHalfPulseEntry = 59;

void WriteGrey(pc::Platform& platform, uint8_t entry, uint8_t level) {
  platform.Out8(vga::kDacWriteIndexPort, entry);
  for (int component = 0; component < 3; ++component) {
    platform.Out8(vga::kDacDataPort, level);
  }
}

}  // namespace

void Program::MainMenuLoop() {
  screen::KeyboardReader& keyboard = screen_.keyboard_reader();
  do {
    // A mode set in the viewer turns blinking and the cursor back on; every pass undoes it.
    vga::BrightBackground(platform_);
    vga::HideCursor(platform_);
    vga::WaitRetrace(platform_);
    vga::WaitRetrace(platform_);
    state_.Pulse = PulseStep(state_.Pulse);
    WritePulse();
    if (keyboard.KeyPressed()) {
      state_.LastKey = keyboard.ReadKey();
      ActOnKey(state_.LastKey);
      Report(state_.LastKey == screen::kKeyEsc ? Screen::kExit : Screen::kMenus);
    }
  } while (state_.LastKey != screen::kKeyEsc);
}

void Program::WritePulse() {
  WriteGrey(platform_, kPulseEntry, state_.Pulse.PulseLevel);
  WriteGrey(platform_, kHalfPulseEntry, static_cast<uint8_t>(state_.Pulse.PulseLevel >> 1));
}

void Program::ActOnKey(uint16_t key) {
  const uint8_t item_count = catalogue_.menu(state_.CurrentMenu).ItemCount;
  switch (key) {
    case screen::kKeyF2:
      state_.InterfaceVariant = !state_.InterfaceVariant;
      LoadInterfaceScreen();
      DrawMenus();
      WriteHintLine();
      break;
    case screen::kKeyDown:
      state_.CurrentItem = NextItem(state_.CurrentItem, item_count);
      DrawMenus();
      break;
    case screen::kKeyUp:
      state_.CurrentItem = PreviousItem(state_.CurrentItem, item_count);
      DrawMenus();
      break;
    case screen::kKeyRight:
    case screen::kKeyLeft:
      state_.CurrentMenu = key == screen::kKeyRight ? NextMenu(state_.CurrentMenu)
                                                    : PreviousMenu(state_.CurrentMenu);
      // The interface screen goes back first, erasing the drop-down of the menu that was open.
      LoadInterfaceScreen();
      WriteHintLine();
      state_.CurrentItem = 1;
      DrawMenus();
      break;
    case screen::kKeyEnter:
      // An article hands back a blank screen in the program's font, for the menus to return to;
      // an item that cannot be read leaves the screen black until the next key's drawing.
      if (viewer_.ViewArticle(catalogue_.menu(state_.CurrentMenu).FileName, state_.CurrentItem)) {
        LoadInterfaceScreen();
        DrawMenus();
      }
      break;
    default:
      // Esc ends the loop after this pass; every other word is read and ignored.
      break;
  }
}

}  // namespace emag::driver
