// Which of SDL's renderers draws the window.
//
// A GPU draws the picture for almost nothing and presents it in step with the display. Without
// one, OpenGL is emulated on the CPU (Mesa's llvmpipe or softpipe): that costs far more time
// and memory (tens of megabytes of rasteriser) than drawing on the CPU straight into the
// window's own surface, so without a GPU the CPU draws there.
#pragma once

#include <string_view>

namespace emag::host::sdl {

enum class RendererPlan {
  kSoftware,     // drawn by the CPU into the window's surface, no vsync
  kAccelerated,  // a GPU renderer with vsync, whatever it turns out to be
  kProbe,        // a GPU renderer with vsync, unless its OpenGL is drawn on the CPU
  kSdlChoice,    // the renderer SDL_RENDER_DRIVER names
};

// `emag_renderer`: the EMAG_RENDERER environment variable ("software", "accelerated" or "auto";
// null when unset); `sdl_render_driver`: SDL_RENDER_DRIVER (null when unset);
// `has_render_node`: whether a GPU's render node (/dev/dri/renderD*) can be opened.
// `unknown` is set when EMAG_RENDERER holds something else, which counts as "auto".
RendererPlan PlanRenderer(const char* emag_renderer, const char* sdl_render_driver,
                          bool has_render_node, bool& unknown);

// Whether an OpenGL renderer string (GL_RENDERER) names a rasteriser that runs on the CPU.
bool IsSoftwareGl(std::string_view gl_renderer);

}  // namespace emag::host::sdl
