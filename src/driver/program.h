// The program: its entry, and the program object, which holds every module of the reader as a
// member, declared in the order the modules start, so that construction runs their start-up
// steps in that order; then the driver state and the start-up, main menu loop and shutdown
// sequences.
#pragma once

#include <cstdint>
#include <string_view>

#include "src/data/catalogue.h"
#include "src/data/dat_reader.h"
#include "src/dosenv/multitasker.h"
#include "src/driver/frame.h"
#include "src/driver/intro.h"
#include "src/driver/menu_logic.h"
#include "src/driver/shown.h"
#include "src/pc/platform.h"
#include "src/screen/console_objects.h"
#include "src/vga/palette.h"
#include "src/vga/scroll.h"
#include "src/viewer/viewer.h"

namespace emag::driver {

inline constexpr std::string_view kLoadingMessage = "- Loading DAT files :";
inline constexpr std::string_view kLoadingDone = " Done!";
inline constexpr std::string_view kHintLine = "|0FF2 |07- |0FC|07hange interface|08!";
inline constexpr std::string_view kCreditsLine =
    "- emag: a krond magazine reader, built with love in text mode";
inline constexpr std::string_view kLastLine = "- Pimpin dem bitches 'n` hoes in da 95!";
inline constexpr std::string_view kInterfaceFile = "intrface.dat";

// The state the driver, the menu loop, the menu drawing and the viewer share for the whole
// run, under the reader's own names for it (hence their capitals), which the fidelity notes
// use too. Everything is 0 until start-up assigns it.
struct DriverState {
  bool InterfaceVariant = false;  // true: intrface.dat record 1, false: record 2
  uint16_t LastKey = 0;           // the key word the menu loop read last
  PulseState Pulse;               // the open menu title's glow
  uint8_t CurrentMenu = 0;        // 1 to 4
  uint8_t CurrentItem = 0;        // from 1; 0 only after Up in an empty menu
};

// The console's start-up step: mode 3 unless the BIOS is in a text mode, and the text
// attribute from the cell under the cursor.
struct ConsoleStart {
  explicit ConsoleStart(pc::Platform& platform) { platform.console().Init(); }
};

class Program {
 public:
  // `observer`, when given, is told what the program shows each time that changes.
  explicit Program(pc::Platform& platform, const Frame& frame = DesignFrame(),
                   ShownObserver* observer = nullptr);

  // Start-up, the main menu loop until Esc, shutdown; ends the program with exit code 0.
  [[noreturn]] void Run();

  // intrface.dat record 1 or 2 (by InterfaceVariant) from row 2 down; nothing when it cannot
  // be read.
  void LoadInterfaceScreen();
  void DrawMenus();

  const DriverState& state() const { return state_; }

 private:
  void StartUp();
  void MainMenuLoop();
  void ActOnKey(uint16_t key);
  void WritePulse();
  // The frame's hint line (kHintLine unless the issue has its own) from column 30 of row 25.
  void WriteHintLine();
  IntroServices intro_services();
  // Tells the observer the screen `screen` with the driver's menu and item (and, in the
  // viewer, the open article's row), when that differs from what it was told last.
  void Report(Screen screen);
  [[noreturn]] void ShutDown();

  pc::Platform& platform_;
  Frame frame_;
  std::array<std::string_view, 2 * data::kMenuCount> menu_titles_;  // views of frame_'s
  // Holds FileOpenMode, which the multitasker module sets; it makes no platform call until a
  // record is loaded, so it may come before the modules.
  data::DatReader dat_reader_;
  vga::ScrollModule scroll_;
  ConsoleStart console_;
  vga::PaletteModule palette_;
  dosenv::MultitaskerModule multitasker_;
  screen::ScreenModule screen_;
  data::MenuCatalogue catalogue_;
  DriverState state_;
  viewer::ArticleViewer viewer_;
  ShownObserver* observer_;
  Shown shown_;  // what the observer was told last
  struct {
    int top_row = 0;
    int rows = 0;
    int velocity = 0;
  } viewer_view_;  // of the open article
};

// The program's entry: what a host runs inside pc::Machine::Run. The reader takes no command
// line. It checks the processor, initialises its modules in their fixed order, runs the
// start-up sequence, the main menu loop and the shutdown sequence, and ends with exit code 0
// through the run time (which unwinds out of this call). `frame` is what the issue shows around
// its own screens: the reader's built-in frame (DesignFrame) unless the issue brings one.
// `observer`, when given, is told what the program shows (it changes nothing the program does).
void RunProgram(pc::Platform& platform, const Frame& frame = DesignFrame(),
                ShownObserver* observer = nullptr);

}  // namespace emag::driver
