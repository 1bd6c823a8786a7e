// The window host's SDL side: the window, the events, and the machine's frame boundaries; the
// frames reach the screen by way of presenter.h. The decisions it takes (keys, placement,
// pacing) are the pure functions of key_map.h, layout.h and pacing.h; this file only carries
// them out.
#include "src/host/sdl/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/common/signals.h"
#include "src/common/visible_text.h"
#include "src/host/common/exit_status.h"
#include "src/host/common/final_screen.h"
#include "src/host/common/frame_changes.h"
#include "src/host/common/run_loop.h"
#include "src/host/sdl/event_wait.h"
#include "src/host/sdl/key_map.h"
#include "src/host/sdl/layout.h"
#include "src/host/sdl/pacing.h"
#include "src/host/sdl/pointer.h"
#include "src/host/sdl/presenter.h"
#include "src/host/sdl/screenshot.h"
#include "src/host/sdl/window_manager.h"
#include "src/host/sdl/x_errors.h"
#include "src/pc/scanout.h"
#include "src/pc/timing.h"

namespace emag::host::sdl {
namespace {

std::optional<int> SignalExitStatus() {
  if (common::SignalNoted(SIGINT)) return kExitInterrupted;
  if (common::SignalNoted(SIGTERM)) return kExitTerminated;
  return std::nullopt;
}

// SDL falls back to drivers that draw into memory when it finds no display; a window nobody
// can see is no window, unless SDL_VIDEODRIVER asks for one of them by name.
bool HasDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const std::string name = driver;
  if (name != "offscreen" && name != "dummy") return true;
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  return requested && name == requested;
}

// On X11 and Wayland desktops the display is named in the environment. Without either name SDL
// would only try its drivers one by one, and some of them write complaints of their own first.
bool DisplayNamedInEnvironment() {
#if defined(__unix__) && !defined(__APPLE__)
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
#else
  return true;
#endif
}

int64_t NowUs() {
  return MonotonicNowUs();
}

constexpr char kTitle[] = "emag";
constexpr int64_t kTitleFlashUs = 2'000'000;
// While Tab fast-forwards: how often frames are shown.
constexpr int64_t kFastForwardPresentUs = 1'000'000 / 60;

class Window : public RealTimeHost {
 public:
  explicit Window(const WindowOptions& options)
      : options_(options),
        base_title_(options.issue_name.empty() ? std::string(kTitle)
                                               : std::string(kTitle) + " - " + options.issue_name),
        keyboard_(options.enhanced_keys ? KeyboardKind::kEnhanced : KeyboardKind::kDefault) {}
  ~Window() override;

  // false: no window could be opened (the reason is on standard error).
  bool Open();
  RunLoop& loop() { return loop_; }
  // Shows the program's final screen until a key or close; a signal's exit status if one
  // came first.
  std::optional<int> ShowFinalScreen(const pc::Machine& machine);
  std::optional<int> stop_status() const { return loop_.stop_status(); }

  // The run loop's host.
  int64_t NowUs() override { return sdl::NowUs(); }
  void WaitUntil(int64_t until_us, bool resting) override;
  void ReadInput() override;
  bool FastForward(int64_t) override { return fast_forward_; }
  bool PresentDue(int64_t now_us, bool fast_forward) override;
  bool Visible() override {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
  }
  void Present(const pc::Machine* machine, uint64_t frame_counter, const LineSet& changed) override;
  void AtBoundary(pc::Machine& machine, uint64_t frame) override;
  void ShownChanged(const driver::Shown& shown) override { shown_ = shown; }

