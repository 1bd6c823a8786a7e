// Build step: the text drawing of the screen font in, a C++ source with ScreenFont out.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "tools/gen/screen-font/font_drawing.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: emag_gen_screen_font DRAWING.txt OUTPUT.cpp\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  std::array<uint8_t, 4096> font{};
  std::string error;
  if (!emag::gen::ParseFontDrawing(in, font, error)) {
    std::cerr << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[2]);
  out << "// Generated from the screen font drawing at build time; edit the drawing instead.\n"
         "#include \"src/screen/screen_font.h\"\n\n"
         "namespace emag::screen {\n\n"
         "const std::array<uint8_t, 4096> ScreenFont = {{\n";
  for (size_t glyph = 0; glyph < 256; ++glyph) {
    out << "   ";
    for (size_t row = 0; row < 16; ++row) {
      char byte[8];
      std::snprintf(byte, sizeof byte, " 0x%02X,", font[glyph * 16 + row]);
      out << byte;
    }
    out << "\n";
  }
  out << "}};\n\n}  // namespace emag::screen\n";
  return out ? 0 : 1;
}
