// ASCII case for names, extensions and command words, which match in any case whatever the
// locale: only A to Z change, every other byte (code page 437 letters too) stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace emag::common {

std::string AsciiLower(std::string_view text);

}  // namespace emag::common
