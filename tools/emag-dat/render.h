// Cells to a PNG of the reader's screen, through the scan-out's own cell renderer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/issue/build/dat_check.h"
#include "tools/emag-dat/cli.h"

namespace emag::dat {

struct RenderOptions {
  bool nine_dot = true;
  const uint8_t* font = nullptr;  // 256 glyphs of 16 bytes
  bool ice = false;               // bit 7 a bright background instead of blink
  bool blink_on_phase = true;     // show the characters that blink
  // The monitor's 4:3 picture: lines repeated so that a 25-row screen is 720x540 (640x480 in
  // 8-dot cells), as a recording's GIF shows it; else square pixels.
  bool four_by_three = false;
};

// The lines of a picture of `lines` text lines `width` pixels wide, as `options` shape it.
int PictureHeight(int lines, int width, const RenderOptions& options);

// --aspect 4:3|off (off, square pixels, by default), taken out of `args`: whether the picture
// has the monitor's 4:3 shape.
bool TakeFourByThree(Args& args);

// The render options as given: --cell, --font, --blink-phase and --ice.
struct RenderChoices {
  std::string cell = "9";
  std::optional<std::string> font;
  std::string blink_phase = "on";
  bool ice = false;

  // The font file named by --font, if any: an input like the art, so never an output.
  std::optional<std::string> FontFile() const {
    return font && *font != "vga" && *font != "screen" ? font : std::nullopt;
  }
};

// Takes the render options out of `args`, checking their values.
RenderChoices TakeRenderChoices(Args& args);

// `font_default` ("vga" or "screen") and `ice_default` stand where the options do not say;
// --ice can only turn iCE colours on. `font_storage` keeps a font read from a file alive.
RenderOptions ResolveRenderOptions(const RenderChoices& choices, const std::string& font_default,
                                   bool ice_default, std::vector<uint8_t>& font_storage);

// How the reader shows a record of a file of `role`: an interface screen in the program's own
// font with bright backgrounds (as the menu screen sets them), any other in the VGA font with
// attribute bit 7 blinking (as mode 3 leaves it), in 9-dot cells.
RenderOptions ReaderLook(DatRole role);

// `rows` rows of 80 cells as 0x00RRGGBB pixels in the mode 3 colours, 720 (or 640) pixels a
// line and 16 lines a row.
std::vector<uint32_t> RenderRgb(const uint8_t* cells, int rows, const RenderOptions& options);

// The PNG of `rows` rows of 80 cells, each 9 (or 8) by 16 pixels (lines repeated to the 4:3
// shape where the options say so).
std::vector<uint8_t> RenderPng(const uint8_t* cells, int rows, const RenderOptions& options);

}  // namespace emag::dat
