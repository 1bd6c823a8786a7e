// The article viewer's header image: five rows of 80 cells as a crunched screen (src/screen/crunch.h),
// decoded with its own length. It ends with a row break (18h).
//
// Fixed fields the viewer relies on: row 3 holds "artikle title : " from column 6, the text
// "bitch bitch!" in columns 22-33 and a bracketed percentage in columns 35-40 (the viewer
// rewrites columns 36-39); row 4 holds the 24-cell progress legend in columns 17-40 between
// "[ " and " ]".
#pragma once

#include <cstdint>
#include <vector>

namespace emag::viewer {

extern const std::vector<uint8_t> ViewerHeader;

}  // namespace emag::viewer
