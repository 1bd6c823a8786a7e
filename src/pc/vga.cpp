/*
 * Keeps the adapter's registers as byte arrays that port writes change at once and port reads give
 * back. An index port selects what its data port reaches, so the index has to be written first;
 * the attribute controller takes both through one port and a flip-flop, and the DAC steps through
 * colour components by itself. The start address, preset row scan and pel panning reach the
 * display through a second, latched copy, refreshed at the two ends of the vertical retrace. A
 * mode set fills registers and latches together.
 */
#include "src/pc/vga.h"

#include <algorithm>

namespace emag::pc {

namespace {
// The register set a BIOS mode set of mode 3 programs.
constexpr std::array<uint8_t, crtc::kCount> kMode3Crtc = {
    0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
// AR10 is 0Ch, line graphics and blinking on, and AR13 is 8, which in 9-dot cells means no shift.
constexpr std::array<uint8_t, attr::kCount> kMode3Attribute = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00};
// SR01 is 0, so cells are 9 dots wide.
constexpr std::array<uint8_t, 5> kMode3Sequencer = {0x03, 0x00, 0x03, 0x00, 0x02};
// Register 6 is 0Eh: bit 0 is clear, which means text mode.
constexpr std::array<uint8_t, 9> kMode3Graphics = {0x00, 0x00, 0x00, 0x00, 0x00,
                                                   0x10, 0x0E, 0x00, 0xFF};
}  // namespace

// Leaves the DAC, the font, the sequencer, graphics and CRTC indices and the last three sequencer
// slots as they were.
void VgaAdapter::SetMode3Registers() {
  crtc_ = kMode3Crtc;
  attribute_ = kMode3Attribute;
  std::copy(kMode3Sequencer.begin(), kMode3Sequencer.end(), sequencer_.begin());
  graphics_ = kMode3Graphics;
  misc_output_ = kMode3MiscOutput;
  // Index 0 with the palette address source bit set, so the screen counts as enabled straight
  // after the mode set.
  attribute_index_ = attr::address::kPaletteAddressSource;
  attribute_flip_flop_data_ = false;
  mode_control_ = kMode3ModeControl;
  // The mode set restarts the display, so the new values are in force for the next frame.
  latched_ = current();
}

VgaLatches VgaAdapter::current() const {
  VgaLatches values;
  // The address counts cells, not bytes: 07h and D0h give 7D0h, cell 2000, which is 25 rows of 80
  // further on.
  values.start_address =
      static_cast<uint16_t>((crtc_[crtc::kStartAddressHigh] << 8) | crtc_[crtc::kStartAddressLow]);
  values.preset_row_scan =
      static_cast<uint8_t>(crtc_[crtc::kPresetRowScan] & crtc::preset_row_scan::kRowScanMask);
  values.pel_panning =
      static_cast<uint8_t>(attribute_[attr::kHorizontalPelPanning] & attr::pel_panning::kMask);
  return values;
}

// A start address written after this point waits for the next retrace, while panning written
// before the retrace ends still counts for the coming frame. To change both on the same frame, the
// start address must be written before the retrace starts.
void VgaAdapter::LatchAtRetraceStart() {
  latched_.start_address = current().start_address;
}

void VgaAdapter::LatchAtRetraceEnd() {
  const VgaLatches now = current();
  latched_.preset_row_scan = now.preset_row_scan;
  latched_.pel_panning = now.pel_panning;
}

// After a mode 3 set the three parts are FFh, 100h and 200h, together 3FFh (1023), which is past
// the last line of a frame, so no split shows.
uint16_t VgaAdapter::line_compare() const {
  uint16_t value = crtc_[crtc::kLineCompare];
  if (crtc_[crtc::kOverflow] & crtc::overflow::kLineCompare8) value |= 0x100;
  if (crtc_[crtc::kMaximumScanLine] & crtc::maximum_scan_line::kLineCompare9) value |= 0x200;
  return value;
}

bool VgaAdapter::blink_enabled() const {
  if (has_vga_) return (attribute_[attr::kModeControl] & attr::mode_control::kBlinkEnable) != 0;
  return (mode_control_ & cga_mode_control::kBlinkEnable) != 0;
}

void VgaAdapter::LoadGlyphs(uint8_t first, uint16_t count, uint8_t bytes_per_glyph,
                            const uint8_t* data) {
  // A slot holds 32 scan lines: longer glyphs are cut off, though the source still advances by
  // their full size.
  const size_t height = std::min<size_t>(bytes_per_glyph, 32);
  for (uint16_t i = 0; i < count; ++i) {
    // The glyph number wraps at 256: 32 glyphs from F0h on fill F0h-FFh, then 00h-0Fh.
    const size_t glyph = static_cast<uint8_t>(first + i);
    uint8_t* slot = &font_[glyph * 32];
    // Clearing first keeps scan lines of an earlier, taller font from showing below a shorter
    // glyph.
    std::fill_n(slot, 32, 0);
    std::copy_n(data + static_cast<size_t>(i) * bytes_per_glyph, height, slot);
  }
}

// Reads of the DAC data port and of input status 1 change state, so they cannot be repeated or
// dropped freely.
uint8_t VgaAdapter::In(uint16_t port, uint8_t input_status) {
  switch (port) {
    case port::kAttributeAddress:
      return attribute_index_;
    case port::kAttributeDataRead:
      // The mask allows 0-31 but there are 21 registers, so the remainder keeps the read in
      // bounds: index 31 reads register 10.
      return attribute_[(attribute_index_ & attr::address::kIndexMask) % attr::kCount];
    case port::kMiscOutputRead:
      return misc_output_;
    case port::kSequencerIndex:
      return sequencer_index_;
    case port::kSequencerData:
      return sequencer_[sequencer_index_ & 7];
    case port::kDacReadIndex:
      return dac_last_was_read_ ? 0x03 : 0x00;
    case port::kDacWriteIndex:
      return dac_write_index_;
    case port::kDacData: {
      const DacEntry& entry = dac_[dac_read_index_];
      const uint8_t component = dac_read_component_ == 0   ? entry.red
                                : dac_read_component_ == 1 ? entry.green
                                                           : entry.blue;
      // After blue the index moves to the next entry, and being 8 bits wide it wraps from 255 to
      // 0, so a program can read the whole DAC after setting the index once.
      if (++dac_read_component_ == 3) {
        dac_read_component_ = 0;
        ++dac_read_index_;
      }
      return component;
    }
    case port::kGraphicsIndex:
      return graphics_index_;
    case port::kGraphicsData:
      return graphics_index_ < graphics_.size() ? graphics_[graphics_index_] : 0xFF;
    case port::kCrtcIndex:
      return crtc_index_;
    case port::kCrtcData:
      return crtc_index_ < crtc::kCount ? crtc_[crtc_index_] : 0xFF;
    case port::kInputStatus1:
      // Reading input status 1 puts the attribute controller's flip-flop back to "index".
      attribute_flip_flop_data_ = false;
      return input_status;
    default:
      return 0xFF;
  }
}

void VgaAdapter::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case port::kAttributeAddress:
      if (!attribute_flip_flop_data_) {
        attribute_index_ = static_cast<uint8_t>(
            value & (attr::address::kIndexMask | attr::address::kPaletteAddressSource));
      } else {
        const uint8_t index = attribute_index_ & attr::address::kIndexMask;
        // Indices 21-31 store nothing, but the flip-flop still turns over below.
        if (index < attr::kCount) attribute_[index] = value;
      }
      attribute_flip_flop_data_ = !attribute_flip_flop_data_;
      break;
    case port::kMiscOutputWrite:
      misc_output_ = value;
      break;
    case port::kSequencerIndex:
      sequencer_index_ = value;
      break;
    case port::kSequencerData:
      sequencer_[sequencer_index_ & 7] = value;
      break;
    case port::kDacReadIndex:
      // Reading and writing have their own index and component counter, so starting one leaves the
      // other's position alone.
      dac_read_index_ = value;
      dac_read_component_ = 0;
      dac_last_was_read_ = true;
      break;
    case port::kDacWriteIndex:
      dac_write_index_ = value;
      dac_write_component_ = 0;
      dac_last_was_read_ = false;
      break;
    case port::kDacData:
      // The DAC takes red, green and blue in turn and stores the entry on the third write.
      dac_write_latch_[dac_write_component_] = static_cast<uint8_t>(value & kDacValueMask);
      if (++dac_write_component_ == 3) {
        dac_write_component_ = 0;
        // An entry changes as a whole; if a new write index arrives after one or two components,
        // those are discarded.
        dac_[dac_write_index_] = {dac_write_latch_[0], dac_write_latch_[1], dac_write_latch_[2]};
        ++dac_write_index_;
      }
      break;
    case port::kGraphicsIndex:
      graphics_index_ = value;
      break;
    case port::kGraphicsData:
      if (graphics_index_ < graphics_.size()) graphics_[graphics_index_] = value;
      break;
    case port::kCrtcIndex:
      crtc_index_ = value;
      break;
    case port::kCrtcData:
      if (crtc_index_ >= crtc::kCount) break;
      // The mode 3 set leaves CR11 at 8Eh, with protection on. Writing 00h to CR07 (1Fh) then
      // gives 0Fh: only bit 4 follows the value. SetCrtc does not go through this check.
      if (crtc_index_ <= crtc::kOverflow &&
          (crtc_[crtc::kVerticalRetraceEnd] & crtc::vertical_retrace_end::kProtect)) {
        // With the protect bit set, CR00-CR07 ignore writes, except line compare bit 8.
        if (crtc_index_ == crtc::kOverflow) {
          crtc_[crtc::kOverflow] =
              static_cast<uint8_t>((crtc_[crtc::kOverflow] & ~crtc::overflow::kLineCompare8) |
                                   (value & crtc::overflow::kLineCompare8));
        }
        break;
      }
      crtc_[crtc_index_] = value;
      break;
    case port::kModeControl:
      // A VGA does not decode the CGA mode control register; an older adapter does.
      if (!has_vga_) mode_control_ = value;
      break;
    default:
      break;
  }
}

}  // namespace emag::pc
