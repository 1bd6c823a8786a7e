// Colours of the terminal host: how many a terminal shows, and the nearest it has to a colour
// of the adapter.
//
// The adapter's colours are any of the DAC's 262,144, so fades and the title's pulse are
// smooth steps. A terminal with 24-bit colour shows them as they are; one with the xterm
// palette of 256 gets the nearest of its 6x6x6 cube and 24 greys; one with 16 gets the nearest
// of the VGA's own 16, which is what ANSI colours stood for on a PC.
#pragma once

#include <cstdint>
#include <string_view>

namespace emag::host::terminal {

enum class ColourDepth {
  kEight,       // SGR 30-37 and 40-47; bright foregrounds by bold, no bright backgrounds
  kSixteen,     // the eight plus SGR 90-97 and 100-107
  kPalette256,  // SGR 38;5;N and 48;5;N
  kTrueColour,  // SGR 38;2;R;G;B and 48;2;R;G;B
};

// What a terminal says of its colours: COLORTERM, terminfo's "colors", and terminfo's RGB or
// Tc capability (direct colour).
struct ColourClaims {
  std::string_view colorterm;  // empty when unset
  int terminfo_colours = -1;   // -1: no terminfo entry or no "colors"
  bool terminfo_direct = false;
};

ColourDepth DepthFromClaims(const ColourClaims& claims);

// The terminal's claims as the environment and its terminfo entry (TERM) make them.
ColourClaims ReadColourClaims();

// A colour as 0x00RRGGBB.
using Rgb = uint32_t;

// The nearest colour of the xterm palette, from 16 to 255 (the first 16 are the terminal's own
// choice, so they are never picked).
int Nearest256(Rgb colour);

// The nearest of the 16 colours, as an ANSI colour number: 0-7 black, red, green, yellow, blue,
// magenta, cyan, white, and 8-15 their bright forms. With `bright` false only 0-7 are picked.
int Nearest16(Rgb colour, bool bright = true);

}  // namespace emag::host::terminal