 private:
  void Handle(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  // The pointer at (`x`, `y`) in the window's units: its place on the picture's 720x400.
  std::optional<std::pair<double, double>> OnPicture(int x, int y) const;
  // Hands the keys a pointer event stands for to the machine, as typed keys.
  void TypeUsages(const std::vector<uint16_t>& usages);
  // Whether a signal asked the run to end (and the loop was told).
  bool Signalled();
  // Fits the picture to the window's size again.
  void Repaint();
  void SetFullscreen(bool full);
  // The window manager may have changed it on its own.
  bool IsFullscreen() const {
    return window_manager_ ? (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0
                           : fullscreen_;
  }
  void TakeScreenshot();
  void FlashTitle(const std::string& text);
  // The title when nothing flashes: it names a Ctrl+F6 recording while one runs.
  std::string Title() const;
  void ShowStatus(const std::string& line) override;

 public:
  // --record: false after a message.
  bool StartWholeRun(const pc::Machine& machine);
  // Ctrl+F6: starts a recording into the screenshots' folder, or ends the one running.
  void ToggleRecording();
  // The recordings take frame `frame`, and end where the machine's clock stands; false after
  // a message.
  bool CaptureRecordings(const pc::Machine& machine, uint64_t frame);
  bool FinishRecordings(const pc::Machine& machine);

 private:
  bool FinishRecording(std::unique_ptr<Recording>& recording, const std::filesystem::path& path,
                       const pc::Machine& machine);

  WindowOptions options_;
  std::string base_title_;  // "emag", or "emag - NAME" for an issue with a name
  driver::Shown shown_;     // what the program shows, as the run loop last said
  PointerInput pointer_;
  KeyboardKind keyboard_;
  RunLoop loop_{*this};
  double refresh_period_us_ = 1e6 / 60;
  PresentClock present_clock_{0, kFramePeriodUs, false};
  SDL_Window* window_ = nullptr;
  bool window_manager_ = true;
  bool fullscreen_ = false;
  SDL_Rect windowed_{};  // where the window was before a full screen of our own
  std::unique_ptr<Presenter> presenter_;
  std::unique_ptr<EventWait> event_wait_;

  // Tab is held: no waiting for the wall clock, and the window shows a frame a refresh.
  bool fast_forward_ = false;
  // The frame the recordings took last, and when; whether a frame was shown since.
  uint64_t recorded_frame_ = 0;
  int64_t recorded_us_ = 0;
  bool presented_ = false;
  int64_t last_present_us_ = 0;
  SDL_Scancode held_scancode_ = SDL_SCANCODE_UNKNOWN;
  bool key_ended_final_screen_ = false;
  int next_shot_ = 1;
  int64_t title_until_us_ = 0;
  std::string status_;  // of a live issue's rebuild
  std::unique_ptr<Recording> whole_run_;
  std::unique_ptr<Recording> clip_;  // Ctrl+F6
  std::filesystem::path clip_path_;
  int next_clip_ = 1;
};

Window::~Window() {
  event_wait_.reset();
  presenter_.reset();
  if (window_) SDL_DestroyWindow(window_);
}

bool Window::Open() {
  WindowSize size{960, 720};
  if (options_.size) {
    size = *options_.size;
  } else {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      size = DefaultWindowSize({usable.w, usable.h}, options_.aspect);
    }
  }
  // Hidden until it can be drawn in: a GPU renderer may replace the window it is given by one
  // made for OpenGL, and a window shown before that would flash up and go away.
  const uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  // SDL takes no drops unless asked to.
  if (options_.dropped != nullptr) SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  window_ = SDL_CreateWindow(base_title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             size.width, size.height, flags);
  if (!window_) {
    std::cerr << "emag: cannot open a window (" << SDL_GetError()
              << "); use --headless to run without a display\n";
    return false;
  }
  presenter_ = CreatePresenter(window_, options_.aspect, options_.scale);
  if (!presenter_) {
    std::cerr << "emag: cannot draw in the window (" << SDL_GetError()
              << "); use --headless to run without a display\n";
    return false;
  }
  SDL_ShowWindow(window_);
  event_wait_ = std::make_unique<EventWait>(window_);
  SDL_DisplayMode mode;
  const bool rate_known = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0;
  if (rate_known) refresh_period_us_ = 1e6 / mode.refresh_rate;
  present_clock_ =
      PresentClock(rate_known ? refresh_period_us_ : 0, kFramePeriodUs, presenter_->vsync());
  if (options_.pace == Pace::kDisplay) loop_.SetPeriod(refresh_period_us_);
  window_manager_ = HasWindowManager(window_);
  if (options_.fullscreen) SetFullscreen(true);
  loop_.ShowNewest();
  return true;
}

bool Window::Signalled() {
  const std::optional<int> status = SignalExitStatus();
  if (status) loop_.Stop(*status);
  return status.has_value();
}

void Window::WaitUntil(int64_t until_us, bool) {
  if (Signalled()) return;
  SDL_Event event;
  if (event_wait_ && event_wait_->direct()) {
    // Sleeping on the display's connection; SDL reads its events only when some may be there.
    const int64_t now = NowUs();
    if (event_wait_->ShouldRead(now)) {
      while (SDL_PollEvent(&event)) Handle(event);
      event_wait_->Read(now);
    }
    const int64_t left = until_us - NowUs();
    if (left > 0 && !loop_.stop_status() && !Signalled()) {
      event_wait_->Sleep(left);
    }
    return;
  }
  // Waiting on the window's events sleeps in the kernel.
  const int64_t left = until_us - NowUs();
  if (left >= 1000 && SDL_WaitEventTimeout(&event, static_cast<int>(left / 1000))) Handle(event);
}

void Window::ReadInput() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
  Signalled();
}

bool Window::PresentDue(int64_t now_us, bool fast_forward) {
  if (fast_forward) return now_us - last_present_us_ >= kFastForwardPresentUs;
  return options_.pace == Pace::kDisplay || present_clock_.Due(now_us);
}

void Window::AtBoundary(pc::Machine& machine, uint64_t frame) {
  const int64_t now = NowUs();
  if (title_until_us_ != 0 && now >= title_until_us_) {
    SDL_SetWindowTitle(window_, Title().c_str());
    title_until_us_ = 0;
  }
  if (loop_.fast_forwarding()) {
    // While fast-forwarding the recordings follow the wall clock: the frames the machine runs
    // beyond it are left out, and only the frames the window shows are taken, so that a
    // recording holds what was watched and costs no more than the showing.
    const auto watched = static_cast<uint64_t>(
        std::max<int64_t>(0, (now - recorded_us_) / static_cast<int64_t>(kFramePeriodUs)));
    const uint64_t ran = frame - recorded_frame_;
    if (ran > watched) {
      for (auto* recording : {&whole_run_, &clip_}) {
        if (*recording) (*recording)->Skip(ran - watched);
      }
      recorded_frame_ += ran - watched;
    }
    const bool shown = presented_;
    presented_ = false;
    if (!shown) return;
  } else {
    recorded_frame_ = frame;
    recorded_us_ = now;
  }
  if (!CaptureRecordings(machine, frame)) loop_.Stop(kExitFailure);
}

void Window::Handle(const SDL_Event& event) {
  loop_.InputCame();
  switch (event.type) {
    case SDL_QUIT:
      loop_.Stop(0);
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key);
      break;
    case SDL_KEYUP:
      if (event.key.keysym.scancode == SDL_SCANCODE_TAB) fast_forward_ = false;
      if (event.key.keysym.scancode == held_scancode_) loop_.KeyReleased();
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          loop_.Stop(0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          fast_forward_ = false;
          loop_.KeyReleased();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
          Repaint();
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEWHEEL: {
      // A notch of the wheel is a press of Down or Up, as this keyboard gives them.
      const int notches =
          event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      const KeyAction key =
          MapKey(notches > 0 ? SDL_SCANCODE_UP : SDL_SCANCODE_DOWN, KMOD_NONE, keyboard_);
      for (int n = std::abs(notches); n > 0 && key.kind == KeyAction::Kind::kPcKey; --n) {
        loop_.KeyTyped(key.word);
      }
      key_ended_final_screen_ = key_ended_final_screen_ || notches != 0;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) {
        const auto at = OnPicture(event.button.x, event.button.y);
        std::optional<TextCell> cell;
        if (at) {
          cell = TextCell{static_cast<int>(at->first) / (pc::Frame::kWidth / kTextColumns),
                          static_cast<int>(at->second) / (pc::Frame::kHeight / kTextRows)};
        }
        if (options_.click_keys) {
          if (cell) TypeUsages(options_.click_keys(shown_, *cell));
          break;
        }
        TypeUsages(pointer_.Press(&shown_, cell, at ? at->second : 0, event.button.timestamp));
      }
      break;
    case SDL_MOUSEMOTION:
      if (pointer_.dragging()) {
        const auto at = OnPicture(event.motion.x, event.motion.y);
        if (at) {
          TypeUsages(pointer_.Move(&shown_, at->second, event.motion.timestamp));
        }
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) {
        TypeUsages(pointer_.Release(&shown_, event.button.timestamp));
      }
      break;
    case SDL_DROPFILE:
      // A folder or an archive dropped on the window is opened in this one's place.
      if (event.drop.file != nullptr) {
        if (options_.dropped != nullptr && options_.dropped->empty()) {
          *options_.dropped = event.drop.file;
          loop_.Stop(0);
        }
        SDL_free(event.drop.file);
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      presenter_->Lost();
      loop_.ShowNewest();
      break;
    default:
      break;
  }
}

std::optional<std::pair<double, double>> Window::OnPicture(int x, int y) const {
  if (!presenter_) return std::nullopt;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const WindowSize drawable = presenter_->DrawableSize();
  if (width <= 0 || height <= 0 || drawable.width <= 0 || drawable.height <= 0) return std::nullopt;
  const Rect dest = PlacePicture(drawable, options_.aspect, options_.scale).dest;
  const double px = (x + 0.5) * drawable.width / width - dest.x;
  const double py = (y + 0.5) * drawable.height / height - dest.y;
  if (px < 0 || py < 0 || px >= dest.width || py >= dest.height) return std::nullopt;
  return std::make_pair(px * pc::Frame::kWidth / dest.width, py * pc::Frame::kHeight / dest.height);
}

void Window::TypeUsages(const std::vector<uint16_t>& usages) {
  for (const uint16_t key_usage : usages) {
    if (const auto word = PcKeyWord(key_usage, {}, keyboard_)) loop_.KeyTyped(*word);
  }
  key_ended_final_screen_ = key_ended_final_screen_ || !usages.empty();
}

void Window::HandleKey(const SDL_KeyboardEvent& key) {
  // The host's own repeats are dropped: the typematic repeats on the emulated clock.
  if (key.repeat) return;
  // Tab, which the magazine has no use for, runs the machine as fast as it goes while held.
  if (key.keysym.scancode == SDL_SCANCODE_TAB && (key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) == 0) {
    fast_forward_ = true;
    return;
  }
  const KeyAction action = MapKey(key.keysym.scancode, key.keysym.mod, keyboard_);
  switch (action.kind) {
    case KeyAction::Kind::kPcKey:
      loop_.KeyPressed(action.word);
      held_scancode_ = key.keysym.scancode;
      key_ended_final_screen_ = true;
      break;
    case KeyAction::Kind::kCtrlBreak:
      loop_.CtrlBreak();
      key_ended_final_screen_ = true;
      break;
    case KeyAction::Kind::kQuit:
      loop_.Stop(0);
      break;
    case KeyAction::Kind::kToggleFullscreen:
      SetFullscreen(!IsFullscreen());
      break;
    case KeyAction::Kind::kScreenshot:
      TakeScreenshot();
      break;
    case KeyAction::Kind::kRecord:
      ToggleRecording();
      break;
    case KeyAction::Kind::kNone:
      break;
  }
}

void Window::Present(const pc::Machine* machine, uint64_t frame_counter, const LineSet& changed) {
  presenter_->Show(machine, frame_counter, changed);
  last_present_us_ = NowUs();
  present_clock_.Presented(last_present_us_);
  presented_ = true;
}

void Window::Repaint() {
  if (presenter_->Repaint()) {
    present_clock_.Presented(NowUs());
  } else {
    loop_.ShowNewest();
  }
}

void Window::SetFullscreen(bool full) {
  if (window_manager_) {
    SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  } else if (full && !fullscreen_) {
    // Nobody would answer SDL's request: the window covers the screen by itself, which the X
    // server does at once when no window manager is there to ask.
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) == 0) {
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, screen.x, screen.y);
      SDL_SetWindowSize(window_, screen.w, screen.h);
    }
  } else if (!full && fullscreen_) {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    SDL_SetWindowBordered(window_, SDL_TRUE);
  }
  fullscreen_ = full;
  SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
  Repaint();
}

