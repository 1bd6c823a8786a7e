// The window host's SDL side: the window, the renderer, the events, and the machine's frame
// boundaries. The decisions it takes (keys, placement, pacing) are the pure functions of
// key_map.h, layout.h and pacing.h; this file only carries them out.
#include "src/host/sdl/window_host.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "src/host/common/final_screen.h"
#include "src/host/sdl/key_map.h"
#include "src/host/sdl/layout.h"
#include "src/host/sdl/pacing.h"
#include "src/host/sdl/renderer_choice.h"
#include "src/host/sdl/screen_state.h"
#include "src/host/sdl/screenshot.h"
#include "src/pc/scanout.h"
#include "src/pc/timing.h"

namespace host::sdl {
namespace {

volatile std::sig_atomic_t g_signal = 0;
extern "C" void OnSignal(int number) {
  g_signal = number;
}

std::optional<int> SignalExitStatus() {
  if (g_signal == SIGINT) return 130;
  if (g_signal == SIGTERM) return 143;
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

// Whether a GPU can be reached. Elsewhere than on Linux there is no such node to look for, and a
// GPU is taken to be there.
bool HasRenderNode() {
#ifdef __linux__
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0 &&
        access(entry.path().c_str(), R_OK | W_OK) == 0) {
      return true;
    }
  }
  return false;
#else
  return true;
#endif
}

// The OpenGL renderer string of the renderer's context ("" for a renderer without OpenGL).
std::string GlRendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return "";
  const std::string name = info.name;
  if (name.rfind("opengl", 0) != 0) return "";
  using GetString = const unsigned char* (*)(unsigned int);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* text = get_string ? get_string(kGlRenderer) : nullptr;
  return text ? reinterpret_cast<const char*>(text) : "";
}

SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window) {
  // Otherwise SDL would draw the window's own surface through OpenGL again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The renderer for the window, as PlanRenderer decides; vsync where the driver has it.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
  bool unknown = false;
  const char* asked = SDL_getenv("EMAG_RENDERER");
  const RendererPlan plan =
      PlanRenderer(asked, SDL_getenv("SDL_RENDER_DRIVER"), HasRenderNode(), unknown);
  if (unknown) {
    std::cerr << "emag: EMAG_RENDERER=" << asked
              << " is not software, accelerated or auto; choosing by itself\n";
  }
  if (plan == RendererPlan::kSoftware) return CreateSoftwareRenderer(window);
  const uint32_t gpu = plan == RendererPlan::kSdlChoice ? 0 : SDL_RENDERER_ACCELERATED;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, gpu | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, gpu);
  if (plan == RendererPlan::kProbe && (!renderer || IsSoftwareGl(GlRendererName(renderer)))) {
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = CreateSoftwareRenderer(window);
  }
  return renderer;
}

int64_t NowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr char kTitle[] = "emag";
constexpr int64_t kTitleFlashUs = 2'000'000;
// How late the host may fall and still run the frames it missed: a few, so that a short hitch
// is made good without the program visibly racing after a long one.
constexpr int kMaxCatchUpFrames = 4;
constexpr double kFramePeriodUs = 1e6 / pc::kFramesPerSecond;

class Window : public pc::Host {
 public:
  explicit Window(const WindowOptions& options)
      : options_(options),
        keyboard_(options.enhanced_keys ? KeyboardKind::kEnhanced : KeyboardKind::kDefault),
        pacer_(kFramePeriodUs, kMaxCatchUpFrames) {}
  ~Window() override;

  // false: no window could be opened (the reason is on standard error).
  bool Open();
  void OnFrameBoundary(pc::Machine& machine, uint64_t frame) override;
  // Shows the program's final screen until a key or close; a signal's exit status if one
  // came first.
  std::optional<int> ShowFinalScreen(const pc::Machine& machine);
  std::optional<int> stop_status() const { return stop_status_; }

