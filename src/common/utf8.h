// UTF-8 output for the text that hosts and tools write: the final screen, a terminal, listings.
#pragma once

#include <string>

namespace emag::common {

// Appends one code point to `out` in UTF-8 (1 to 4 bytes).
void AppendUtf8(char32_t code_point, std::string& out);

}  // namespace emag::common
