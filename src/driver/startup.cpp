// Start-up and shutdown. The palette is faded to black around every mode set; the second fade
// after a mode set saves the BIOS default palette as the target of the next fade-in.
#include "src/driver/driver.h"
#include "src/pc/regs.h"
#include "src/pc/run_time.h"
#include "src/screen/menus.h"
#include "src/screen/screen_font.h"
#include "src/screen/text_layout.h"
#include "src/vga/blink.h"
#include "src/vga/display.h"
#include "src/viewer/block_copy.h"

namespace emag::driver {
namespace {

constexpr uint16_t kInterfaceOffset = screen::kRowBytes;  // row 2: row 1 is the menu bar's

// Mode 3 with the cursor hidden, faded to black on both sides of the mode set.
void ModeSetInBlack(pc::Machine& machine, vga::PaletteModule& palette) {
  palette.FadeOut(0);
  vga::SetTextMode(machine);
  vga::HideCursor(machine);
  palette.FadeOut(0);
}

}  // namespace

Program::Program(pc::Machine& machine)
    : machine_(machine),
      dat_reader_(machine),
      scroll_(machine),
      console_(machine),
      palette_(machine),
      multitasker_(machine, dat_reader_),
      screen_(machine, multitasker_.MultitaskerKind),
      viewer_(machine, scroll_, dat_reader_, screen_.screen_writer(), screen_.keyboard_reader(),
              *this) {}

void Program::Run() {
  StartUp();
  MainMenuLoop();
  ShutDown();
}

void Program::LoadInterfaceScreen() {
  pc::HeapBlock block;
  if (dat_reader_.LoadDatRecord(kInterfaceFile, state_.InterfaceVariant ? 1 : 2, block)) {
    // A payload longer than the window below row 1 is cut at the window's end.
    viewer::CopyBlockToText(machine_.memory(), block, 0,
                            static_cast<uint16_t>(dat_reader_.LastDatLength), kInterfaceOffset);
  }
  block.Release();
}

void Program::WriteHintLine() {
  screen_.screen_writer().WritePipe(30, 25, kHintLine);
}

IntroServices Program::intro_services() {
  return {machine_, dat_reader_, scroll_, palette_, screen_.keyboard_reader()};
}

void Program::DrawMenus() {
  screen::DrawMenus(screen_.screen_writer(), catalogue_, state_.CurrentMenu, state_.CurrentItem);
}

void Program::InstallScreenFont() {
  pc::Regs regs;
  regs.ax = 0x1110;  // int 10h AX=1110h: load a user font into a block and activate it
  regs.bx = 0x1000;  // BH: 16 bytes a glyph; BL: character generator block 0
  regs.cx = 256;     // glyphs
  regs.dx = 0;       // first character code
  // ES:BP; the BIOS only reads the table.
  regs.buffer = const_cast<uint8_t*>(screen::ScreenFont.data());
  machine_.Int(0x10, regs);
}

void Program::StartUp() {
  pc::Console& console = machine_.console();
  console.Write(kLoadingMessage);
  catalogue_.LoadCatalogue(dat_reader_);
  console.WriteLn(kLoadingDone);

  ModeSetInBlack(machine_, palette_);
  PlayIntro(intro_services());

  // No picture of the intro may stay under the menus when the interface screen is missing.
  machine_.memory().FillText(0, 0, screen::kScreenMemoryBytes);
  state_.InterfaceVariant = true;
  LoadInterfaceScreen();
  palette_.FadeIn(0);
  vga::BrightBackground(machine_);
  InstallScreenFont();

  state_.pulse.PulseRising = true;
  state_.pulse.PulseLevel = 32;
  state_.CurrentMenu = 1;
  state_.CurrentItem = 1;
  DrawMenus();
  // After the menus, so the hint stays on row 25 whatever the interface screen has there.
  WriteHintLine();
}

void Program::ShutDown() {
  ModeSetInBlack(machine_, palette_);
  ShowExitScreen(intro_services());

  // The closing lines go over the exit screen on rows 22 and 23; the cursor stays on row 24.
  screen_.screen_writer().GotoXY(1, 22);
  vga::ShowCursor(machine_);
  pc::Console& console = machine_.console();
  console.WriteLn(kCreditsLine);
  console.WriteLn(kLastLine);
  machine_.run_time().Halt(0);
}

}  // namespace emag::driver
