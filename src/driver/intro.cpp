#include "src/driver/intro.h"

#include <algorithm>

#include "src/pc/run_time.h"
#include "src/screen/block_copy.h"
#include "src/screen/text_layout.h"

namespace emag::driver {
namespace {

constexpr const char* kMiscFile = "misc.dat";
constexpr uint8_t kIntroRecord = 1;
constexpr uint8_t kExitRecord = 2;
// The first stage of a long intro fills the whole of screen memory; it is also where the two
// ways part.
constexpr int32_t kFirstStageBytes = screen::kScreenMemoryBytes;
constexpr uint16_t kFirstStageLastStep = 700;
// The second stage starts at payload row 176, the top row of the first stage's last view.
constexpr int32_t kSecondStageFrom = 28000;
constexpr uint16_t kScanLinesPerStep = 4;

// Views at scan lines 4 * first_step, ... 4 * last_step, one a frame.
void Roll(vga::ScrollModule& scroll, uint16_t first_step, uint16_t last_step) {
  for (uint32_t s = first_step; s <= last_step; ++s) {
    scroll.SetViewOrigin(0, static_cast<uint16_t>(kScanLinesPerStep * s));
  }
}

}  // namespace

void PlayIntro(const IntroServices& services) {
  pc::Memory& memory = services.platform.memory();
  memory.FillText(0, 0, screen::kScreenMemoryBytes);
  pc::HeapBlock block;
  const int32_t length = services.reader.LoadDatRecord(kMiscFile, kIntroRecord, block)
                             ? services.reader.LoadedDatLength
                             : 0;
  if (length < kFirstStageBytes) {
    screen::CopyBlockToText(memory, block, 0, static_cast<uint16_t>(length), 0);
    services.palette.FadeIn(0);
    Roll(services.scroll, 0, static_cast<uint16_t>(length / 16 / 4));
  } else {
    screen::CopyBlockToText(memory, block, 0, kFirstStageBytes, 0);
    services.palette.FadeIn(0);
    Roll(services.scroll, 0, kFirstStageLastStep);
    // Payload row 176 becomes row 1 of screen memory, which the view now returns to: the
    // picture goes on without a jump. The display takes a new start address only at the next
    // retrace, so the frame after the copy still shows rows 176 to 200: the part of the copy
    // that lands there waits until the view has left them. What lies past the 32 KB window is
    // not shown.
    const auto second_copy = static_cast<uint16_t>(length - kSecondStageFrom);
    const uint16_t below_view = std::min<uint16_t>(second_copy, kSecondStageFrom);
    screen::CopyBlockToText(memory, block, kSecondStageFrom, below_view, 0);
    const auto last_step = static_cast<uint16_t>((length - 20000) / 16 / 4 - 8);
    Roll(services.scroll, 0, 0);
    screen::CopyBlockToText(memory, block, size_t{kSecondStageFrom} + below_view,
                            second_copy - below_view, kSecondStageFrom);
    Roll(services.scroll, 1, last_step);
  }
  block.Release();
  // Keys pressed during the roll wait in the buffer; the first ends the intro and goes no further.
  services.keyboard.ReadKey();
  services.palette.FadeOut(0);
  services.scroll.SetViewOrigin(0, 0);
}

void ShowExitScreen(const IntroServices& services) {
  pc::HeapBlock block;
  if (services.reader.LoadDatRecord(kMiscFile, kExitRecord, block)) {
    // Cells the payload does not reach keep what the mode set left there.
    screen::CopyBlockToText(services.platform.memory(), block, 0, services.reader.LoadedDatLength,
                            0);
  }
  block.Release();
  services.palette.FadeIn(0);
}

}  // namespace emag::driver
