// Frames drawn by the CPU into the window's own surface, without a renderer in between.
//
// Only the lines that changed since the frame on screen are drawn, scaled and sent to the
// display. Where the picture is shown at its own size (720x400), those lines are scanned out
// straight into the window's pixels. At other sizes the frame is kept in a surface of its own,
// its changed lines are scanned out there, and the window's rows that they reach are scaled
// from it (scaler.h) and sent as rectangles of the window. The borders are cleared only when
// the window's size changes.
#include <algorithm>
#include <optional>
#include <vector>

#include "src/host/sdl/layout.h"
#include "src/host/sdl/presenter.h"
#include "src/host/sdl/scaler.h"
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

// A surface's pixels as the scan-out's, `stride` pixels a row.
uint32_t* Pixels(SDL_Surface* surface, size_t& stride) {
  stride = static_cast<size_t>(surface->pitch) / sizeof(uint32_t);
  return static_cast<uint32_t*>(surface->pixels);
}

class SurfacePresenter final : public Presenter {
 public:
  SurfacePresenter(SDL_Window* window, Aspect aspect, Scale scale)
      : window_(window), aspect_(aspect), scale_(scale) {}
  ~SurfacePresenter() override;

  void Show(const pc::Machine* machine, uint64_t frame_counter, const LineSet& changed) override;
  bool Repaint() override;
  WindowSize DrawableSize() const override {
    WindowSize size;
    // The window's surface has a pixel for each of the window's pixels.
#if SDL_VERSION_ATLEAST(2, 26, 0)
    SDL_GetWindowSizeInPixels(window_, &size.width, &size.height);
#else
    SDL_GetWindowSize(window_, &size.width, &size.height);
#endif
    return size;
  }

 private:
  // The window's surface, fetched again and laid out anew (true) when SDL has made a new one,
  // as it does when the window changes size; surface_ is null when there is none.
  bool Fetch();
  // Scan-out of the lines in `bands` into `target` (line 0 at `pixels`).
  void DrawLines(const pc::Machine* machine, uint64_t frame_counter,
                 const std::vector<LineBand>& bands, SDL_Surface* target, uint32_t* pixels,
                 size_t stride);
  // Scales the window's rows [first, end) of the picture from frame_ into the window and adds
  // their rectangle to rects_.
  void ScaleRows(int first, int end);
  void Present();

  SDL_Window* window_;
  Aspect aspect_;
  Scale scale_;
  SDL_Surface* surface_ = nullptr;  // the window's own, SDL's to free
  SDL_Rect dest_{};
  std::optional<FrameScaler> scaler_;
  // The whole window is to be sent to the screen, not only the picture.
  bool whole_ = true;
  // Frames are scanned out straight into the window's pixels.
  bool direct_ = false;
  // The frame on screen is whole where frames are drawn (the window's pixels, or frame_).
  bool have_frame_ = false;
  SDL_Surface* frame_ = nullptr;
  // The picture at its size on the screen, for a window whose pixels are in another format.
  SDL_Surface* staging_ = nullptr;
  std::vector<SDL_Rect> rects_;  // of the window, to be sent to the screen
};

