// The canvas is `width` columns wide (80, or the SAUCE width of wider art being cropped);
// only the first 80 are kept. As under ANSI.SYS, writing into the last column wraps the cursor
// to the start of the next row at once, cursor movement stops at the canvas edges, and the
// erase commands fill with spaces in the current colours.
//
// An erase of whole rows is kept as a run of blank rows and its cells are filled only when a
// row is written again or the art is done, so that every byte of input costs at most one row
// however tall the canvas: a flood of ESC[2J on a 4096-row canvas is as quick as any text.
#include "src/art/ansi.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "src/art/colours.h"
#include "src/art/sauce.h"

namespace emag::dat {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kEndOfFile = 0x1A;
constexpr size_t kMaxParams = 16;
constexpr int kMaxParamValue = 9999;
constexpr int kMaxWidth = 4096;

struct Params {
  std::array<int, kMaxParams> value{};
  std::array<bool, kMaxParams> given{};
  size_t count = 0;
  bool private_marker = false;

  int Get(size_t i, int fallback) const { return i < count && given[i] ? value[i] : fallback; }
  // Movement counts: missing and 0 both mean 1.
  int Count(size_t i) const { return std::max(1, Get(i, 1)); }
  // Parameters i to i + 2 as red, green and blue, each cut to 255: 0x00RRGGBB.
  uint32_t Rgb(size_t i) const {
    return static_cast<uint32_t>(std::min(255, Get(i, 0)) << 16 |
                                 std::min(255, Get(i + 1, 0)) << 8 | std::min(255, Get(i + 2, 0)));
  }
};

// Runs of rows erased whole and not written since: first row -> (end, attribute).
class BlankRows {
 public:
  void Set(int first, int end, uint8_t attr) {
    if (first >= end) return;
    Cut(first);
    Cut(end);
    runs_.erase(runs_.lower_bound(first), runs_.lower_bound(end));
    runs_.emplace(first, Run{end, attr});
  }

  // Takes row `y` out of its run, if it is in one, giving the run's attribute.
  std::optional<uint8_t> Take(int y) {
    if (runs_.empty()) return std::nullopt;
    auto it = runs_.upper_bound(y);
    if (it == runs_.begin() || std::prev(it)->second.end <= y) return std::nullopt;
    Cut(y);
    Cut(y + 1);
    it = runs_.find(y);
    const uint8_t attr = it->second.attr;
    runs_.erase(it);
    return attr;
  }

  template <typename Visit>
  void TakeAll(Visit visit) {
    for (const auto& [first, run] : runs_) visit(first, run.end, run.attr);
    runs_.clear();
  }

 private:
  struct Run {
    int end;
    uint8_t attr;
  };

  // Splits the run holding row `y` in two at `y`.
  void Cut(int y) {
    auto it = runs_.upper_bound(y);
    if (it == runs_.begin()) return;
    --it;
    if (it->first < y && it->second.end > y) {
      runs_.emplace(y, Run{it->second.end, it->second.attr});
      it->second.end = y;
    }
  }

  std::map<int, Run> runs_;
};

class Canvas {
 public:
  Canvas(Art& art, int width, bool ice) : art_(art), width_(width), ice_(ice) {}

  bool failed() const { return failed_; }

  // Fills the rows erased whole and not written since.
  void Finish() {
    blank_.TakeAll([this](int first, int end, uint8_t attr) {
      for (int y = first; y < end; ++y) BlankRow(y, attr);
    });
  }

  void Put(uint8_t ch) {
    if (!Store(x_, y_, ch)) return;
    if (++x_ >= width_) NewLine();
  }
  void NewLine() {
    x_ = 0;
    y_ = std::min(y_ + 1, kMaxRows);
  }
  void CarriageReturn() { x_ = 0; }
  void Tab() {
    x_ = (x_ / 8 + 1) * 8;
    if (x_ >= width_) NewLine();
  }

  void Command(uint8_t final_byte, const Params& p) {
    switch (final_byte) {
      case 'A':
        y_ = std::max(0, y_ - p.Count(0));
        break;
      case 'B':
        y_ = std::min(kMaxRows, y_ + p.Count(0));
        break;
      case 'C':
        x_ = std::min(width_ - 1, x_ + p.Count(0));
        break;
      case 'D':
        x_ = std::max(0, x_ - p.Count(0));
        break;
      case 'H':
      case 'f':
        y_ = std::min(kMaxRows, p.Count(0) - 1);
        x_ = std::min(width_ - 1, p.Count(1) - 1);
        break;
      case 's':
        Save();
        break;
      case 'u':
        Restore();
        break;
      case 'J':
        EraseDisplay(p.Get(0, 0));
        break;
      case 'K':
        EraseLine(p.Get(0, 0));
        break;
      case 'm':
        Sgr(p);
        break;
      case 't':
        PabloDrawColour(p);
        break;
      default:
        break;  // anything else draws nothing
    }
  }
  void Save() { saved_x_ = x_, saved_y_ = y_; }
  void Restore() { x_ = saved_x_, y_ = saved_y_; }

