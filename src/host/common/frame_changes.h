// Which display lines of a frame differ from the frame before, worked out from what the
// scan-out draws from (the cells, the colours, the font, the CRT controller's walk, the blink
// phases and the cursor) without drawing either frame.
//
// A host that shows frames keeps the inputs of the frame on screen and of the newest one, and
// redraws, scales and sends only the lines that changed; when none did it presents nothing. A
// change counts only where it shows: a DAC entry that no displayed cell uses, the blink phase
// on a screen where nothing visible blinks, a glyph's blank scan line in a colour that pulses
// change nothing.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "src/pc/memory.h"
#include "src/pc/scanout.h"
#include "src/pc/text_walk.h"
#include "src/pc/vga.h"

namespace emag::host {

using LineSet = std::bitset<pc::Frame::kHeight>;

struct FrameInputs {
  // false: the frame is one colour, `fill` (a graphics mode, the screen off, or the attribute
  // controller being programmed).
  bool text_picture = false;
  uint32_t fill = 0;
  uint32_t overscan = 0;  // right of the cells, when they are narrower than the frame
  std::array<uint32_t, 16> colours{};
  bool nine_dot = true;
  bool line_graphics = true;
  bool blink_enabled = true;
  bool blink_on_phase = true;
  int columns = 80;
  // The cursor as this frame draws it (shown includes the blink phase).
  bool cursor_shown = false;
  uint32_t cursor_address = 0;
  int cursor_first = 0;
  int cursor_last = 0;
  std::array<pc::TextLine, pc::Frame::kHeight> lines{};
  std::array<uint8_t, 256 * 32> font{};
  std::array<uint8_t, pc::kTextWindowBytes> text{};
};

// Takes the inputs of frame `frame_counter` into `out` (kept between frames, so that nothing is
// allocated).
void CaptureFrameInputs(const pc::VgaAdapter& vga,
                        const std::array<uint8_t, pc::kTextWindowBytes>& text,
                        uint64_t frame_counter, FrameInputs& out);

// The display lines whose pixels may differ between the frames `before` and `after`.
LineSet ChangedLines(const FrameInputs& before, const FrameInputs& after);

// The runs of consecutive lines in `lines`, top to bottom: lines [first, end).
struct LineBand {
  int first = 0;
  int end = 0;
};
std::vector<LineBand> Bands(const LineSet& lines);

}  // namespace emag::host
