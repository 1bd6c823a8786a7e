// The emulated clock's units: one dot of the 28.322 MHz dot clock of VGA text mode 3.
//
// A line is 900 dots (100 character clocks of 9 dots, 31.777 us), a frame 449 lines (14.268 ms,
// 70.0866 Hz). Counting in dots keeps every frame exactly the same length, so the pacing of the
// program comes out the same on every run.
#pragma once

#include <cstdint>

namespace emag::pc {

inline constexpr uint64_t kDotClockHz = 28'322'000;
inline constexpr uint64_t kDotsPerLine = 900;
inline constexpr uint64_t kLinesPerFrame = 449;
inline constexpr uint64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;
inline constexpr double kFramesPerSecond =
    static_cast<double>(kDotClockHz) / static_cast<double>(kDotsPerFrame);  // 70.0866

inline constexpr uint64_t kDisplayedLines = 400;    // lines 0-399 show the picture
inline constexpr uint64_t kRetraceStartLine = 412;  // input status 1 bit 3 is set in 412 and 413
inline constexpr uint64_t kRetraceEndLine = 414;

constexpr uint64_t MicrosecondsToDots(uint64_t us) {
  return (us * kDotClockHz + 500'000) / 1'000'000;
}

// What a platform call costs. Every one is far shorter than the 63.6 us retrace, so a loop that
// makes a few calls after a retrace has begun still finds that retrace in progress.
inline constexpr uint64_t kPortAccessDots = MicrosecondsToDots(1);
inline constexpr uint64_t kBiosCallDots = MicrosecondsToDots(4);
inline constexpr uint64_t kDosCallDots = MicrosecondsToDots(8);
// A BIOS DAC block call of 256 entries, about what a mid-1990s ISA VGA took; fewer entries cost
// proportionally less.
inline constexpr uint64_t kDacBlock256Dots = MicrosecondsToDots(4000);
// The resolution of the BIOS wait of int 15h AH=86h (the RTC's 1024 Hz periodic interrupt).
inline constexpr uint64_t kBiosWaitTickUs = 976;

}  // namespace emag::pc
