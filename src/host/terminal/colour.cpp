#include "src/host/terminal/colour.h"

#include <array>
#include <cstdlib>
#include <cstring>

// unibilium's header declares its functions without C linkage of its own.
extern "C" {
#include <unibilium.h>
}

namespace emag::host::terminal {

namespace {

constexpr int Red(Rgb c) {
  return static_cast<int>((c >> 16) & 0xFF);
}
constexpr int Green(Rgb c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int Blue(Rgb c) {
  return static_cast<int>(c & 0xFF);
}

// A distance that follows the eye more closely than plain RGB: the "red mean" weighting, which
// counts green most and shifts weight between red and blue with the colours' redness.
int Distance(Rgb a, Rgb b) {
  const int mean_red = (Red(a) + Red(b)) / 2;
  const int dr = Red(a) - Red(b);
  const int dg = Green(a) - Green(b);
  const int db = Blue(a) - Blue(b);
  return (((512 + mean_red) * dr * dr) >> 8) + 4 * dg * dg + (((767 - mean_red) * db * db) >> 8);
}

// The VGA's 16 text colours in ANSI order: ANSI's yellow is the VGA's brown, its white the
// VGA's light grey.
constexpr std::array<Rgb, 16> kAnsiColours = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

// The levels of the xterm colour cube.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

Rgb CubeColour(int r, int g, int b) {
  return static_cast<Rgb>(kCubeLevels[r] << 16 | kCubeLevels[g] << 8 | kCubeLevels[b]);
}

Rgb GreyColour(int n) {
  const int level = 8 + 10 * n;
  return static_cast<Rgb>(level << 16 | level << 8 | level);
}

// The cube level nearest to a channel.
int NearestLevel(int channel) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - channel) < std::abs(kCubeLevels[best] - channel)) best = i;
  }
  return best;
}

}  // namespace

ColourDepth DepthFromClaims(const ColourClaims& claims) {
  if (claims.colorterm == "truecolor" || claims.colorterm == "24bit" || claims.terminfo_direct ||
      claims.terminfo_colours >= (1 << 24)) {
    return ColourDepth::kTrueColour;
  }
  if (claims.terminfo_colours >= 256) return ColourDepth::kPalette256;
  if (claims.terminfo_colours >= 16) return ColourDepth::kSixteen;
  return ColourDepth::kEight;
}

ColourClaims ReadColourClaims() {
  ColourClaims claims;
  if (const char* colorterm = std::getenv("COLORTERM")) claims.colorterm = colorterm;
  unibi_term* entry = unibi_from_env();
  if (entry == nullptr) return claims;
  claims.terminfo_colours = unibi_get_num(entry, unibi_max_colors);
  for (size_t i = 0; i < unibi_count_ext_bool(entry); ++i) {
    const char* name = unibi_get_ext_bool_name(entry, i);
    if (name && (std::strcmp(name, "RGB") == 0 || std::strcmp(name, "Tc") == 0) &&
        unibi_get_ext_bool(entry, i) > 0) {
      claims.terminfo_direct = true;
    }
  }
  for (size_t i = 0; i < unibi_count_ext_num(entry); ++i) {
    const char* name = unibi_get_ext_num_name(entry, i);
    if (name && std::strcmp(name, "RGB") == 0 && unibi_get_ext_num(entry, i) > 0) {
      claims.terminfo_direct = true;
    }
  }
  unibi_destroy(entry);
  return claims;
}

int Nearest256(Rgb colour) {
  // The nearest point of the cube is found channel by channel, the nearest grey by the mean;
  // the closer of the two wins.
  const int r = NearestLevel(Red(colour));
  const int g = NearestLevel(Green(colour));
  const int b = NearestLevel(Blue(colour));
  const int cube = 16 + 36 * r + 6 * g + b;
  const int mean = (Red(colour) + Green(colour) + Blue(colour)) / 3;
  int grey = (mean - 3) / 10;
  grey = grey < 0 ? 0 : grey > 23 ? 23 : grey;
  if (Distance(colour, GreyColour(grey)) < Distance(colour, CubeColour(r, g, b))) return 232 + grey;
  return cube;
}

int Nearest16(Rgb colour, bool bright) {
  int best = 0;
  const int count = bright ? 16 : 8;
  for (int i = 1; i < count; ++i) {
    if (Distance(colour, kAnsiColours[i]) < Distance(colour, kAnsiColours[best])) best = i;
  }
  return best;
}

}  // namespace emag::host::terminal