void Window::TakeScreenshot() {
  if (!options_.shots_dir)
    options_.shots_dir = DefaultShotsDir(XdgPicturesDir(), std::getenv("HOME"));
  const std::filesystem::path& dir = *options_.shots_dir;
  const WindowSize shape = PictureShape(options_.aspect);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  const ShotNames names = NextShot(next_shot_, shape, [&](const std::string& name) {
    std::error_code ignored;
    return std::filesystem::exists(dir / name, ignored);
  });
  next_shot_ = names.number + 1;
  // The frame on screen, or the one that replaces it at the next refresh.
  pc::Frame frame;
  if (const pc::Machine* machine = loop_.machine()) {
    pc::RenderFrame(machine->vga(), machine->memory().text(), loop_.newest_frame(), frame);
  }
  if (!error && WriteShot(dir, names, frame, shape, options_.scale)) {
    FlashTitle(names.raw);
    return;
  }
  const std::string message = "cannot write " + (dir / names.raw).string();
  std::cerr << "emag: " << common::VisibleText(message)
            << (error ? " (" + error.message() + ")" : std::string()) << "\n";
  FlashTitle(message);
}

void Window::FlashTitle(const std::string& text) {
  SDL_SetWindowTitle(window_, (base_title_ + " - " + text).c_str());
  title_until_us_ = NowUs() + kTitleFlashUs;
}

