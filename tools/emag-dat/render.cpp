#include "tools/emag-dat/render.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "src/art/art.h"
#include "src/art/colours.h"
#include "src/pc/scanout.h"
#include "src/pc/vga_font.h"
#include "src/screen/screen_font.h"

namespace emag::dat {

namespace {

constexpr size_t kFontBytes = 256 * 16;
constexpr int kCharHeight = 16;
constexpr int64_t kScreenLines = 25 * kCharHeight;

// A picture of text cells never has more than the 16 colours, so it goes out as a 4-bit
// palette PNG, drawn and compressed one text row at a time: a tall picture never needs a
// whole frame buffer, and the file is a fraction of the size of 24-bit RGB.
struct PngJob {
  const uint8_t* cells;
  int rows;
  int width;
  int height;  // rows * 16 lines, or more where lines repeat to the 4:3 shape
  const pc::CellLook* look;
  std::vector<uint32_t>* row_pixels;  // one text row: width x 16
  std::vector<uint8_t>* packed;       // one scan line, two pixels a byte
  std::vector<uint8_t>* out;
};

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// Only trivially destructible locals here: libpng reports an error with longjmp.
bool WritePng(png_structp png, png_infop info, const PngJob& job) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, job.out, AppendToVector, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(job.width), static_cast<png_uint_32>(job.height),
               4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (size_t i = 0; i < 16; ++i) {
    palette[i].red = static_cast<png_byte>(kTextColours[i] >> 16);
    palette[i].green = static_cast<png_byte>(kTextColours[i] >> 8);
    palette[i].blue = static_cast<png_byte>(kTextColours[i]);
  }
  png_set_PLTE(png, info, palette, 16);
  // Runs of one colour are what text art is made of; zlib's fastest level finds them well.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  uint32_t* pixels = job.row_pixels->data();
  uint8_t* packed = job.packed->data();
  // Output line y shows source line y * lines / height: each line once, or some twice.
  const int64_t lines = static_cast<int64_t>(job.rows) * kCharHeight;
  int y = 0;
  for (int row = 0; row < job.rows; ++row) {
    pc::RenderCells(job.cells + static_cast<size_t>(row) * kRowBytes, kColumns, 1, kCharHeight,
                    *job.look, pixels, job.width);
    for (int line = 0; line < kCharHeight; ++line) {
      const int64_t source = static_cast<int64_t>(row) * kCharHeight + line;
      const uint32_t* p = pixels + static_cast<size_t>(line) * static_cast<size_t>(job.width);
      for (int x = 0; x < job.width; x += 2) {
        packed[x / 2] = static_cast<uint8_t>(p[x] << 4 | p[x + 1]);
      }
      for (; y < job.height && y * lines / job.height == source; ++y) png_write_row(png, packed);
    }
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool TakeFourByThree(Args& args) {
  const std::string aspect = args.Option("--aspect").value_or("off");
  if (aspect != "4:3" && aspect != "off") throw UsageError("--aspect is 4:3 or off");
  return aspect == "4:3";
}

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

namespace {

pc::CellLook MakeLook(const RenderOptions& options) {
  pc::CellLook look;
  look.font = options.font;
  look.glyph_stride = 16;
  look.nine_dot = options.nine_dot;
  look.line_graphics = true;  // as mode 3 sets it
  look.blink_enabled = !options.ice;
  look.blink_on_phase = options.blink_on_phase;
  return look;
}

}  // namespace

int PictureHeight(int lines, int width, const RenderOptions& options) {
  if (!options.four_by_three) return lines;
  // 25 rows, 400 lines, shown 4:3: 720 wide, 540 high (640 wide, 480 high).
  const int64_t screen_height = static_cast<int64_t>(width) * 3 / 4;
  return static_cast<int>((lines * screen_height + kScreenLines / 2) / kScreenLines);
}

RenderOptions ReaderLook(DatRole role) {
  RenderOptions options;
  const bool interface = role == DatRole::kInterface;
  options.font = interface ? screen::ScreenFont.data() : pc::kVgaFont8x16.data();
  options.ice = interface;
  return options;
}

std::vector<uint32_t> RenderRgb(const uint8_t* cells, int rows, const RenderOptions& options) {
  pc::CellLook look = MakeLook(options);
  look.colours = kTextColours;
  const int width = kColumns * (options.nine_dot ? 9 : 8);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(rows) *
                               kCharHeight);
  pc::RenderCells(cells, kColumns, rows, kCharHeight, look, pixels.data(), width);
  return pixels;
}

std::vector<uint8_t> RenderPng(const uint8_t* cells, int rows, const RenderOptions& options) {
  pc::CellLook look = MakeLook(options);
  // The renderer writes whatever the colour table holds, so a table of the colour numbers
  // gives the palette index of every pixel.
  for (size_t i = 0; i < look.colours.size(); ++i) look.colours[i] = static_cast<uint32_t>(i);

  const int width = kColumns * (options.nine_dot ? 9 : 8);  // even, so pixels pair up
  std::vector<uint32_t> row_pixels(static_cast<size_t>(width) * kCharHeight);
  std::vector<uint8_t> packed(static_cast<size_t>(width) / 2);
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(rows) * 4096);
  const PngJob job{cells, rows,        width,   PictureHeight(rows * kCharHeight, width, options),
                   &look, &row_pixels, &packed, &out};

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = info != nullptr && WritePng(png, info, job);
  png_destroy_write_struct(&png, &info);
  if (!ok) throw InputError("the PNG encoder failed");
  return out;
}

}  // namespace emag::dat
