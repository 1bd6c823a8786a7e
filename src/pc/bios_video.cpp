// The video BIOS (int 10h): mode set, cursor, user fonts, DAC blocks, blink control and the
// EGA information service, programming the adapter through its registers as a VGA BIOS does.
#include <algorithm>

#include "src/pc/machine.h"
#include "src/pc/vga_font.h"

namespace emag::pc {

namespace {
constexpr uint16_t kCharHeightLines = 16;

// DAC entry i of the 64 that a mode 3 set loads: bits 2/5 red, 1/4 green, 0/3 blue, the low
// bit of each pair worth 2Ah and the high one 15h.
DacEntry DefaultDacEntry(unsigned i) {
  auto level = [i](unsigned strong_bit, unsigned weak_bit) {
    return static_cast<uint8_t>(((i >> strong_bit) & 1) * 0x2A + ((i >> weak_bit) & 1) * 0x15);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}
}  // namespace

void Machine::SetMode(uint8_t mode) {
  const bool keep_memory = (mode & 0x80) != 0;
  mode &= 0x7F;
  if (mode != 0x03) {
    memory_.Write8(kBiosDataSegment, bda::kVideoMode, mode);
    vga_.SetGraphicsMode(mode > 0x07);
    return;
  }
  vga_.SetMode3Registers();
  vga_.SetGraphicsMode(false);
  for (unsigned i = 0; i < 64; ++i) vga_.dac()[i] = DefaultDacEntry(i);
  vga_.LoadGlyphs(0, 256, 16, kVgaFont8x16.data());
  if (!keep_memory) {
    for (size_t offset = 0; offset < kTextWindowBytes; offset += 2) {
      memory_.text()[offset] = 0x20;
      memory_.text()[offset + 1] = 0x07;
    }
  }
  auto byte = [this](uint16_t offset, uint8_t value) {
    memory_.Write8(kBiosDataSegment, offset, value);
  };
  auto word = [this](uint16_t offset, uint16_t value) {
    memory_.Write16(kBiosDataSegment, offset, value);
  };
  byte(bda::kVideoMode, 0x03);
  word(bda::kColumns, 80);
  word(bda::kPageSize, 0x1000);
  word(bda::kPageStart, 0);
  for (int page = 0; page < 8; ++page) {
    word(static_cast<uint16_t>(bda::kCursorPositions + page * 2), 0);
  }
  word(bda::kCursorShape, 0x0607);
  byte(bda::kActivePage, 0);
  word(bda::kCrtcPort, 0x3D4);
  byte(bda::kModeControl, 0x29);
  byte(bda::kPalette, 0x30);
  byte(bda::kRows, 24);
  word(bda::kCharHeight, kCharHeightLines);
  byte(bda::kVideoControl, 0x60);
  byte(bda::kSwitches, 0x09);
  byte(bda::kVgaFlags, 0x51);
}

void Machine::SetCursorShape(uint16_t shape) {
  memory_.Write16(kBiosDataSegment, bda::kCursorShape, shape);
  uint8_t start = static_cast<uint8_t>(shape >> 8);
  uint8_t end = static_cast<uint8_t>(shape);
  const bool emulate = (memory_.Read8(kBiosDataSegment, bda::kVideoControl) & 0x01) == 0;
  const auto height = static_cast<uint8_t>(memory_.Read16(kBiosDataSegment, bda::kCharHeight));
  if ((start & 0x60) != 0x20 && emulate && height > 8 && (start & crtc::cursor_start::kMask) <= 7 &&
      end <= 7 && end >= start) {
    // Cursor emulation: a shape given for the 8-line cells of a CGA is moved to the same
    // place in the taller cells, so 0607h (the last two lines of eight) becomes 0Dh-0Eh.
    const uint8_t last = static_cast<uint8_t>(height - 1);
    if (start + 2 >= end) {
      start = static_cast<uint8_t>(start - end + last);
      end = last;
      if (height > 12) {
        --start;
        --end;
      }
    } else if (start <= 2) {
      end = last;
    } else {
      start = static_cast<uint8_t>(height / 2);
      end = last;
    }
  }
  vga_.SetCrtc(crtc::kCursorStart,
               static_cast<uint8_t>(
                   start & (crtc::cursor_start::kMask | crtc::cursor_start::kCursorDisable)));
  vga_.SetCrtc(crtc::kCursorEnd, static_cast<uint8_t>(end & crtc::cursor_end::kMask));
}

void Machine::SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  page &= 7;
  memory_.Write16(kBiosDataSegment, static_cast<uint16_t>(bda::kCursorPositions + page * 2),
                  static_cast<uint16_t>((row << 8) | column));
  if (page != memory_.Read8(kBiosDataSegment, bda::kActivePage)) return;
  const uint16_t columns = memory_.Read16(kBiosDataSegment, bda::kColumns);
  const uint16_t cell = static_cast<uint16_t>(
      memory_.Read16(kBiosDataSegment, bda::kPageStart) / 2 + row * columns + column);
  vga_.SetCrtc(crtc::kCursorLocationHigh, static_cast<uint8_t>(cell >> 8));
  vga_.SetCrtc(crtc::kCursorLocationLow, static_cast<uint8_t>(cell));
}

void Machine::Int10(Regs& r) {
  switch (r.ah()) {
    case 0x00:  // set video mode
      SetMode(r.al());
      break;
    case 0x01:  // set cursor shape
      SetCursorShape(r.cx);
      break;
    case 0x02:  // set cursor position
      SetCursorPosition(r.bh(), r.dh(), r.dl());
      break;
    case 0x03:  // read cursor position and shape
      r.dx = memory_.Read16(kBiosDataSegment,
                            static_cast<uint16_t>(bda::kCursorPositions + (r.bh() & 7) * 2));
      r.cx = memory_.Read16(kBiosDataSegment, bda::kCursorShape);
      break;
    case 0x0F:  // current video state
      r.set_al(memory_.Read8(kBiosDataSegment, bda::kVideoMode));
      r.set_ah(static_cast<uint8_t>(memory_.Read16(kBiosDataSegment, bda::kColumns)));
      r.set_bh(memory_.Read8(kBiosDataSegment, bda::kActivePage));
      break;
    case 0x10:
      PaletteService(r);
      break;
    case 0x11:
      if (r.al() == 0x10 || r.al() == 0x00) {  // load user font (0x10: and recompute)
        LoadUserFont(static_cast<uint8_t>(r.dx), r.cx, r.bh(), r.bl(),
                     static_cast<const uint8_t*>(r.source), r.al() == 0x10);
      } else if (r.al() == 0x04 || r.al() == 0x14) {  // load the ROM 8x16 font
        vga_.LoadGlyphs(0, 256, 16, kVgaFont8x16.data());
      }
      break;
    case 0x12:
      if (r.bl() == 0x10 && config_.ega_bios) {  // EGA information
        r.set_bh(0x00);                          // colour
        r.set_bl(0x03);                          // 256 KB
        r.set_ch(0x00);
        r.set_cl(0x09);
      }
      break;
    case 0x1A:
      if (r.al() == 0x00 && config_.ega_bios) {  // display combination: VGA with colour
        r.set_al(0x1A);
        r.bx = 0x0008;
      }
      break;
    default:
      break;
  }
}

void Machine::LoadUserFont(uint8_t first, uint16_t count, uint8_t bytes_per_glyph, uint8_t block,
                           const uint8_t* glyphs, bool recompute) {
  if (block == 0 && glyphs != nullptr && bytes_per_glyph > 0) {
    vga_.LoadGlyphs(first, count, bytes_per_glyph, glyphs);
  }
  if (recompute && bytes_per_glyph > 0 && bytes_per_glyph <= 32) {
    const uint8_t scan = vga_.crtc_registers()[crtc::kMaximumScanLine];
    vga_.SetCrtc(crtc::kMaximumScanLine,
                 static_cast<uint8_t>((scan & ~crtc::maximum_scan_line::kMask) |
                                      ((bytes_per_glyph - 1) & crtc::maximum_scan_line::kMask)));
    memory_.Write8(kBiosDataSegment, bda::kRows, static_cast<uint8_t>(400 / bytes_per_glyph - 1));
    memory_.Write16(kBiosDataSegment, bda::kCharHeight, bytes_per_glyph);
  }
}

// A VGA BIOS sets only the attribute controller's blink bit. The byte at 0040:0065 is the copy
// of the CGA and MDA mode control register (3D8h, 3B8h), which a VGA does not decode; the
// service leaves both as they are.
void Machine::SetBlinkAttribute(bool blink) {
  uint8_t mode = vga_.attribute_registers()[attr::kModeControl];
  constexpr uint8_t kBlink = attr::mode_control::kBlinkEnable;
  mode = static_cast<uint8_t>(blink ? (mode | kBlink) : (mode & ~kBlink));
  vga_.SetAttribute(attr::kModeControl, mode);
}

void Machine::SetDacBlock(uint16_t first, uint16_t count, const uint8_t* colours) {
  if (colours == nullptr) return;
  auto& dac = vga_.dac();
  for (unsigned i = 0; i < count; ++i) {
    dac[(first + i) & 0xFF] = {static_cast<uint8_t>(colours[i * 3] & kDacValueMask),
                               static_cast<uint8_t>(colours[i * 3 + 1] & kDacValueMask),
                               static_cast<uint8_t>(colours[i * 3 + 2] & kDacValueMask)};
  }
  Cost(kDacBlock256Dots * count / 256);
  ++dac_block_writes_;
}

void Machine::ReadDacBlock(uint16_t first, uint16_t count, uint8_t* colours) {
  if (colours == nullptr) return;
  const auto& dac = vga_.dac();
  for (unsigned i = 0; i < count; ++i) {
    const DacEntry& entry = dac[(first + i) & 0xFF];
    colours[i * 3] = entry.red;
    colours[i * 3 + 1] = entry.green;
    colours[i * 3 + 2] = entry.blue;
  }
  Cost(kDacBlock256Dots * count / 256);
}

void Machine::PaletteService(Regs& r) {
  auto& dac = vga_.dac();
  switch (r.al()) {
    case 0x03:  // blink or background intensity (an EGA/VGA BIOS service)
      if (config_.ega_bios) SetBlinkAttribute(r.bl() != 0);
      break;
    case 0x10:  // set one DAC register
      dac[r.bl()] = {static_cast<uint8_t>(r.dh() & kDacValueMask),
                     static_cast<uint8_t>(r.ch() & kDacValueMask),
                     static_cast<uint8_t>(r.cl() & kDacValueMask)};
      break;
    case 0x12:  // set a block of DAC registers
      SetDacBlock(r.bx, r.cx, static_cast<const uint8_t*>(r.source));
      break;
    case 0x15:  // read one DAC register
      r.set_dh(dac[r.bl()].red);
      r.set_ch(dac[r.bl()].green);
      r.set_cl(dac[r.bl()].blue);
      break;
    case 0x17:  // read a block of DAC registers
      ReadDacBlock(r.bx, r.cx, static_cast<uint8_t*>(r.target));
      break;
    default:
      break;
  }
}

}  // namespace emag::pc