 private:
  uint8_t Attribute() const {
    uint8_t fg = static_cast<uint8_t>(fg_ | (bold_ ? 8 : 0));
    uint8_t bg = static_cast<uint8_t>(bg_ | (blink_ ? 8 : 0));
    if (inverse_) std::swap(fg, bg);
    return static_cast<uint8_t>(bg << 4 | fg);
  }

  bool Store(int x, int y, uint8_t ch) {
    if (y >= kMaxRows) {
      failed_ = true;
      return false;
    }
    GrowRows(art_, y + 1);
    if (const std::optional<uint8_t> attr = blank_.Take(y)) BlankRow(y, *attr);
    if (x < kColumns) {
      const size_t at = static_cast<size_t>(y) * kRowBytes + static_cast<size_t>(x) * 2;
      art_.cells[at] = ch;
      art_.cells[at + 1] = Attribute();
    }
    return true;
  }

  void Fill(int y, int from_x, int to_x) {
    if (from_x >= kColumns || !Store(from_x, y, ' ')) return;
    uint8_t* row = art_.cells.data() + static_cast<size_t>(y) * kRowBytes;
    const uint8_t attr = Attribute();
    for (int x = from_x + 1; x <= std::min(to_x, kColumns - 1); ++x) {
      row[2 * x] = ' ';
      row[2 * x + 1] = attr;
    }
  }
  void BlankRow(int y, uint8_t attr) {
    uint8_t* row = art_.cells.data() + static_cast<size_t>(y) * kRowBytes;
    for (int x = 0; x < kColumns; ++x) {
      row[2 * x] = ' ';
      row[2 * x + 1] = attr;
    }
  }
  void EraseLine(int mode) {
    if (mode == 0) Fill(y_, x_, width_ - 1);
    if (mode == 1) Fill(y_, 0, x_);
    if (mode == 2) Fill(y_, 0, width_ - 1);
  }
  // Only the canvas's rows are erased: the canvas grows as the art writes, never by an erase
  // below the cursor (an erase above it reaches every row up to the cursor's).
  void EraseDisplay(int mode) {
    const int rows = art_.rows();
    if (mode == 0) {
      Fill(y_, x_, width_ - 1);
      blank_.Set(y_ + 1, rows, Attribute());
    } else if (mode == 1) {
      GrowRows(art_, std::min(y_, kMaxRows));
      blank_.Set(0, std::min(y_, kMaxRows), Attribute());
      Fill(y_, 0, x_);
    } else if (mode == 2) {
      blank_.Set(0, rows, Attribute());
      x_ = y_ = 0;  // ANSI.SYS homes the cursor after clearing the screen
    }
  }

  // Bright backgrounds exist only where bit 7 means intensity; elsewhere a 24-bit or
  // 256-colour background is matched among the eight that do not blink.
  int BackgroundColours() const { return ice_ ? 16 : 8; }

  void SetForegroundRgb(uint32_t rgb) {
    fg_ = NearestColour(rgb, 16);
    bold_ = false;
  }
  void SetBackgroundRgb(uint32_t rgb) {
    const uint8_t c = NearestColour(rgb, BackgroundColours());
    bg_ = c & 7;
    blink_ = c >= 8;
  }

  // 38;5;N / 38;2;R;G;B and the same with 48; returns how many parameters it used.
  size_t ExtendedColour(const Params& p, size_t i, bool foreground) {
    uint32_t rgb = 0;
    size_t used = 1;
    const int kind = p.Get(i + 1, -1);
    if (kind == 5) {
      rgb = Xterm256Rgb(p.Get(i + 2, 0));
      used = 3;
    } else if (kind == 2) {
      rgb = p.Rgb(i + 2);
      used = 5;
    } else {
      return kind < 0 ? 1 : 2;
    }
    foreground ? SetForegroundRgb(rgb) : SetBackgroundRgb(rgb);
    return used;
  }

  void Sgr(const Params& p) {
    if (p.count == 0) Reset();
    for (size_t i = 0; i < p.count;) {
      const int v = p.Get(i, 0);
      size_t used = 1;
      if (v == 0)
        Reset();
      else if (v == 1)
        bold_ = true;
      else if (v == 2 || v == 22)
        bold_ = false;
      else if (v == 5 || v == 6)
        blink_ = true;
      else if (v == 25)
        blink_ = false;
      else if (v == 7)
        inverse_ = true;
      else if (v == 27)
        inverse_ = false;
      else if (v >= 30 && v <= 37)
        fg_ = kAnsiToAttribute[static_cast<size_t>(v - 30)];
      else if (v == 39)
        fg_ = 7;
      else if (v >= 40 && v <= 47)
        bg_ = kAnsiToAttribute[static_cast<size_t>(v - 40)];
      else if (v == 49)
        bg_ = 0;
      else if (v >= 90 && v <= 97)
        fg_ = kAnsiToAttribute[static_cast<size_t>(v - 90)] | 8;
      else if (v >= 100 && v <= 107) {
        bg_ = kAnsiToAttribute[static_cast<size_t>(v - 100)];
        blink_ = true;
      } else if (v == 38 || v == 48) {
        used = ExtendedColour(p, i, v == 38);
      }
      i += used;
    }
  }

