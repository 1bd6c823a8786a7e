// Plain text, for articles typed in any editor: UTF-8 (with or without a byte order mark) or
// code page 437 as DOS editors saved it, light grey on black, one line a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/art/art.h"

namespace emag::dat {

// A file that is valid UTF-8 and whose every character has a code page 437 form is read as
// UTF-8; any other is taken as code page 437 bytes, except that a byte order mark makes it
// UTF-8 whatever follows, so that a character with no code page 437 form is an error that
// names its line and column. Tabs stop every 8 columns; 1Ah ends the text. A line longer than
// 80 columns is an error unless `options.crop`.
bool ImportText(const uint8_t* data, size_t size, const ImportOptions& options, Art& art,
                ArtError& error);

// A short string such as a title given on the command line: UTF-8 whose characters all have a
// code page 437 form is converted; anything else is taken as code page 437 already.
std::string ToCp437(std::string_view text);

// Code page 437 bytes as UTF-8, for showing titles and SAUCE fields on a terminal.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace emag::dat
