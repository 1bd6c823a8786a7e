// An Xvfb display of its own for a test, and the few things the tests do on it: start a
// program there, find its window, read the window's pixels, press keys, close it as a window
// manager would. The session stops its Xvfb and every program it started when it ends, and
// both die with the test process should that end first.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emag::host::sdl::testing {

struct Capture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

struct Child {
  pid_t pid = -1;
  std::string stdout_path;
  std::string stderr_path;
};

class XSession {
 public:
  XSession() = default;
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession();

  // Starts Xvfb with a 1280x1024 screen; false when there is no Xvfb.
  bool Start();
  const std::string& display() const { return display_; }

  // Starts `args` with DISPLAY set to this session (or unset), output into files under `dir`.
  Child Launch(const std::vector<std::string>& args, const std::string& dir,
               bool with_display = true);
  // The mapped top-level window whose title starts with "emag" (0 if none within the time).
  // A window that goes away while it is looked at is passed over.
  unsigned long FindWindow(std::chrono::milliseconds timeout) const;
  std::string Title(unsigned long window) const;
  std::optional<Capture> Grab(unsigned long window) const;
  // Keys in xdotool's names ("Down", "alt+Return", "ctrl+F5"), sent to the window.
  bool Keys(unsigned long window, const std::string& keys) const;
  // xdotool's pointer commands ("mousemove --window %1 10 20 click 1"), `%1` standing for the
  // window; the window has had the focus for a moment first.
  bool Pointer(unsigned long window, const std::string& commands) const;
  // Drops the file or folder `path` on `window` as a file manager does, by the XDND protocol
  // (version 5, one text/uri-list). False when the window never took it.
  bool DropFile(unsigned long window, const std::string& path);
  // The close button: WM_DELETE_WINDOW, as a window manager sends it.
  void Close(unsigned long window) const;
  // Xvfb runs no window manager; this does the one part of its work the tests need, answering
  // a window's request for full screen (_NET_WM_STATE) by filling the screen, and back.
  void ServeWindowManagerRequests();

 private:
  pid_t xvfb_ = -1;
  std::vector<pid_t> children_;
  std::string display_;
  void* x_ = nullptr;  // the tests' own connection (Display*)
  unsigned long full_screen_window_ = 0;
  int saved_x_ = 0, saved_y_ = 0, saved_width_ = 0, saved_height_ = 0;
};

// The exit status of `child` (128 + the signal when a signal ended it), waiting at most
// `timeout`; nullopt (and the child killed) when it did not end by then.
std::optional<int> WaitExit(const Child& child, std::chrono::milliseconds timeout);
std::string ReadFile(const std::string& path);
// What `child` wrote to its standard error, to explain an unexpected exit.
std::string ErrorOutput(const Child& child);

}  // namespace emag::host::sdl::testing
