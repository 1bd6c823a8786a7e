// The VGA adapter as the ports see it: the CRT controller, the attribute controller, the DAC,
// the sequencer and graphics controller (kept but not acted on), miscellaneous output, input
// status 1 and the CGA-style mode control register.
//
// Register writes go into the register file at once. The scan-out does not take all of them
// at once: the start address is latched at the start of the vertical retrace, the preset row
// scan and the pel panning at its end, as a VGA takes them for the frame that follows.
#pragma once

#include <array>
#include <cstdint>

#include "src/pc/vga_registers.h"

namespace emag::pc {

struct DacEntry {
  uint8_t red = 0;  // 6-bit values, 0 to 63
  uint8_t green = 0;
  uint8_t blue = 0;
};

// The register values a frame is drawn with, latched as the hardware latches them.
struct VgaLatches {
  uint16_t start_address = 0;
  uint8_t preset_row_scan = 0;
  uint8_t pel_panning = 8;
};

class VgaAdapter {
 public:
  // has_vga: the adapter is a VGA (the default). Without it the adapter behaves as one whose
  // BIOS has no EGA services: the mode control register at 3D8h then drives blinking.
  explicit VgaAdapter(bool has_vga = true) : has_vga_(has_vga) {}

  uint8_t In(uint16_t port, uint8_t input_status);  // input_status: bits from the clock
  void Out(uint16_t port, uint8_t value);

  // The register file after a BIOS mode set of mode 3 (the DAC is the BIOS's to load).
  void SetMode3Registers();

  // Called by the clock at the start and at the end of the vertical retrace.
  void LatchAtRetraceStart();
  void LatchAtRetraceEnd();

  bool has_vga() const { return has_vga_; }
  const std::array<uint8_t, crtc::kCount>& crtc_registers() const { return crtc_; }
  const std::array<uint8_t, attr::kCount>& attribute_registers() const { return attribute_; }
  const std::array<DacEntry, 256>& dac() const { return dac_; }
  std::array<DacEntry, 256>& dac() { return dac_; }
  uint8_t sequencer(uint8_t index) const { return sequencer_[index & 7]; }
  uint8_t attribute_index() const { return attribute_index_; }
  bool screen_enabled() const {
    return (attribute_index_ & attr::address::kPaletteAddressSource) != 0;
  }
  uint8_t mode_control() const { return mode_control_; }
  const VgaLatches& latched() const { return latched_; }
  // The register contents as last written, in the form the latches take them.
  VgaLatches current() const;
  uint16_t line_compare() const;  // 10 bits from CR18, CR07 bit 4, CR09 bit 6
  // Whether attribute bit 7 blinks: AR10 bit 3 on a VGA, the mode control register's bit 5
  // on an adapter without an EGA BIOS.
  bool blink_enabled() const;

  // Character generator block 0: 256 glyphs of 32 bytes, one byte a scan line, as plane 2
  // holds them. Only the first character height's worth of each glyph is shown.
  const std::array<uint8_t, 256 * 32>& font() const { return font_; }
  void LoadGlyphs(uint8_t first, uint16_t count, uint8_t bytes_per_glyph, const uint8_t* data);
  // Graphics controller register 6 bit 0: the adapter is in a graphics mode (not drawn here).
  bool graphics_mode() const {
    return (graphics_[gc::kMiscellaneous] & gc::miscellaneous::kGraphicsMode) != 0;
  }
  void SetGraphicsMode(bool graphics) {
    graphics_[gc::kMiscellaneous] = static_cast<uint8_t>(graphics ? 0x05 : 0x0E);
  }

  // Direct register access for the BIOS, which programs the adapter as its own code would.
  void SetCrtc(uint8_t index, uint8_t value) { crtc_[index % crtc::kCount] = value; }
  void SetAttribute(uint8_t index, uint8_t value) { attribute_[index % attr::kCount] = value; }

 private:
  // What a mode 3 set leaves in miscellaneous output, and in the mode control register (as a
  // CGA BIOS leaves it: blink on, video on).
  static constexpr uint8_t kMode3MiscOutput = 0x67;
  static constexpr uint8_t kMode3ModeControl = 0x29;

  bool has_vga_;
  std::array<uint8_t, crtc::kCount> crtc_{};
  std::array<uint8_t, attr::kCount> attribute_{};
  std::array<uint8_t, 8> sequencer_{};
  std::array<uint8_t, 9> graphics_{};
  std::array<DacEntry, 256> dac_{};
  std::array<uint8_t, 256 * 32> font_{};
  uint8_t misc_output_ = kMode3MiscOutput;
  uint8_t crtc_index_ = 0;
  uint8_t sequencer_index_ = 0;
  uint8_t graphics_index_ = 0;
  uint8_t attribute_index_ = attr::address::kPaletteAddressSource;
  bool attribute_flip_flop_data_ = false;  // false: the next write to 3C0h is an index
  uint8_t dac_read_index_ = 0;
  uint8_t dac_write_index_ = 0;
  uint8_t dac_read_component_ = 0;
  uint8_t dac_write_component_ = 0;
  std::array<uint8_t, 3> dac_write_latch_{};
  bool dac_last_was_read_ = false;
  uint8_t mode_control_ = kMode3ModeControl;
  VgaLatches latched_{};
};

}  // namespace emag::pc