SurfacePresenter::~SurfacePresenter() {
  for (SDL_Surface* surface : {frame_, staging_}) {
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
  const bool was_direct = direct_;
  const Placement placement = PlacePicture({surface_->w, surface_->h}, aspect_, scale_);
  dest_ = {placement.dest.x, placement.dest.y, placement.dest.width, placement.dest.height};
  direct_ = surface_->format->format == kFrameFormat && dest_.w == pc::Frame::kWidth &&
            dest_.h == pc::Frame::kHeight;
  scaler_.emplace(pc::Frame::kWidth, pc::Frame::kHeight, dest_.w, dest_.h, placement.prescale_x,
                  placement.prescale_y, placement.linear);
  // The window's pixels now hold nothing of the frame; frame_ still does, unless frames went
  // straight to the window.
  if (direct_ || was_direct) have_frame_ = false;
  SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
  whole_ = true;
  return true;
}

void SurfacePresenter::DrawLines(const pc::Machine* machine, uint64_t frame_counter,
                                 const std::vector<LineBand>& bands, SDL_Surface* target,
                                 uint32_t* pixels, size_t stride) {
  const bool locked = SDL_MUSTLOCK(target);
  if (locked && SDL_LockSurface(target) != 0) return;
  for (const LineBand& band : bands) {
    uint32_t* at = pixels + static_cast<size_t>(band.first) * stride;
    if (machine) {
      pc::RenderLines(machine->vga(), machine->memory().text(), frame_counter, band.first, band.end,
                      at, stride);
    } else {
      for (int y = band.first; y < band.end; ++y, at += stride) {
        std::fill_n(at, pc::Frame::kWidth, 0u);
      }
    }
  }
  if (locked) SDL_UnlockSurface(target);
}

void SurfacePresenter::Show(const pc::Machine* machine, uint64_t frame_counter,
                            const LineSet& changed) {
  Fetch();
  rects_.clear();
  if (!surface_ || dest_.w <= 0 || dest_.h <= 0) return;
  if (!direct_ && !EnsureSurface(frame_, pc::Frame::kWidth, pc::Frame::kHeight)) return;
  const std::vector<LineBand> bands = Bands(have_frame_ ? changed : LineSet().set());
  if (bands.empty()) return;
  SDL_Surface* target = direct_ ? surface_ : frame_;
  size_t stride = 0;
  uint32_t* pixels = Pixels(target, stride);
  if (direct_) pixels += static_cast<size_t>(dest_.y) * stride + static_cast<size_t>(dest_.x);
  DrawLines(machine, frame_counter, bands, target, pixels, stride);
  have_frame_ = true;
  if (direct_) {
    for (const LineBand& band : bands) {
      rects_.push_back({dest_.x, dest_.y + band.first, dest_.w, band.end - band.first});
    }
  } else {
    // Neighbouring bands reach overlapping rows of the window; each row is scaled once.
    FrameScaler::Rows run{0, 0};
    for (const LineBand& band : bands) {
      const FrameScaler::Rows rows = scaler_->RowsOf(band.first, band.end);
      if (run.first < run.end && rows.first <= run.end) {
        run.end = std::max(run.end, rows.end);
        continue;
      }
      ScaleRows(run.first, run.end);
      run = rows;
    }
    ScaleRows(run.first, run.end);
  }
  Present();
}

bool SurfacePresenter::Repaint() {
  rects_.clear();
  if (Fetch()) {
    if (!have_frame_) return false;
    ScaleRows(0, dest_.h);
  } else if (surface_) {
    rects_.push_back(dest_);
  }
  if (surface_) Present();
  return true;
}

void SurfacePresenter::ScaleRows(int first, int end) {
  if (first >= end || dest_.w <= 0 || dest_.h <= 0 || !frame_) return;
  SDL_Surface* target = surface_;
  size_t stride = 0;
  const bool convert = surface_->format->format != kFrameFormat;
  // The scaler writes the scan-out's format; a window in another one takes a copy that
  // converts.
  if (convert && !EnsureSurface(staging_, dest_.w, dest_.h)) return;
  if (convert) target = staging_;
  const bool locked = SDL_MUSTLOCK(target);
  if (locked && SDL_LockSurface(target) != 0) return;
  uint32_t* pixels = Pixels(target, stride);
  if (!convert) pixels += static_cast<size_t>(dest_.y) * stride + static_cast<size_t>(dest_.x);
  size_t frame_stride = 0;
  const uint32_t* frame = Pixels(frame_, frame_stride);
  scaler_->Scale(frame, frame_stride, pixels, stride, first, end);
  if (locked) SDL_UnlockSurface(target);
  SDL_Rect rows{dest_.x, dest_.y + first, dest_.w, end - first};
  if (convert) {
    SDL_Rect from{0, first, dest_.w, end - first};
    SDL_Rect to = rows;  // the blit clips the rectangle it is given
    SDL_BlitSurface(staging_, &from, surface_, &to);
  }
  rects_.push_back(rows);
}

void SurfacePresenter::Present() {
  if (whole_) {
    // The borders too, once after each new layout.
    if (SDL_UpdateWindowSurface(window_) == 0) whole_ = false;
  } else if (!rects_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }
}

}  // namespace

std::unique_ptr<Presenter> CreateSurfacePresenter(SDL_Window* window, Aspect aspect, Scale scale) {
  if (!SDL_GetWindowSurface(window)) return nullptr;
  return std::make_unique<SurfacePresenter>(window, aspect, scale);
}

}  // namespace emag::host::sdl