 private:
  void WaitUntil(int64_t deadline_us);
  void Handle(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void ShowFrame(const pc::Machine& machine, uint64_t frame_counter);
  void RenderToTexture(const pc::Machine* machine, uint64_t frame_counter);
  void Draw();
  bool EnsurePrescaled(int width, int height);
  void ToggleFullscreen();
  void TakeScreenshot();
  void FlashTitle(const std::string& text);

  WindowOptions options_;
  KeyboardKind keyboard_;
  FramePacer pacer_;
  double refresh_period_us_ = 1e6 / 60;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_texture_ = nullptr;
  SDL_Texture* prescaled_ = nullptr;
  int prescaled_width_ = 0;
  int prescaled_height_ = 0;

  // The machine whose frames are shown, and the counter of its newest finished frame: the
  // frame is drawn straight into the texture, and drawn again from here when a screenshot or
  // a lost texture needs it.
  const pc::Machine* machine_ = nullptr;
  uint64_t newest_frame_ = 0;
  ScreenState shown_;
  ScreenState current_;
  bool have_shown_ = false;
  int64_t last_present_us_ = 0;

  std::vector<uint16_t> keys_;
  bool ctrl_break_ = false;
  Typematic typematic_;
  SDL_Scancode held_scancode_ = SDL_SCANCODE_UNKNOWN;
  bool held_down_ = false;  // the last PC key pressed is still down
  bool key_ended_final_screen_ = false;
  std::optional<int> stop_status_;
  int next_shot_ = 1;
  int64_t title_until_us_ = 0;
};

Window::~Window() {
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  if (frame_texture_) SDL_DestroyTexture(frame_texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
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
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                             size.height, flags);
  if (!window_) {
    std::cerr << "emag: cannot open a window (" << SDL_GetError()
              << "); use --headless to run without a display\n";
    return false;
  }
  renderer_ = CreateRenderer(window_);
  if (!renderer_) {
    std::cerr << "emag: cannot draw in the window (" << SDL_GetError()
              << "); use --headless to run without a display\n";
    return false;
  }
  frame_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     pc::Frame::kWidth, pc::Frame::kHeight);
  if (!frame_texture_) {
    std::cerr << "emag: cannot draw in the window (" << SDL_GetError() << ")\n";
    return false;
  }
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) {
    refresh_period_us_ = 1e6 / mode.refresh_rate;
  }
  if (options_.pace == Pace::kDisplay) pacer_ = FramePacer(refresh_period_us_, kMaxCatchUpFrames);
  SDL_ShowCursor(options_.fullscreen ? SDL_DISABLE : SDL_ENABLE);
  RenderToTexture(nullptr, 0);
  Draw();
  return true;
}

void Window::OnFrameBoundary(pc::Machine& machine, uint64_t frame) {
  machine_ = &machine;
  newest_frame_ = frame > 0 ? frame - 1 : 0;
  WaitUntil(pacer_.Deadline(frame, NowUs()));
  if (auto status = SignalExitStatus()) stop_status_ = status;
  if (stop_status_) {
    machine.Stop(*stop_status_);
    return;
  }
  if (title_until_us_ != 0 && NowUs() >= title_until_us_) {
    SDL_SetWindowTitle(window_, kTitle);
    title_until_us_ = 0;
  }
  if (frame > 0) {
    CaptureScreen(machine, frame - 1, current_);
    const bool changed = !have_shown_ || !(current_ == shown_);
    const bool due = options_.pace == Pace::kDisplay ||
                     ShouldPresent(NowUs(), last_present_us_, refresh_period_us_, kFramePeriodUs);
    if (changed && due) {
      std::swap(current_, shown_);
      have_shown_ = true;
      ShowFrame(machine, frame - 1);
    }
  }
  if (ctrl_break_) machine.CtrlBreak();
  ctrl_break_ = false;
  for (uint16_t word : keys_) machine.keyboard().Push(word);
  if (!keys_.empty()) typematic_.Press(keys_.back(), machine.now_dots());
  // A key pressed and let go within one frame does not repeat.
  if (!held_down_) typematic_.Release();
  keys_.clear();
  for (int n = typematic_.Due(machine.now_dots()); n > 0; --n) {
    machine.keyboard().Push(typematic_.word());
  }
}

