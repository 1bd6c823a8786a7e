// A 720x400 frame (0x00RRGGBB) into the planes of yuv420p, BT.601 in the limited range: the
// MP4's and the WebM's picture at the frame's own size. It is written for the compiler's vector
// code (16-bit lanes, whole rows of a known length) and takes about half the time of
// libswscale's general path, whose share would otherwise be the larger part of the work a
// recording adds to the emulator's own thread.
#pragma once

#include <cstdint>

namespace emag::host::recording {

void FrameToYuv420(const uint32_t* pixels, uint8_t* y, int y_stride, uint8_t* u, int u_stride,
                   uint8_t* v, int v_stride);

}  // namespace emag::host::recording
