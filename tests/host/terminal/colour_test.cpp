#include "src/host/terminal/colour.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace emag::host::terminal {
namespace {

TEST(TerminalColour, DepthFromWhatTheTerminalClaims) {
  const struct {
    ColourClaims claims;
    ColourDepth depth;
  } cases[] = {
      {{"truecolor", 256, false}, ColourDepth::kTrueColour},
      {{"24bit", 8, false}, ColourDepth::kTrueColour},
      {{"", 256, true}, ColourDepth::kTrueColour},       // terminfo's RGB or Tc
      {{"", 1 << 24, false}, ColourDepth::kTrueColour},  // a "-direct" entry
      {{"", 256, false}, ColourDepth::kPalette256},
      {{"yes", 256, false}, ColourDepth::kPalette256},  // COLORTERM says nothing of depth
      {{"", 88, false}, ColourDepth::kSixteen},
      {{"", 16, false}, ColourDepth::kSixteen},
      {{"", 8, false}, ColourDepth::kEight},
      {{"", -1, false}, ColourDepth::kEight},  // no terminfo entry
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DepthFromClaims(c.claims), c.depth)
        << c.claims.colorterm << " " << c.claims.terminfo_colours;
  }
}

// TERM and COLORTERM for the length of a test, put back afterwards.
class ScopedTerminalEnvironment {
 public:
  ScopedTerminalEnvironment(const char* term, const char* colorterm) {
    for (const char* name : {"TERM", "COLORTERM"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    Set("TERM", term);
    Set("COLORTERM", colorterm);
  }
  ~ScopedTerminalEnvironment() {
    for (const auto& [name, value] : saved_) Set(name.c_str(), value ? value->c_str() : nullptr);
  }

 private:
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(TerminalColour, TheClaimsAreReadFromTheEnvironmentAndTerminfo) {
  const struct {
    const char* term;
    const char* colorterm;
    ColourDepth depth;
  } cases[] = {
      {"tmux-256color", nullptr, ColourDepth::kPalette256},
      {"tmux-256color", "truecolor", ColourDepth::kTrueColour},
      {"xterm", nullptr, ColourDepth::kEight},
      {"no-such-terminal", nullptr, ColourDepth::kEight},
      {"no-such-terminal", "24bit", ColourDepth::kTrueColour},
  };
  for (const auto& c : cases) {
    ScopedTerminalEnvironment environment(c.term, c.colorterm);
    EXPECT_EQ(DepthFromClaims(ReadColourClaims()), c.depth) << c.term;
  }
}

TEST(TerminalColour, TheVgaColoursAreTheirOwnAnsiNumbers) {
  // The VGA's order is blue before red; ANSI's red before blue.
  const int kVgaToAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  const Rgb kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int vga = 0; vga < 16; ++vga) {
    EXPECT_EQ(Nearest16(kVga[vga]), kVgaToAnsi[vga]) << "VGA colour " << vga;
  }
}

TEST(TerminalColour, NearestOfSixteenAndOfEight) {
  const struct {
    Rgb colour;
    bool bright;
    int ansi;
  } cases[] = {
      {0x101010, true, 0},  // almost black
      {0x9A9A9A, true, 7},  // a grey of a fade, nearer light grey than dark grey
      {0x606060, true, 8},  {0xF0F040, true, 11},  // yellow
      {0x7F6000, true, 3},                         // dim brown
      {0xFFFFFF, false, 7},                        // without the bright half: white is light grey
      {0x5555FF, false, 4},                        // light blue is blue
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Nearest16(c.colour, c.bright), c.ansi) << std::hex << c.colour;
  }
}

TEST(TerminalColour, NearestOfThePalette256) {
  const struct {
    Rgb colour;
    int index;
  } cases[] = {
      {0x000000, 16},   // the cube's black, not the terminal's own colour 0
      {0xFFFFFF, 231},  // the cube's white
      {0xFF0000, 196},
      {0x5FAFD7, 16 + 36 * 1 + 6 * 3 + 4},  // a cube point itself
      {0xAA5500, 16 + 36 * 3 + 6 * 1 + 0},  // the VGA's brown: AF-5F-00
      {0x808080, 244},                      // a mid grey is on the grey ramp (8 + 10 * 12 = 128)
      {0x0A0A0A, 232},                      // the darkest grey
      {0x3A3A3A, 237},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Nearest256(c.colour), c.index) << std::hex << c.colour;
  }
}

TEST(TerminalColour, Nearest256StaysCloseOverAFade) {
  // Every 6-bit grey of a fade lands on a palette colour within a few steps of it.
  for (int level = 0; level < 64; ++level) {
    const int v = (level * 255 + 31) / 63;
    const Rgb grey = static_cast<Rgb>(v * 0x010101);
    const int index = Nearest256(grey);
    int shown = 0;
    if (index >= 232) {
      shown = 8 + 10 * (index - 232);
    } else {
      const int levels[6] = {0, 95, 135, 175, 215, 255};
      shown = levels[(index - 16) % 6];
      EXPECT_EQ((index - 16) / 36, (index - 16) % 6) << "a grey stays grey";
    }
    EXPECT_LE(std::abs(shown - v), 8) << "level " << level;
  }
}

}  // namespace
}  // namespace emag::host::terminal
