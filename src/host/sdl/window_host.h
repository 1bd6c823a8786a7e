// The window host: emag in an SDL2 window, in real time.
//
// The machine calls the host at every frame boundary. There the host hands over the keys the
// user typed, sleeps until the wall clock reaches the frame's deadline (waiting on the window's
// events, so a program that polls the retrace or the keyboard costs no CPU) and presents the
// newest finished frame when it differs from the one on screen.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "src/host/common/pointer_keys.h"
#include "src/host/common/recording.h"
#include "src/host/common/run_loop.h"
#include "src/host/common/shown_latest.h"
#include "src/pc/config.h"
#include "src/pc/machine.h"

namespace emag::host::sdl {

// How emulated time follows the host.
enum class Pace {
  kReal,     // 70.0866 frames a second on the host's monotonic clock
  kDisplay,  // one emulated frame per display refresh (even scrolling at 60/70 of the speed)
};

// The picture shape.
enum class Aspect {
  k4By3,  // the monitor's 4:3 picture: 720x400 shown as 960x720 would be
  kOff,   // square pixels
};

// How the picture is scaled to the window.
enum class Scale {
  kSharp,    // the largest whole factor that fits, then smoothly to the window
  kInteger,  // whole factors only, black borders
  kSmooth,   // plain bilinear
};

struct WindowSize {
  int width = 0;
  int height = 0;
};

struct WindowOptions {
  Pace pace = Pace::kReal;
  Aspect aspect = Aspect::k4By3;
  Scale scale = Scale::kSharp;
  // The window's size in desktop units; unset: the largest size that fits about 90 % of the
  // desktop.
  std::optional<WindowSize> size;
  bool fullscreen = false;
  // Where Ctrl+F5 writes its screenshots; unset: the `emag` folder of the user's pictures
  // folder (DefaultShotsDir in screenshot.h), made when the first screenshot is taken.
  std::optional<std::filesystem::path> shots_dir;
  // Deliver a 101-key keyboard's words (the cursor block's E0h words included) instead of the
  // numeric keypad's words for every cursor key.
  bool enhanced_keys = false;
  // A recording of the whole run into this file (--record); Ctrl+F6 records into the
  // screenshots' folder. `open_recording` opens the files; without it nothing is recorded.
  std::optional<std::filesystem::path> record;
  RecordingOpener open_recording;
  // Called instead of the "no display" message when no window can open; its result is emag's
  // exit status.
  std::function<int()> no_display;
  // The observer the program was given: the window follows what the program shows through it.
  ShownLatest* shown = nullptr;
  // What the title calls the issue ("emag - NAME"); empty: the title is "emag".
  std::string issue_name;
  // What a click stands for (pointer_keys.h), for a program with a layout of its own; unset:
  // the magazine's (ClickKeys, and drags of an article).
  std::function<std::vector<uint16_t>(const driver::Shown&, TextCell)> click_keys;
  // false: a program that ends by itself closes the window at once, its final screen kept
  // nowhere.
  bool keep_final_screen = true;
  // Where a folder or a file dropped on the window goes; the run then ends with status 0. Null:
  // drops are ignored.
  std::filesystem::path* dropped = nullptr;
  // An issue an editor changes: the run starts over on each rebuild, where it was, and the
  // rebuild's status shows in the title.
  LiveIssue* live = nullptr;
};

// Opens the window, runs `program` on a machine made from `config` and returns emag's exit
// status: the program's own, 0 when the user closed the window, kExitInterrupted or
// kExitTerminated on SIGINT or SIGTERM, kExitFailure when there is no display (after a one-line
// message on standard error naming --headless), or what options.no_display says then.
// When the program ends by itself, the window keeps its final screen until a key or close, and
// the final screen goes to standard output as the headless host writes it.
int RunWindow(const pc::MachineConfig& config, const std::function<void(pc::Machine&)>& program,
              const WindowOptions& options);

}  // namespace emag::host::sdl
