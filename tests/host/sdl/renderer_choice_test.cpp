#include "src/host/sdl/renderer_choice.h"

#include <gtest/gtest.h>

namespace emag::host::sdl {
namespace {

struct PlanCase {
  const char* emag_renderer;
  const char* sdl_render_driver;
  bool has_render_node;
  RendererPlan expected;
  bool unknown;
};

const PlanCase kPlanCases[] = {
    // Left to itself: a GPU's render node is needed before OpenGL is even tried.
    {nullptr, nullptr, false, RendererPlan::kSoftware, false},
    {nullptr, nullptr, true, RendererPlan::kProbe, false},
    {"auto", nullptr, true, RendererPlan::kProbe, false},
    {"", nullptr, false, RendererPlan::kSoftware, false},
    // EMAG_RENDERER decides whatever else is there.
    {"software", nullptr, true, RendererPlan::kSoftware, false},
    {"software", "opengl", true, RendererPlan::kSoftware, false},
    {"accelerated", nullptr, false, RendererPlan::kAccelerated, false},
    // SDL's own variable is taken at its word.
    {nullptr, "opengl", false, RendererPlan::kSdlChoice, false},
    {"auto", "software", true, RendererPlan::kSdlChoice, false},
    {nullptr, "", false, RendererPlan::kSoftware, false},
    // A misspelling is said and then ignored.
    {"Software", nullptr, false, RendererPlan::kSoftware, true},
    {"gpu", nullptr, true, RendererPlan::kProbe, true},
};

TEST(SdlRendererChoice, PlanFromTheEnvironmentAndTheRenderNode) {
  for (const PlanCase& c : kPlanCases) {
    const std::string what = std::string(c.emag_renderer ? c.emag_renderer : "(unset)") + " / " +
                             (c.sdl_render_driver ? c.sdl_render_driver : "(unset)") + " / " +
                             (c.has_render_node ? "node" : "no node");
    bool unknown = !c.unknown;
    EXPECT_EQ(PlanRenderer(c.emag_renderer, c.sdl_render_driver, c.has_render_node, unknown),
              c.expected)
        << what;
    EXPECT_EQ(unknown, c.unknown) << what;
  }
}

TEST(SdlRendererChoice, OpenGlDrawnOnTheCpuIsToldFromAGpu) {
  const std::pair<const char*, bool> cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa DRI Intel(R) HD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"Apple M1", false},
      {"", false},
  };
  for (const auto& [name, software] : cases) EXPECT_EQ(IsSoftwareGl(name), software) << name;
}

}  // namespace
}  // namespace emag::host::sdl
