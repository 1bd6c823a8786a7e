#include "src/host/sdl/renderer_choice.h"

#include <string>

#include "src/common/ascii.h"

namespace emag::host::sdl {

RendererPlan PlanRenderer(const char* emag_renderer, const char* sdl_render_driver,
                          bool has_render_node, bool& unknown) {
  unknown = false;
  const std::string asked = emag_renderer ? emag_renderer : "";
  if (asked == "software") return RendererPlan::kSoftware;
  if (asked == "accelerated") return RendererPlan::kAccelerated;
  unknown = !asked.empty() && asked != "auto";
  // Whoever names SDL's driver knows what they want.
  if (sdl_render_driver && *sdl_render_driver) return RendererPlan::kSdlChoice;
  return has_render_node ? RendererPlan::kProbe : RendererPlan::kSoftware;
}

bool IsSoftwareGl(std::string_view gl_renderer) {
  const std::string name = common::AsciiLower(gl_renderer);
  // Mesa's llvmpipe and softpipe, its older swrast ("Software Rasterizer") and SWR.
  for (const char* word : {"llvmpipe", "softpipe", "software", "swrast", "swr"}) {
    if (name.find(word) != std::string::npos) return true;
  }
  return false;
}

}  // namespace emag::host::sdl
