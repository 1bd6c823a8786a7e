#include "tools/emag-dat/render.h"

#include <algorithm>

#include "src/pc/png_file.h"
#include "src/pc/scanout.h"
#include "src/pc/vga_font.h"
#include "src/screen/screen_font.h"
#include "tools/emag-dat/art.h"
#include "tools/emag-dat/colours.h"

namespace emag::dat {

namespace {

constexpr size_t kFontBytes = 256 * 16;
constexpr int kCharHeight = 16;

}  // namespace

RenderChoices TakeRenderChoices(Args& args) {
  RenderChoices c;
  c.cell = args.Option("--cell").value_or("9");
  if (c.cell != "8" && c.cell != "9") throw UsageError("--cell is 8 or 9");
  c.font = args.Option("--font");
  c.blink_phase = args.Option("--blink-phase").value_or("on");
  if (c.blink_phase != "on" && c.blink_phase != "off") {
    throw UsageError("--blink-phase is on or off");
  }
  c.ice = args.Flag("--ice");
  return c;
}

RenderOptions ResolveRenderOptions(const RenderChoices& choices, const std::string& font_default,
                                   bool ice_default, std::vector<uint8_t>& font_storage) {
  RenderOptions options;
  options.nine_dot = choices.cell == "9";
  const std::string font = choices.font.value_or(font_default);
  if (font == "vga") {
    options.font = pc::kVgaFont8x16.data();
  } else if (font == "screen") {
    options.font = screen::ScreenFont.data();
  } else {
    font_storage = ReadInputFile(font);
    if (font_storage.size() != kFontBytes) {
      throw InputError(Where(font) + "a font file is 4096 bytes (256 glyphs of 8x16), this one " +
                       std::to_string(font_storage.size()));
    }
    options.font = font_storage.data();
  }
  options.blink_on_phase = choices.blink_phase == "on";
  options.ice = choices.ice || ice_default;
  return options;
}

std::vector<uint8_t> RenderPng(const uint8_t* cells, int rows, const RenderOptions& options) {
  pc::CellLook look;
  look.font = options.font;
  look.glyph_stride = 16;
  look.nine_dot = options.nine_dot;
  look.line_graphics = true;  // as mode 3 sets it
  look.blink_enabled = !options.ice;
  look.blink_on_phase = options.blink_on_phase;
  look.colours = kTextColours;
  const int width = kColumns * (options.nine_dot ? 9 : 8);
  const int height = rows * kCharHeight;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  pc::RenderCells(cells, kColumns, rows, kCharHeight, look, pixels.data(), width);
  std::vector<uint8_t> png = pc::EncodePng(pixels.data(), width, std::max(height, 0));
  if (png.empty()) throw InputError("the PNG encoder failed");
  return png;
}

}  // namespace emag::dat
