#include "src/host/terminal/encoder.h"

#include <algorithm>

#include "src/common/cp437.h"
#include "src/common/utf8.h"
#include "src/host/terminal/row_shift.h"

namespace emag::host::terminal {

namespace {

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";

// Bytes a terminal acts on instead of showing: NUL, BEL to SI (backspace, tab, line feed,
// form feed, carriage return, shift out and in) and ESC. A board's terminal shows the other
// control codes as their glyphs.
bool IsActedOn(uint8_t byte) {
  return byte == 0x00 || (byte >= 0x07 && byte <= 0x0F) || byte == 0x1B;
}

void AppendNumber(int n, std::string& out) {
  out += std::to_string(n);
}

void AppendRgb(int colour, std::string& out) {
  AppendNumber((colour >> 16) & 0xFF, out);
  out += ';';
  AppendNumber((colour >> 8) & 0xFF, out);
  out += ';';
  AppendNumber(colour & 0xFF, out);
}

// SGR's colour codes count from 30 for a foreground and from 40 for a background: 38 and 48
// take an RGB or a palette index, 30-37 and 40-47 are the 8 colours, and 60 more the bright 8.
constexpr int kForeground = 30;
constexpr int kBackground = 40;

void AppendSgrColour(int colour, ColourDepth depth, int base, std::string& out) {
  if (depth == ColourDepth::kTrueColour) {
    AppendNumber(base + 8, out);
    out += ";2;";
    AppendRgb(colour, out);
  } else if (depth == ColourDepth::kPalette256) {
    AppendNumber(base + 8, out);
    out += ";5;";
    AppendNumber(colour, out);
  } else {
    AppendNumber(colour < 8 ? base + colour : base + 60 + colour - 8, out);
  }
}

}  // namespace

void FrameEncoder::SetOrigin(int top, int left) {
  top_ = top;
  left_ = left;
}

void FrameEncoder::Forget() {
  shown_.reset();
  pen_.reset();
  row_ = -1;
  column_ = -1;
  cursor_visible_ = false;
}

FrameEncoder::Pen FrameEncoder::PenFor(const Cell& cell) const {
  switch (settings_.charset == Charset::kCp437 ? ColourDepth::kEight : settings_.depth) {
    case ColourDepth::kTrueColour:
      return {static_cast<int>(cell.foreground), static_cast<int>(cell.background)};
    case ColourDepth::kPalette256:
      return {Nearest256(cell.foreground), Nearest256(cell.background)};
    case ColourDepth::kSixteen:
      return {Nearest16(cell.foreground), Nearest16(cell.background)};
    case ColourDepth::kEight:
      break;
  }
  // A board's terminal takes the blink attribute as the bright background ("iCE colour"),
  // which emag asks for at start; a plain 8-colour terminal has no bright backgrounds.
  return {Nearest16(cell.foreground),
          Nearest16(cell.background, settings_.charset == Charset::kCp437)};
}

void FrameEncoder::AppendColourCode(const Pen& pen, std::string& out) {
  if (pen_ && *pen_ == pen) return;
  const bool fresh = !pen_;
  const ColourDepth depth =
      settings_.charset == Charset::kCp437 ? ColourDepth::kEight : settings_.depth;
  out += "\x1b[";
  if (depth == ColourDepth::kEight) {
    // Bold and blink stand for the bright halves, so every change starts from no attributes.
    out += '0';
    if (pen.foreground >= 8) out += ";1";
    if (pen.background >= 8) out += ";5";
    out += ";3";
    AppendNumber(pen.foreground & 7, out);
    out += ";4";
    AppendNumber(pen.background & 7, out);
  } else {
    bool first = true;
    auto separate = [&] {
      if (!first) out += ';';
      first = false;
    };
    if (fresh) {
      out += '0';
      first = false;
    }
    if (fresh || pen.foreground != pen_->foreground) {
      separate();
      AppendSgrColour(pen.foreground, depth, kForeground, out);
    }
    if (fresh || pen.background != pen_->background) {
      separate();
      AppendSgrColour(pen.background, depth, kBackground, out);
    }
  }
  out += 'm';
  pen_ = pen;
}

void FrameEncoder::AppendCharacter(uint8_t character, std::string& out) const {
  if (settings_.charset == Charset::kCp437) {
    out += static_cast<char>(IsActedOn(character) ? 0x20 : character);
    return;
  }
  // 00h, which the font shows blank, prints as a space, as in the final screen.
  const char32_t code_point = common::Cp437ToUnicode(character);
  common::AppendUtf8(code_point < 0x20 ? U' ' : code_point, out);
}

void FrameEncoder::MoveTo(int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  if (row == row_ && column > column_ && column_ >= 0) {
    // Forward on the same row: CUF is shorter than a full position.
    out += "\x1b[";
    if (column - column_ > 1) AppendNumber(column - column_, out);
    out += 'C';
  } else {
    out += "\x1b[";
    AppendNumber(row + 1, out);
    out += ';';
    AppendNumber(column + 1, out);
    out += 'H';
  }
  row_ = row;
  column_ = column;
}

void FrameEncoder::ScrollRows(const Picture& next, std::string& out) {
  const std::optional<RowShift> shift = FindRowShift(*shown_, next);
  if (!shift) return;
  if (cursor_visible_) {
    out += kHideCursor;
    cursor_visible_ = false;
  }
  // The region is set (which homes the cursor), the rows are moved by line feeds at its bottom
  // margin or reverse index at its top one (the VT100's own ways, which every terminal has), and
  // the region is reset to the whole screen. Rows that come into view are blank in whatever
  // colours the terminal chose, so the encoder forgets them.
  out += "\x1b[0m\x1b[";
  AppendNumber(top_ + shift->region_top() + 1, out);
  out += ';';
  AppendNumber(top_ + shift->region_bottom() + 1, out);
  out += 'r';
  if (shift->by > 0) {
    out += "\x1b[";
    AppendNumber(top_ + shift->region_bottom() + 1, out);
    out += ";1H";
    out.append(static_cast<size_t>(shift->by), '\n');
  } else {
    out += "\x1b[";
    AppendNumber(top_ + shift->region_top() + 1, out);
    out += ";1H";
    for (int i = 0; i < -shift->by; ++i) out += "\x1bM";
  }
  out += "\x1b[r";
  pen_.reset();
  row_ = -1;
  column_ = -1;

  Picture& shown = *shown_;
  const Cell unknown{0x00, 0xFF000000, 0xFF000000};  // never a cell's colours
  auto row_at = [&](int row) { return shown.cells.begin() + row * kColumns; };
  if (shift->by > 0) {
    for (int row = shift->region_top(); row <= shift->region_bottom(); ++row) {
      if (row + shift->by <= shift->region_bottom()) {
        std::copy_n(row_at(row + shift->by), kColumns, row_at(row));
      } else {
        std::fill_n(row_at(row), kColumns, unknown);
      }
    }
  } else {
    for (int row = shift->region_bottom(); row >= shift->region_top(); --row) {
      if (row + shift->by >= shift->region_top()) {
        std::copy_n(row_at(row + shift->by), kColumns, row_at(row));
      } else {
        std::fill_n(row_at(row), kColumns, unknown);
      }
    }
  }
}

void FrameEncoder::Update(const Picture& next, std::string& out) {
  const size_t start = out.size();
  // Scrolling needs the terminal's own screen to hold the picture alone; a board's terminal may
  // not know scroll regions.
  if (shown_ && settings_.charset == Charset::kUtf8) ScrollRows(next, out);
  bool hidden_for_cells = false;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const int i = row * kColumns + column;
      const Cell& cell = next.cells[i];
      if (shown_ && shown_->cells[i] == cell) continue;
      if (cursor_visible_ && !hidden_for_cells) {
        // A cursor that jumps about while cells are written would flicker.
        out += kHideCursor;
        cursor_visible_ = false;
        hidden_for_cells = true;
      }
      const int target_row = top_ + row;
      const int target_column = left_ + column;
      // A short run of unchanged cells in the current colours costs less to write again than a
      // movement over it.
      if (row_ == target_row && column_ < target_column && column_ >= left_ &&
          target_column - column_ <= 3) {
        std::string gap;
        bool same_pen = true;
        for (int c = column_ - left_; c < column; ++c) {
          const Cell& skipped = next.cells[row * kColumns + c];
          same_pen = same_pen && pen_ && PenFor(skipped) == *pen_;
          AppendCharacter(skipped.character, gap);
        }
        if (same_pen && gap.size() <= 4) {
          out += gap;
          column_ = target_column;
        }
      }
      MoveTo(target_row, target_column, out);
      AppendColourCode(PenFor(cell), out);
      AppendCharacter(cell.character, out);
      // After the last column of the terminal the cursor waits at the margin; its position is
      // the terminal's business then.
      ++column_;
    }
  }
  const bool cells_written = out.size() != start;
  if (next.cursor_shown) {
    const int row = top_ + next.cursor_row;
    const int column = left_ + next.cursor_column;
    const bool moved = !shown_ || !shown_->cursor_shown || shown_->cursor_row != next.cursor_row ||
                       shown_->cursor_column != next.cursor_column;
    if (cells_written || moved || !cursor_visible_) {
      row_ = -1;  // the cursor is placed with a full position, whatever came before
      MoveTo(row, column, out);
      if (!cursor_visible_) out += kShowCursor;
      cursor_visible_ = true;
    }
  } else if (cursor_visible_) {
    out += kHideCursor;
    cursor_visible_ = false;
  }
  shown_ = next;
}

}  // namespace emag::host::terminal
