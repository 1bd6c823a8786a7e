// Start-up and shutdown. The palette is faded to black around every mode set; the second fade
// after a mode set saves the BIOS default palette as the target of the next fade-in.
#include <utility>

#include "src/driver/program.h"
#include "src/pc/bios_calls.h"
#include "src/pc/run_time.h"
#include "src/screen/block_copy.h"
#include "src/screen/menus.h"
#include "src/screen/screen_font.h"
#include "src/screen/text_layout.h"
#include "src/vga/blink.h"
#include "src/vga/display.h"

namespace emag::driver {
namespace {

constexpr uint16_t kInterfaceOffset = screen::kRowBytes;  // row 2: row 1 is the menu bar's

// Mode 3 with the cursor hidden, faded to black on both sides of the mode set.
void ModeSetInBlack(pc::Platform& platform, vga::PaletteModule& palette) {
  palette.FadeOut(0);
  vga::SetTextMode(platform);
  vga::HideCursor(platform);
  palette.FadeOut(0);
}

// A title as the screen shows it, without its pipe codes and the blanks that pad it to its box.
std::string ShownTitle(std::string_view title) {
  std::string text = screen::PipeCodesRemoved(title);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

Program::Program(pc::Platform& platform, const Frame& frame, ShownObserver* observer)
    : platform_(platform),
      frame_(frame),
      dat_reader_(platform),
      scroll_(platform),
      console_(platform),
      palette_(platform),
      multitasker_(platform, dat_reader_),
      screen_(platform, multitasker_.MultitaskerKind),
      viewer_(platform, scroll_, dat_reader_, screen_.screen_writer(), screen_.keyboard_reader(),
              frame_.Viewer),
      observer_(observer) {
  if (observer_ != nullptr) {
    viewer_.WatchView([this](int top_row, int rows, int velocity) {
      viewer_view_ = {top_row, rows, velocity};
      Report(Screen::kViewer);
    });
  }
  for (size_t i = 0; i < menu_titles_.size(); ++i) menu_titles_[i] = frame_.MenuTitles[i];
}

void Program::Run() {
  StartUp();
  MainMenuLoop();
  ShutDown();
}

void Program::LoadInterfaceScreen() {
  pc::HeapBlock block;
  if (dat_reader_.LoadDatRecord(kInterfaceFile, state_.InterfaceVariant ? 1 : 2, block)) {
    // A payload longer than the window below row 1 is cut at the window's end.
    screen::CopyBlockToText(platform_.memory(), block, 0, dat_reader_.LoadedDatLength,
                            kInterfaceOffset);
  }
  block.Release();
}

void Program::WriteHintLine() {
  screen_.screen_writer().WritePipe(30, 25, frame_.HintLine);
}

IntroServices Program::intro_services() {
  return {platform_, dat_reader_, scroll_, palette_, screen_.keyboard_reader()};
}

void Program::Report(Screen screen) {
  if (observer_ == nullptr) return;
  Shown shown;
  shown.screen = screen;
  shown.menu = state_.CurrentMenu;
  shown.item = state_.CurrentItem;
  if (shown.menu >= 1 && shown.menu <= static_cast<int>(data::kMenuCount)) {
    // The highlighted form of the menu's title: the bar shows the open menu in it.
    shown.menu_title = ShownTitle(menu_titles_[2 * (shown.menu - 1) + 1]);
    const data::Menu& menu = catalogue_.menu(state_.CurrentMenu);
    shown.item_count = menu.ItemCount;
    if (shown.item >= 1 && shown.item <= menu.ItemCount) {
      shown.item_title = ShownTitle(menu.Titles[state_.CurrentItem]);
    }
  }
  if (screen == Screen::kViewer) {
    shown.article_title = ShownTitle(dat_reader_.LastDatTitle);
    shown.top_row = viewer_view_.top_row;
    shown.rows = viewer_view_.rows;
    shown.velocity = viewer_view_.velocity;
  }
  if (shown == shown_) return;
  shown_ = std::move(shown);
  observer_->Showing(shown_);
}

void Program::DrawMenus() {
  screen::DrawMenus(screen_.screen_writer(), catalogue_, state_.CurrentMenu, state_.CurrentItem,
                    menu_titles_);
}

void Program::StartUp() {
  pc::Console& console = platform_.console();
  console.Write(kLoadingMessage);
  catalogue_.LoadCatalogue(dat_reader_);
  console.WriteLn(kLoadingDone);

  ModeSetInBlack(platform_, palette_);
  Report(Screen::kIntro);
  PlayIntro(intro_services());

  // No picture of the intro may stay under the menus when the interface screen is missing.
  platform_.memory().FillText(0, 0, screen::kScreenMemoryBytes);
  state_.InterfaceVariant = true;
  LoadInterfaceScreen();
  palette_.FadeIn(0);
  vga::BrightBackground(platform_);
  screen::InstallScreenFont(platform_);

  state_.Pulse.PulseRising = true;
  state_.Pulse.PulseLevel = 32;
  state_.CurrentMenu = 1;
  state_.CurrentItem = 1;
  DrawMenus();
  // After the menus, so the hint stays on row 25 whatever the interface screen has there.
  WriteHintLine();
  Report(Screen::kMenus);
}

void Program::ShutDown() {
  ModeSetInBlack(platform_, palette_);
  Report(Screen::kExit);
  ShowExitScreen(intro_services());

  // The closing lines go over the exit screen on rows 22 and 23; the cursor stays on row 24.
  screen_.screen_writer().GotoXY(1, 22);
  vga::ShowCursor(platform_);
  pc::Console& console = platform_.console();
  console.WriteLn(frame_.CreditsLine);
  console.WriteLn(frame_.LastLine);
  platform_.run_time().Halt(0);
}

}  // namespace emag::driver