void Window::ShowStatus(const std::string& line) {
  status_ = common::VisibleText(line);
  if (title_until_us_ == 0) SDL_SetWindowTitle(window_, Title().c_str());
}

std::string Window::Title() const {
  if (!status_.empty()) return base_title_ + " - " + status_;
  if (!clip_) return base_title_;
  return base_title_ + " - recording " + clip_path_.filename().string();
}

bool Window::StartWholeRun(const pc::Machine& machine) {
  if (!options_.record) return true;
  std::string why = "this emag writes no recordings";
  auto sink = options_.open_recording ? options_.open_recording(*options_.record, why) : nullptr;
  if (!sink) {
    std::cerr << common::VisibleText("emag: cannot record " + options_.record->string() + ": " +
                                     why)
              << "\n";
    return false;
  }
  whole_run_ = std::make_unique<Recording>(std::move(sink), machine.frame());
  return CaptureRecordings(machine, machine.frame());
}

void Window::ToggleRecording() {
  if (clip_) {
    if (loop_.machine() && FinishRecording(clip_, clip_path_, *loop_.machine())) {
      FlashTitle("recorded " + clip_path_.filename().string());
    } else {
      clip_.reset();
      FlashTitle("cannot record " + clip_path_.string());
    }
    return;
  }
  if (!loop_.machine() || !options_.open_recording) return;
  if (!options_.shots_dir)
    options_.shots_dir = DefaultShotsDir(XdgPicturesDir(), std::getenv("HOME"));
  const std::filesystem::path& dir = *options_.shots_dir;
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  // As the screenshots: the first number whose file is not there.
  char name[32];
  do {
    std::snprintf(name, sizeof name, "emag-%04d.mp4", next_clip_++);
  } while (std::filesystem::exists(dir / name, ignored));
  clip_path_ = dir / name;
  std::string why;
  auto sink = options_.open_recording(clip_path_, why);
  if (!sink) {
    std::cerr << common::VisibleText("emag: cannot record " + clip_path_.string() + ": " + why)
              << "\n";
    FlashTitle("cannot record " + clip_path_.string());
    return;
  }
  clip_ = std::make_unique<Recording>(std::move(sink), loop_.newest_frame() + 1);
  // Counted from here, the fast-forward's pace never reaches before the clip's first frame.
  recorded_frame_ = loop_.newest_frame() + 1;
  recorded_us_ = NowUs();
  SDL_SetWindowTitle(window_, Title().c_str());
}