  // PabloDraw's 24-bit colour: ESC[0;R;G;Bt sets the background, ESC[1;R;G;Bt the foreground.
  void PabloDrawColour(const Params& p) {
    if (p.count != 4) return;
    if (p.Get(0, -1) == 0) SetBackgroundRgb(p.Rgb(1));
    if (p.Get(0, -1) == 1) SetForegroundRgb(p.Rgb(1));
  }

  void Reset() {
    fg_ = 7, bg_ = 0;
    bold_ = blink_ = inverse_ = false;
  }

  Art& art_;
  const int width_;
  const bool ice_;
  int x_ = 0, y_ = 0, saved_x_ = 0, saved_y_ = 0;
  uint8_t fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false, inverse_ = false;
  bool failed_ = false;
  BlankRows blank_;
};

// Reads a control sequence after ESC '[' from `data[i]` on: parameter bytes (30h-3Fh), then
// intermediate bytes (20h-2Fh), then one final byte (40h-7Eh). Returns the index after the
// sequence and sets `final_byte`, or 0 when a byte outside those ranges (or the end of the
// data) cut the sequence off, leaving the index of that byte in `i`.
uint8_t ReadSequence(const uint8_t* data, size_t end, size_t& i, Params& p) {
  while (i < end && data[i] >= 0x30 && data[i] <= 0x3F) {
    const uint8_t b = data[i++];
    if (b >= '0' && b <= '9') {
      if (p.count == 0) p.count = 1;
      if (p.count <= kMaxParams) {
        int& v = p.value[p.count - 1];
        v = std::min(kMaxParamValue, v * 10 + (b - '0'));
        p.given[p.count - 1] = true;
      }
    } else if (b == ';' || b == ':') {
      if (p.count == 0) p.count = 1;
      ++p.count;
    } else {
      p.private_marker = true;
    }
  }
  p.count = std::min(p.count, kMaxParams);
  while (i < end && data[i] >= 0x20 && data[i] <= 0x2F) ++i;
  if (i < end && data[i] >= 0x40 && data[i] <= 0x7E) return data[i++];
  return 0;
}

}  // namespace

bool ParseAnsi(const uint8_t* data, size_t size, const ImportOptions& options, Art& art,
               ArtError& error) {
  art = Art{};
  const SauceSplit split = ReadSauce(data, size);
  int width = kColumns;
  if (split.sauce) {
    art.ice = split.sauce->ice();
    if (split.sauce->data_type == kSauceDataTypeCharacter && split.sauce->tinfo[0] > kColumns) {
      width = std::min<int>(split.sauce->tinfo[0], kMaxWidth);
    }
  }
  art.ice = art.ice || options.ice;
  if (width > kColumns && !options.crop) {
    error = TooWide(static_cast<size_t>(width));
    return false;
  }

  Canvas canvas(art, width, art.ice);
  const size_t end = split.content_size;
  int line = 1;
  size_t line_start = 0;
  for (size_t i = 0; i < end;) {
    const size_t at = i;
    const uint8_t b = data[i++];
    if (b == kEndOfFile) break;
    if (b == '\n') {
      canvas.NewLine();
      ++line;
      line_start = i;
    } else if (b == '\r') {
      canvas.CarriageReturn();
    } else if (b == '\t') {
      canvas.Tab();
    } else if (b == kEsc) {
      if (i >= end) break;
      const uint8_t next = data[i];
      if (next != '[') {
        // A two-byte escape; DEC's save and restore are the only ones art uses.
        ++i;
        if (next == '7') canvas.Save();
        if (next == '8') canvas.Restore();
        continue;
      }
      ++i;
      Params p;
      const uint8_t final_byte = ReadSequence(data, end, i, p);
      if (final_byte != 0 && !p.private_marker) canvas.Command(final_byte, p);
    } else {
      canvas.Put(b);
    }
    if (canvas.failed()) {
      error = {"the art runs past " + std::to_string(kMaxRows) + " rows", line,
               static_cast<int>(at - line_start) + 1};
      return false;
    }
  }
  canvas.Finish();
  // Trailing blank rows leave no mark in the stream; the SAUCE record's line count keeps them.
  if (split.sauce && split.sauce->data_type == kSauceDataTypeCharacter &&
      split.sauce->tinfo[1] > art.rows()) {
    GrowRows(art, std::min<int>(split.sauce->tinfo[1], kMaxRows));
  }
  return true;
}

}  // namespace emag::dat