void Window::WaitUntil(int64_t deadline_us) {
  SDL_Event event;
  // Waiting on the window's events sleeps in the kernel; the last part of a millisecond is not
  // waited for, which costs nothing as the next deadline is counted from the same origin.
  for (int64_t left = deadline_us - NowUs(); left >= 1000 && !stop_status_;
       left = deadline_us - NowUs()) {
    if (SDL_WaitEventTimeout(&event, static_cast<int>(left / 1000))) Handle(event);
  }
  while (SDL_PollEvent(&event)) Handle(event);
}

void Window::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      stop_status_ = 0;
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key);
      break;
    case SDL_KEYUP:
      if (event.key.keysym.scancode == held_scancode_) {
        held_down_ = false;
        typematic_.Release();
      }
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          stop_status_ = 0;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          held_down_ = false;
          typematic_.Release();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
          Draw();
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      prescaled_width_ = prescaled_height_ = 0;
      RenderToTexture(machine_, newest_frame_);
      if (machine_) CaptureScreen(*machine_, newest_frame_, shown_);
      have_shown_ = machine_ != nullptr;
      Draw();
      break;
    default:
      break;
  }
}

void Window::HandleKey(const SDL_KeyboardEvent& key) {
  // The host's own repeats are dropped: the typematic repeats on the emulated clock.
  if (key.repeat) return;
  const KeyAction action = MapKey(key.keysym.scancode, key.keysym.mod, keyboard_);
  switch (action.kind) {
    case KeyAction::Kind::kPcKey:
      keys_.push_back(action.word);
      held_scancode_ = key.keysym.scancode;
      held_down_ = true;
      key_ended_final_screen_ = true;
      break;
    case KeyAction::Kind::kCtrlBreak:
      ctrl_break_ = true;
      key_ended_final_screen_ = true;
      break;
    case KeyAction::Kind::kQuit:
      stop_status_ = 0;
      break;
    case KeyAction::Kind::kToggleFullscreen:
      ToggleFullscreen();
      break;
    case KeyAction::Kind::kScreenshot:
      TakeScreenshot();
      break;
    case KeyAction::Kind::kNone:
      break;
  }
}

void Window::ShowFrame(const pc::Machine& machine, uint64_t frame_counter) {
  RenderToTexture(&machine, frame_counter);
  Draw();
}

// Draws the machine's frame (black without a machine) into the streaming texture itself: a
// frame of its own and a copy into the texture would pass the 1.1 MB picture twice more.
void Window::RenderToTexture(const pc::Machine* machine, uint64_t frame_counter) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(frame_texture_, nullptr, &pixels, &pitch) != 0) {
    pc::Frame frame;
    if (machine) pc::RenderFrame(machine->vga(), machine->memory().text(), frame_counter, frame);
    SDL_UpdateTexture(frame_texture_, nullptr, frame.pixels.data(), pc::Frame::kWidth * 4);
    return;
  }
  auto* target = static_cast<uint32_t*>(pixels);
  const size_t stride = static_cast<size_t>(pitch) / sizeof(uint32_t);
  if (machine) {
    pc::RenderFrame(machine->vga(), machine->memory().text(), frame_counter, target, stride);
  } else {
    for (int y = 0; y < pc::Frame::kHeight; ++y) {
      std::fill_n(target + static_cast<size_t>(y) * stride, pc::Frame::kWidth, 0u);
    }
  }
  SDL_UnlockTexture(frame_texture_);
}

bool Window::EnsurePrescaled(int width, int height) {
  if (prescaled_ && prescaled_width_ == width && prescaled_height_ == height) return true;
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  prescaled_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
  prescaled_width_ = prescaled_ ? width : 0;
  prescaled_height_ = prescaled_ ? height : 0;
  if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
  return prescaled_ != nullptr;
}