bool Window::CaptureRecordings(const pc::Machine& machine, uint64_t frame) {
  bool fine = true;
  for (auto* recording : {&whole_run_, &clip_}) {
    if (*recording && !(*recording)->Capture(machine, frame)) {
      const std::filesystem::path& path = recording == &whole_run_ ? *options_.record : clip_path_;
      std::cerr << common::VisibleText("emag: cannot record " + path.string() + ": " +
                                       (*recording)->error())
                << "\n";
      recording->reset();
      // A clip that fails ends alone; the whole run's recording ends the run.
      if (recording == &whole_run_) fine = false;
      if (recording == &clip_) FlashTitle("cannot record " + path.string());
    }
  }
  return fine;
}

bool Window::FinishRecording(std::unique_ptr<Recording>& recording,
                             const std::filesystem::path& path, const pc::Machine& machine) {
  const bool finished = recording->Finish(machine);
  if (!finished) {
    std::cerr << common::VisibleText("emag: cannot record " + path.string() + ": " +
                                     recording->error())
              << "\n";
  }
  recording.reset();
  return finished;
}

bool Window::FinishRecordings(const pc::Machine& machine) {
  bool fine = true;
  if (clip_) fine = FinishRecording(clip_, clip_path_, machine) && fine;
  if (whole_run_) fine = FinishRecording(whole_run_, *options_.record, machine) && fine;
  // Nothing more is recorded on the final screen.
  options_.open_recording = nullptr;
  return fine;
}

