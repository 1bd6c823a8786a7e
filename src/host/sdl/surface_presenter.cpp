// Frames drawn by the CPU into the window's own surface, without a renderer in between.
//
// Where the picture is shown at its own size (720x400, the usual window without a GPU), each
// frame is scanned out straight into the window's pixels: no texture, and no copy of the
// picture into the window. At other sizes the frame is scanned out into a surface of its own
// and scaled into the window with SDL's own stretchers, the ones SDL's software renderer uses,
// so both ways show the same pixels. The borders are cleared only when the window's size
// changes, and only the picture is sent to the screen while the size stays.
#include <algorithm>

#include "src/host/sdl/layout.h"
#include "src/host/sdl/presenter.h"
#include "src/pc/scanout.h"

namespace emag::host::sdl {
namespace {

// The pixels the scan-out writes, 0x00RRGGBB.
constexpr uint32_t kFrameFormat = SDL_PIXELFORMAT_RGB888;

// `surface` as a surface of `width` by `height` pixels in the scan-out's format, made anew when
// it has another size; false when it cannot be made.
bool EnsureSurface(SDL_Surface*& surface, int width, int height) {
  if (surface && surface->w == width && surface->h == height) return true;
  if (surface) SDL_FreeSurface(surface);
  surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kFrameFormat);
  return surface != nullptr;
}

class SurfacePresenter final : public Presenter {
 public:
  SurfacePresenter(SDL_Window* window, Aspect aspect, Scale scale)
      : window_(window), aspect_(aspect), scale_(scale) {}
  ~SurfacePresenter() override;

  void Show(const pc::Machine* machine, uint64_t frame_counter) override;
  bool Repaint() override;

 private:
  // The window's surface, fetched again and laid out anew (true) when SDL has made a new one,
  // as it does when the window changes size; surface_ is null when there is none.
  bool Fetch();
  // Scales frame_ into the window's surface where the layout puts it.
  void DrawFromFrame();
  void Present();

  SDL_Window* window_;
  Aspect aspect_;
  Scale scale_;
  SDL_Surface* surface_ = nullptr;  // the window's own, SDL's to free
  Placement placement_;
  SDL_Rect dest_{};
  // The whole window is to be sent to the screen, not only the picture.
  bool whole_ = true;
  // Frames are scanned out straight into the window's pixels.
  bool direct_ = false;
  SDL_Surface* frame_ = nullptr;
  // frame_ holds the frame on screen (it does not while frames go straight to the window).
  bool frame_current_ = false;
  SDL_Surface* prescaled_ = nullptr;
  // The picture at its size on the screen, for a window whose pixels are in another format.
  SDL_Surface* staging_ = nullptr;
};

SurfacePresenter::~SurfacePresenter() {
  for (SDL_Surface* surface : {frame_, prescaled_, staging_}) {
    if (surface) SDL_FreeSurface(surface);
  }
}

bool SurfacePresenter::Fetch() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  // A surface SDL made anew has no user data: ours marks the one laid out.
  if (surface && surface == surface_ && surface->userdata == this) return false;
  surface_ = surface;
  if (!surface_) return false;
  surface_->userdata = this;
  placement_ = PlacePicture({surface_->w, surface_->h}, aspect_, scale_);
  dest_ = {placement_.dest.x, placement_.dest.y, placement_.dest.width, placement_.dest.height};
  direct_ = surface_->format->format == kFrameFormat && dest_.w == pc::Frame::kWidth &&
            dest_.h == pc::Frame::kHeight;
  SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
  whole_ = true;
  return true;
}

void SurfacePresenter::Show(const pc::Machine* machine, uint64_t frame_counter) {
  Fetch();
  frame_current_ = false;
  if (!surface_ || dest_.w <= 0 || dest_.h <= 0) return;
  if (!direct_ && !EnsureSurface(frame_, pc::Frame::kWidth, pc::Frame::kHeight)) return;
  SDL_Surface* target = direct_ ? surface_ : frame_;
  const bool locked = SDL_MUSTLOCK(target);
  if (locked && SDL_LockSurface(target) != 0) return;
  const size_t stride = static_cast<size_t>(target->pitch) / sizeof(uint32_t);
  uint32_t* pixels = static_cast<uint32_t*>(target->pixels);
  if (direct_) pixels += static_cast<size_t>(dest_.y) * stride + static_cast<size_t>(dest_.x);
  if (machine) {
    pc::RenderFrame(machine->vga(), machine->memory().text(), frame_counter, pixels, stride);
  } else {
    for (size_t y = 0; y < static_cast<size_t>(pc::Frame::kHeight); ++y) {
      std::fill_n(pixels + y * stride, pc::Frame::kWidth, 0u);
    }
  }
  if (locked) SDL_UnlockSurface(target);
  frame_current_ = !direct_;
  if (!direct_) DrawFromFrame();
  Present();
}

bool SurfacePresenter::Repaint() {
  if (Fetch()) {
    if (!frame_current_) return false;
    DrawFromFrame();
  }
  if (surface_) Present();
  return true;
}

void SurfacePresenter::DrawFromFrame() {
  if (dest_.w <= 0 || dest_.h <= 0) return;
  if (dest_.w == pc::Frame::kWidth && dest_.h == pc::Frame::kHeight) {
    SDL_Rect rect = dest_;  // the blit clips the rectangle it is given
    SDL_BlitSurface(frame_, nullptr, surface_, &rect);
    return;
  }
  SDL_Surface* target = surface_;
  SDL_Rect at = dest_;
  if (surface_->format->format != kFrameFormat) {
    // SDL's stretchers take one format on both sides; the final copy converts.
    if (!EnsureSurface(staging_, dest_.w, dest_.h)) return;
    target = staging_;
    at = {0, 0, dest_.w, dest_.h};
  }
  if (!placement_.linear) {
    SDL_SoftStretch(frame_, nullptr, target, &at);
  } else if ((placement_.prescale_x > 1 || placement_.prescale_y > 1) &&
             EnsureSurface(prescaled_, pc::Frame::kWidth * placement_.prescale_x,
                           pc::Frame::kHeight * placement_.prescale_y)) {
    SDL_SoftStretch(frame_, nullptr, prescaled_, nullptr);
    SDL_SoftStretchLinear(prescaled_, nullptr, target, &at);
  } else {
    SDL_SoftStretchLinear(frame_, nullptr, target, &at);
  }
  if (target != surface_) {
    SDL_Rect rect = dest_;
    SDL_BlitSurface(staging_, nullptr, surface_, &rect);
  }
}

void SurfacePresenter::Present() {
  if (whole_ || dest_.w <= 0 || dest_.h <= 0) {
    // The borders too, once after each new layout.
    if (SDL_UpdateWindowSurface(window_) == 0) whole_ = false;
  } else {
    SDL_UpdateWindowSurfaceRects(window_, &dest_, 1);
  }
}

}  // namespace

std::unique_ptr<Presenter> CreateSurfacePresenter(SDL_Window* window, Aspect aspect, Scale scale) {
  if (!SDL_GetWindowSurface(window)) return nullptr;
  return std::make_unique<SurfacePresenter>(window, aspect, scale);
}

}  // namespace emag::host::sdl
