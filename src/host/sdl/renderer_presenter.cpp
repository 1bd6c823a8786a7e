// Frames through one of SDL's renderers: scanned out into a streaming texture, which the
// renderer scales into the window (by way of a whole-factor texture for the sharp scaling).
#include <algorithm>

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

  void Show(const pc::Machine* machine, uint64_t frame_counter) override;
  bool Repaint() override;
  void Lost() override { prescaled_width_ = prescaled_height_ = 0; }

 private:
  void RenderToTexture(const pc::Machine* machine, uint64_t frame_counter);
  bool EnsurePrescaled(int width, int height);

  SDL_Renderer* renderer_;
  SDL_Texture* frame_texture_;
  Aspect aspect_;
  Scale scale_;
  SDL_Texture* prescaled_ = nullptr;
  int prescaled_width_ = 0;
  int prescaled_height_ = 0;
};

RendererPresenter::~RendererPresenter() {
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  SDL_DestroyTexture(frame_texture_);
  SDL_DestroyRenderer(renderer_);
}

void RendererPresenter::Show(const pc::Machine* machine, uint64_t frame_counter) {
  RenderToTexture(machine, frame_counter);
  Repaint();
}

// Draws the machine's frame (black without a machine) into the streaming texture itself: a
// frame of its own and a copy into the texture would pass the 1.1 MB picture twice more.
void RendererPresenter::RenderToTexture(const pc::Machine* machine, uint64_t frame_counter) {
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