void Window::Draw() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const Placement placement = PlacePicture({width, height}, options_.aspect, options_.scale);
  const SDL_Rect dest{placement.dest.x, placement.dest.y, placement.dest.width,
                      placement.dest.height};
  SDL_Texture* source = frame_texture_;
  const bool prescale = placement.linear && (placement.prescale_x > 1 || placement.prescale_y > 1);
  SDL_SetTextureScaleMode(
      frame_texture_, placement.linear && !prescale ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  if (prescale && EnsurePrescaled(pc::Frame::kWidth * placement.prescale_x,
                                  pc::Frame::kHeight * placement.prescale_y)) {
    SDL_SetRenderTarget(renderer_, prescaled_);
    SDL_RenderCopy(renderer_, frame_texture_, nullptr, nullptr);
    source = prescaled_;
  } else if (prescale) {
    // No render targets: plain bilinear is the next best.
    SDL_SetTextureScaleMode(frame_texture_, SDL_ScaleModeLinear);
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Only the borders are cleared: the picture covers the rest, and a software renderer would
  // otherwise fill every pixel once more.
  const SDL_Rect borders[4] = {{0, 0, width, dest.y},
                               {0, dest.y + dest.h, width, height - dest.y - dest.h},
                               {0, dest.y, dest.x, dest.h},
                               {dest.x + dest.w, dest.y, width - dest.x - dest.w, dest.h}};
  for (const SDL_Rect& border : borders) {
    if (border.w > 0 && border.h > 0) SDL_RenderFillRect(renderer_, &border);
  }
  SDL_RenderCopy(renderer_, source, nullptr, &dest);
  SDL_RenderPresent(renderer_);
  last_present_us_ = NowUs();
}

void Window::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  Draw();
}

void Window::TakeScreenshot() {
  const WindowSize shape = PictureShape(options_.aspect);
  std::error_code error;
  const ShotNames names = NextShot(next_shot_, shape, [&](const std::string& name) {
    return std::filesystem::exists(options_.shots_dir / name, error);
  });
  next_shot_ = names.number + 1;
  // The frame on screen, or the one that replaces it at the next refresh.
  pc::Frame frame;
  if (machine_) pc::RenderFrame(machine_->vga(), machine_->memory().text(), newest_frame_, frame);
  if (WriteShot(options_.shots_dir, names, frame, shape, options_.scale)) {
    FlashTitle(names.raw);
  } else {
    FlashTitle("cannot write " + (options_.shots_dir / names.raw).string());
  }
}

void Window::FlashTitle(const std::string& text) {
  SDL_SetWindowTitle(window_, (std::string(kTitle) + " - " + text).c_str());
  title_until_us_ = NowUs() + kTitleFlashUs;
}

std::optional<int> Window::ShowFinalScreen(const pc::Machine& machine) {
  machine_ = &machine;
  newest_frame_ = machine.frame();
  ShowFrame(machine, newest_frame_);
  key_ended_final_screen_ = false;
  SDL_Event event;
  while (!key_ended_final_screen_ && !stop_status_) {
    if (auto status = SignalExitStatus()) return status;
    // A timeout, so that a signal is seen within a tenth of a second.
    if (SDL_WaitEventTimeout(&event, 100)) Handle(event);
    if (title_until_us_ != 0 && NowUs() >= title_until_us_) {
      SDL_SetWindowTitle(window_, kTitle);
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
  g_signal = 0;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::cerr << "emag: no display to open a window on (" << SDL_GetError()
              << "); use --headless to run without one\n";
    return 1;
  }
  if (!HasDisplay()) {
    SDL_Quit();
    std::cerr << "emag: no display to open a window on; use --headless to run without one\n";
    return 1;
  }
  int status = 1;
  {
    Window window(options);
    if (window.Open()) {
      pc::Machine machine(config);
      machine.SetHost(&window);
      const int program_status = machine.Run(program);
      if (window.stop_status()) {
        status = *window.stop_status();
      } else {
        const std::optional<int> signal_status = window.ShowFinalScreen(machine);
        status = signal_status.value_or(program_status);
        if (!signal_status) {
          std::cout << FinalScreenText(machine, StandardOutputIsTerminal()) << std::flush;
        }
      }
    }
  }
  SDL_Quit();
  return status;
}

}  // namespace host::sdl
