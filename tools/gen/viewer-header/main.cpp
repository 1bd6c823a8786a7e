// Build step: the viewer's header image as text in, a C++ source with its crunched form out.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "src/screen/crunch.h"
#include "tools/gen/viewer-header/screen_image.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: emag_gen_viewer_header IMAGE.txt OUTPUT.cpp\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  std::vector<uint8_t> cells;
  int rows = 0;
  std::string error;
  if (!emag::gen::ParseScreenImage(in, cells, rows, error)) {
    std::cerr << argv[1] << ": " << error << "\n";
    return 1;
  }
  const std::vector<uint8_t> crunched = emag::screen::EncodeCrunched(cells.data(), rows);
  std::ofstream out(argv[2]);
  out << "// Generated from the header image at build time; edit the image instead.\n"
         "#include \"src/viewer/viewer_header.h\"\n\n"
         "namespace emag::viewer {\n\n"
         "// "
      << rows << " rows, " << crunched.size()
      << " bytes crunched.\n"
         "const std::vector<uint8_t> ViewerHeader = {";
  for (size_t i = 0; i < crunched.size(); ++i) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X,", crunched[i]);
    out << (i % 16 == 0 ? "\n    " : " ") << byte;
  }
  out << "\n};\n\n}  // namespace emag::viewer\n";
  return out ? 0 : 1;
}
