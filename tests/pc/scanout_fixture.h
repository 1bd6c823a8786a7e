// A VGA adapter in text mode 3 as the BIOS leaves it, a text window to draw into, and a plain
// per-pixel model of what a display line of text should show, for the scan-out's tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "src/pc/scanout.h"
#include "src/pc/vga.h"
#include "src/pc/vga_font.h"

namespace emag::pc {

// The 16 text colours of mode 3, widened to 8 bits.
inline constexpr std::array<uint32_t, 16> kMode3Colours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

class ScanOutTest : public ::testing::Test {
 protected:
  ScanOutTest() { Reset(); }

  void Reset() {
    vga = VgaAdapter();
    vga.SetMode3Registers();
    // The 64 entries of mode 3: bits 2/5 red, 1/4 green, 0/3 blue.
    for (unsigned i = 0; i < 64; ++i) {
      auto level = [i](unsigned strong, unsigned weak) {
        return static_cast<uint8_t>(((i >> strong) & 1) * 0x2A + ((i >> weak) & 1) * 0x15);
      };
      vga.dac()[i] = {level(2, 5), level(1, 4), level(0, 3)};
    }
    vga.LoadGlyphs(0, 256, 16, kVgaFont8x16.data());
    Fill(' ', 0x07);
  }

  void Fill(uint8_t character, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); i += 2) {
      text[i] = character;
      text[i + 1] = attribute;
    }
  }
  // Writes `s` from cell `cell` on (a cell address, as the CRT controller counts).
  void Put(uint32_t cell, std::string_view s, uint8_t attribute) {
    for (char c : s) {
      text[(2 * cell) % kTextWindowBytes] = static_cast<uint8_t>(c);
      text[(2 * cell + 1) % kTextWindowBytes] = attribute;
      ++cell;
    }
  }
  void PutAt(int row, int column, std::string_view s, uint8_t attribute) {
    Put(static_cast<uint32_t>(row * 80 + column), s, attribute);
  }
  void SetGlyph(uint8_t character, uint8_t every_line) {
    std::array<uint8_t, 16> lines;
    lines.fill(every_line);
    vga.LoadGlyphs(character, 1, 16, lines.data());
  }
  void SetStartAddress(uint16_t cells) {
    vga.SetCrtc(crtc::kStartAddressHigh, static_cast<uint8_t>(cells >> 8));
    vga.SetCrtc(crtc::kStartAddressLow, static_cast<uint8_t>(cells));
  }
  void SetLineCompare(uint16_t line) {
    vga.SetCrtc(crtc::kLineCompare, static_cast<uint8_t>(line));
    const auto& r = vga.crtc_registers();
    vga.SetCrtc(crtc::kOverflow,
                static_cast<uint8_t>((r[crtc::kOverflow] & ~0x10) | ((line >> 4) & 0x10)));
    vga.SetCrtc(crtc::kMaximumScanLine,
                static_cast<uint8_t>((r[crtc::kMaximumScanLine] & ~0x40) | ((line >> 3) & 0x40)));
  }
  // As a retrace does: start address, then preset row scan and pel panning.
  void Latch() {
    vga.LatchAtRetraceStart();
    vga.LatchAtRetraceEnd();
  }
  void Render(uint64_t frame_counter = 0) { RenderFrame(vga, text, frame_counter, frame); }
  uint32_t Pixel(int x, int y) const { return frame.pixels[static_cast<size_t>(y) * 720 + x]; }

  // What display line `y` shows when it draws scan line `scan` of the cells from `cell` on,
  // shifted left by `shift` pixels, in 9-dot cells with the mode 3 colours and the blink bit
  // as blinking (but never in its off phase).
  void ExpectLineShows(int y, uint32_t cell, int scan, int shift = 0) const {
    for (int x = 0; x < Frame::kWidth; ++x) {
      const int dot = (x + shift) % 9;
      const uint32_t address = (cell + static_cast<uint32_t>((x + shift) / 9)) % 16384;
      const uint8_t character = text[2 * address];
      const uint8_t attribute = text[2 * address + 1];
      const uint8_t bits = vga.font()[character * 32 + scan];
      const bool on = dot < 8 ? (bits & (0x80 >> dot)) != 0
                              : character >= 0xC0 && character <= 0xDF && (bits & 1);
      const uint32_t expected =
          on ? kMode3Colours[attribute & 15] : kMode3Colours[(attribute >> 4) & 7];
      if (Pixel(x, y) != expected) {
        ADD_FAILURE() << "line " << y << " differs at x=" << x << " from cell " << cell
                      << " scan line " << scan << " shifted by " << shift;
        return;
      }
    }
  }

  VgaAdapter vga;
  std::array<uint8_t, kTextWindowBytes> text{};
  Frame frame;
};

}  // namespace emag::pc
