// Frames through one of SDL's renderers: scanned out into a streaming texture, which the
// renderer scales into the window (by way of a whole-factor texture for the sharp scaling).
// Only the lines that changed since the frame on screen are scanned out and sent to the
// texture.
#include <algorithm>
#include <vector>

#include "src/host/sdl/layout.h"
#include "src/host/sdl/presenter.h"
#include "src/pc/scanout.h"

namespace emag::host::sdl {
namespace {

class RendererPresenter final : public Presenter {
 public:
  RendererPresenter(SDL_Renderer* renderer, SDL_Texture* frame, Aspect aspect, Scale scale)
      : renderer_(renderer), frame_texture_(frame), aspect_(aspect), scale_(scale) {}
  ~RendererPresenter() override;

  void Show(const pc::Machine* machine, uint64_t frame_counter, const LineSet& changed) override;
  bool Repaint() override;
  WindowSize DrawableSize() const override {
    WindowSize size;
    SDL_GetRendererOutputSize(renderer_, &size.width, &size.height);
    return size;
  }
  bool vsync() const override {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
  }
  void Lost() override {
    prescaled_width_ = prescaled_height_ = 0;
    have_frame_ = false;
  }

 private:
  void RenderToTexture(const pc::Machine* machine, uint64_t frame_counter, const LineSet& lines);
  bool EnsurePrescaled(int width, int height);

  SDL_Renderer* renderer_;
  SDL_Texture* frame_texture_;
  Aspect aspect_;
  Scale scale_;
  SDL_Texture* prescaled_ = nullptr;
  int prescaled_width_ = 0;
  int prescaled_height_ = 0;
  // The frame texture holds the frame last shown.
  bool have_frame_ = false;
  std::vector<uint32_t> band_;  // the changed lines, on their way into the texture
};

RendererPresenter::~RendererPresenter() {
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  SDL_DestroyTexture(frame_texture_);
  SDL_DestroyRenderer(renderer_);
}

void RendererPresenter::Show(const pc::Machine* machine, uint64_t frame_counter,
                             const LineSet& changed) {
  RenderToTexture(machine, frame_counter, have_frame_ ? changed : LineSet().set());
  Repaint();
}

// Draws the changed lines of the machine's frame (black without a machine) and updates only
// their rectangles of the streaming texture. Every line at once goes into the locked texture
// itself: a frame of its own and a copy into the texture would pass the 1.1 MB picture twice
// more.
void RendererPresenter::RenderToTexture(const pc::Machine* machine, uint64_t frame_counter,
                                        const LineSet& lines) {
  const auto draw = [&](int first, int end, uint32_t* pixels, size_t stride) {
    if (machine) {
      pc::RenderLines(machine->vga(), machine->memory().text(), frame_counter, first, end, pixels,
                      stride);
    } else {
      for (int y = first; y < end; ++y, pixels += stride)
        std::fill_n(pixels, pc::Frame::kWidth, 0u);
    }
  };
  void* locked = nullptr;
  int pitch = 0;
  if (lines.all() && SDL_LockTexture(frame_texture_, nullptr, &locked, &pitch) == 0) {
    draw(0, pc::Frame::kHeight, static_cast<uint32_t*>(locked),
         static_cast<size_t>(pitch) / sizeof(uint32_t));
    SDL_UnlockTexture(frame_texture_);
    have_frame_ = true;
    return;
  }
  for (const LineBand& band : Bands(lines)) {
    band_.resize(static_cast<size_t>(band.end - band.first) * pc::Frame::kWidth);
    draw(band.first, band.end, band_.data(), pc::Frame::kWidth);
    const SDL_Rect rect{0, band.first, pc::Frame::kWidth, band.end - band.first};
    SDL_UpdateTexture(frame_texture_, &rect, band_.data(), pc::Frame::kWidth * 4);
  }
  have_frame_ = true;
}

bool RendererPresenter::EnsurePrescaled(int width, int height) {
  if (prescaled_ && prescaled_width_ == width && prescaled_height_ == height) return true;
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  prescaled_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
  prescaled_width_ = prescaled_ ? width : 0;
  prescaled_height_ = prescaled_ ? height : 0;
  if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
  return prescaled_ != nullptr;
}

bool RendererPresenter::Repaint() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const Placement placement = PlacePicture({width, height}, aspect_, scale_);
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
  return true;
}

}  // namespace

std::unique_ptr<Presenter> CreateRendererPresenter(SDL_Renderer* renderer, Aspect aspect,
                                                   Scale scale) {
  SDL_Texture* frame =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                        pc::Frame::kWidth, pc::Frame::kHeight);
  if (!frame) {
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  return std::make_unique<RendererPresenter>(renderer, frame, aspect, scale);
}

}  // namespace emag::host::sdl
