// The viewer's decisions, free of side effects: what a key does to the motion, the frame step
// that moves the view, when page 1 must be copied again, and what the header panel shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace emag::viewer {

// Rows of the article in the upper area, above the split line.
inline constexpr int kVisibleRows = 20;
inline constexpr int kScanLinesPerRow = 16;
inline constexpr int8_t kMaxVelocity = 4;

// The 24 characters of the progress legend, character i in column 16 + i of row 4.
inline constexpr std::string_view ProgressLegend = "eyeblowyou,motherbitch!!";

struct ViewerState {
  uint16_t ArticleLength = 0;  // payload bytes, low 16 bits of the record length
  int16_t TopRow = 0;          // the article row copied to the start of page 1
  int8_t ScanOffset = 0;       // scan lines of TopRow above the top of the display
  int8_t Velocity = 0;         // scan lines a frame, positive towards the end
};

// Whether the article is tall enough to move: with fewer than 21 full rows the bottom of
// scrolling would lie above the top, so Up and Down leave it at rest.
bool ArticleMoves(const ViewerState& s);

// Acts on one key word. Returns true for a jump (PgDn or PgUp on an article of more than 4000
// bytes): the caller then sets the view to 400 + ScanOffset and copies page 1 again.
bool ApplyViewerKey(ViewerState& s, uint16_t key);

// Moves ScanOffset by Velocity and carries it into TopRow at a row boundary; the scan lines
// beyond the boundary are dropped. Stops the motion at the start and at the end.
void FrameStep(ViewerState& s);

// After the frame step and the view set: a moving view that sits on a row boundary needs page 1
// copied again from TopRow.
bool NeedsRecopy(const ViewerState& s);

// The share of the article read, counted to the end of the 21st row from TopRow: the quotient
// rounded to 40 significant bits (ties to even), as the reader's floating-point type held it.
double ReadFraction(const ViewerState& s);

struct Panel {
  std::string percent_text;  // four characters: the percentage right-aligned in three, "%"
  int legend_count = 0;      // legend cells below it are white, it light grey, above dark grey
};
// An article of 0 bytes counts as wholly read: 100% and every legend cell white.
Panel ComputePanel(const ViewerState& s);

}  // namespace emag::viewer
