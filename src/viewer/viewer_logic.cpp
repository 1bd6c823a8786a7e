#include "src/viewer/viewer_logic.h"

#include <cmath>

#include "src/data/strings.h"
#include "src/screen/key_words.h"
#include "src/screen/text_layout.h"

namespace emag::viewer {
namespace {

constexpr int kFractionBits = 40;

// n / d rounded to kFractionBits significant bits, ties to even, by long division: exact where
// a double division followed by a second rounding could round twice.
double RoundedQuotient(uint64_t n, uint64_t d) {
  if (n == 0) return 0.0;
  constexpr uint64_t kLow = uint64_t{1} << (kFractionBits - 1);
  uint64_t q = n / d;
  uint64_t r = n % d;
  int exponent = 0;
  // The numerators here are far below 2^39 times the divisor, so the quotient only ever grows.
  while (q < kLow) {
    r <<= 1;
    q <<= 1;
    if (r >= d) {
      r -= d;
      q |= 1;
    }
    --exponent;
  }
  const uint64_t twice = r << 1;
  if (twice > d || (twice == d && (q & 1) != 0)) ++q;
  return std::ldexp(static_cast<double>(q), exponent);
}

int Truncate(double v) {
  return static_cast<int>(v);
}

}  // namespace

bool ArticleMoves(const ViewerState& s) {
  return s.ArticleLength / screen::kRowBytes >= kVisibleRows + 1;
}

bool ApplyViewerKey(ViewerState& s, uint16_t key) {
  const bool pageable = s.ArticleLength > screen::kScreenBytes;
  switch (key) {
    case screen::kKeyDown:
      if (ArticleMoves(s) && s.Velocity < kMaxVelocity) ++s.Velocity;
      return false;
    case screen::kKeyUp:
      if (ArticleMoves(s) && s.Velocity > -kMaxVelocity) --s.Velocity;
      return false;
    case screen::kKeyPgDn: {
      if (!pageable) return false;
      if (s.Velocity < 0) s.Velocity = 0;
      const int limit = s.ArticleLength / screen::kRowBytes - kVisibleRows;
      const int next = s.TopRow + kVisibleRows;
      s.TopRow = static_cast<int16_t>(next < limit ? next : limit);
      s.ScanOffset = 0;
      return true;
    }
    case screen::kKeyPgUp:
      if (!pageable) return false;
      s.TopRow = static_cast<int16_t>(s.TopRow > kVisibleRows ? s.TopRow - kVisibleRows : 0);
      if (s.Velocity > 0) s.Velocity = 0;
      return true;
    default:
      return false;
  }
}

void FrameStep(ViewerState& s) {
  s.ScanOffset = static_cast<int8_t>(s.ScanOffset + s.Velocity);
  if (s.ScanOffset >= kScanLinesPerRow) {
    const int bottom = s.ArticleLength / screen::kRowBytes - (kVisibleRows + 1);
    if (s.TopRow < bottom) {
      ++s.TopRow;
      s.ScanOffset = 0;
    } else {
      // The end: the last 20 full rows fill the upper area.
      s.TopRow = static_cast<int16_t>(bottom);
      s.ScanOffset = kScanLinesPerRow;
      s.Velocity = 0;
    }
  } else if (s.ScanOffset <= 0 && s.Velocity != 0) {
    if (s.TopRow > 0) {
      --s.TopRow;
      s.ScanOffset = kScanLinesPerRow;
    } else {
      s.Velocity = 0;
      s.TopRow = 0;
      s.ScanOffset = 0;
    }
  }
}

bool NeedsRecopy(const ViewerState& s) {
  return s.Velocity != 0 && (s.ScanOffset >= kScanLinesPerRow || s.ScanOffset <= 0);
}

double ReadFraction(const ViewerState& s) {
  const uint64_t read =
      static_cast<uint64_t>(s.TopRow) * screen::kRowBytes + (kVisibleRows + 1) * screen::kRowBytes;
  return RoundedQuotient(read, s.ArticleLength);
}

Panel ComputePanel(const ViewerState& s) {
  int percent = 100;
  int count = static_cast<int>(ProgressLegend.size()) + 1;
  if (s.ArticleLength != 0) {
    const double f = ReadFraction(s);
    percent = Truncate(f * 100.0);
    count = Truncate(f * 24.0) + 1;
  }
  Panel panel;
  // A percentage of 1000 or more keeps its first three digits.
  panel.percent_text = data::PadLeft(data::IntToStr(percent), 3, ' ') + "%";
  panel.legend_count = count;
  return panel;
}

}  // namespace emag::viewer