std::optional<int> Window::ShowFinalScreen(const pc::Machine& machine) {
  loop_.ShowChanged(machine, machine.frame());
  key_ended_final_screen_ = false;
  SDL_Event event;
  while (!key_ended_final_screen_ && !loop_.stop_status()) {
    if (auto status = SignalExitStatus()) return status;
    // A timeout, so that a signal is seen within a tenth of a second.
    if (SDL_WaitEventTimeout(&event, 100)) Handle(event);
    if (title_until_us_ != 0 && NowUs() >= title_until_us_) {
      SDL_SetWindowTitle(window_, Title().c_str());
      title_until_us_ = 0;
    }
  }
  return std::nullopt;
}

}  // namespace

int RunWindow(const pc::MachineConfig& config, const std::function<void(pc::Machine&)>& program,
              const WindowOptions& options) {
  // SDL would turn SIGINT and SIGTERM into a close of the window; they have exit statuses of
  // their own.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Both end the run with their own status; one ignored on purpose stays ignored, and the old
  // actions come back when the window has gone.
  common::ForgetNotedSignals();
  const common::SignalHandlers stop_signals({SIGINT, SIGTERM}, common::NoteSignal,
                                            common::SignalHandlers::Take::kUnlessIgnored);
  // Without a display the caller may run emag elsewhere (in the terminal), with SDL shut down.
  const auto no_display = [&](const std::string& detail) {
    if (options.no_display) return options.no_display();
    std::cerr << "emag: no display to open a window on" << common::VisibleText(detail)
              << "; use --headless to run without one\n";
    return kExitFailure;
  };
  if (!DisplayNamedInEnvironment()) return no_display("");
  PassOverLostWakeups();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return no_display(std::string(" (") + SDL_GetError() + ")");
  if (!HasDisplay()) {
    SDL_Quit();
    return no_display("");
  }
  int status = kExitFailure;
  {
    Window window(options);
    if (window.Open()) {
      auto running = std::make_unique<pc::Machine>(config);
      if (window.StartWholeRun(*running)) {
        window.loop().ObserveShown(options.shown);
        window.loop().WatchIssue(options.live);
        const int program_status = RunRestarting(window.loop(), config, program, running);
        pc::Machine& machine = *running;
        // The recordings end with the program, or where the window stopped it.
        const bool recorded = window.FinishRecordings(machine);
        if (window.stop_status()) {
          status = *window.stop_status();
        } else if (!options.keep_final_screen) {
          status = program_status;
        } else {
          const std::optional<int> signal_status = window.ShowFinalScreen(machine);
          status = signal_status.value_or(program_status);
          if (!signal_status) {
            std::cout << FinalScreenText(machine, StandardOutputIsTerminal()) << std::flush;
          }
        }
        if (!recorded && status == 0) status = kExitFailure;
      }
    }
  }
  SDL_Quit();
  return status;
}

}  // namespace emag::host::sdl
