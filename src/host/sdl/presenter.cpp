// Which way the window is drawn, as PlanRenderer decides, with the probes it needs of the
// machine it runs on.
#include "src/host/sdl/presenter.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "src/common/visible_text.h"
#include "src/host/sdl/renderer_choice.h"

namespace emag::host::sdl {
namespace {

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

// Drawn by the CPU: into the window's surface, or through SDL's software renderer where the
// window has no surface to give.
std::unique_ptr<Presenter> CreateSoftwarePresenter(SDL_Window* window, Aspect aspect, Scale scale) {
  // Otherwise SDL would put the window's surface on the screen through OpenGL again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (auto presenter = CreateSurfacePresenter(window, aspect, scale)) return presenter;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return renderer ? CreateRendererPresenter(renderer, aspect, scale) : nullptr;
}

}  // namespace

std::unique_ptr<Presenter> CreatePresenter(SDL_Window* window, Aspect aspect, Scale scale) {
  bool unknown = false;
  const char* asked = SDL_getenv("EMAG_RENDERER");
  const RendererPlan plan =
      PlanRenderer(asked, SDL_getenv("SDL_RENDER_DRIVER"), HasRenderNode(), unknown);
  if (unknown) {
    std::cerr << "emag: EMAG_RENDERER=" << common::VisibleText(asked)
              << " is not software, accelerated or auto; choosing by itself\n";
  }
  if (plan == RendererPlan::kSoftware) return CreateSoftwarePresenter(window, aspect, scale);
  // Vsync where the driver has it.
  const uint32_t gpu = plan == RendererPlan::kSdlChoice ? 0 : SDL_RENDERER_ACCELERATED;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, gpu | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, gpu);
  if (plan == RendererPlan::kProbe && (!renderer || IsSoftwareGl(GlRendererName(renderer)))) {
    // The window's surface cannot be had while a renderer holds the window.
    if (renderer) SDL_DestroyRenderer(renderer);
    return CreateSoftwarePresenter(window, aspect, scale);
  }
  return renderer ? CreateRendererPresenter(renderer, aspect, scale) : nullptr;
}

}  // namespace emag::host::sdl
