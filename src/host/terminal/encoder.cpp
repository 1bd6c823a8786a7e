#include "src/host/terminal/encoder.h"

#include <algorithm>

#include "src/common/cp437.h"
#include "src/common/utf8.h"
#include "src/host/terminal/row_shift.h"

namespace emag::host::terminal {

namespace {

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";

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

// Each control code a board's terminal acts on, and the glyph sent in its place.
struct LookAlike {
  uint8_t code;
  uint8_t glyph;
};
constexpr LookAlike kDoorLookAlikes[] = {
    {0x00, ' '},   // blank in the font
    {0x05, 0x06},  // club: spade
    {0x07, 0xF9},  // bullet: bullet operator
    {0x08, 0xDB},  // inverse bullet: full block
    {0x09, 'o'},   // circle
    {0x0A, 0xDB},  // inverse circle: full block
    {0x0B, 0xE5},  // male sign: sigma, a ring with a stroke at its top right
    {0x0C, '+'},   // female sign
    {0x0D, 'd'},   // eighth note
    {0x0E, 'd'},   // beamed notes
    {0x0F, '*'},   // sun
    {0x1B, '<'},   // left arrow
    {0x7F, '^'},   // house
};

}  // namespace

uint8_t DoorByte(uint8_t character) {
  for (const LookAlike& look_alike : kDoorLookAlikes) {
    if (look_alike.code == character) return look_alike.glyph;
  }
  return character;
}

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

void FrameEncoder::ToTerminal(const Picture& next, Picture& out) {
  out.cursor_shown = next.cursor_shown;
  out.cursor_row = next.cursor_row;
  out.cursor_column = next.cursor_column;
  const bool door = settings_.charset == Charset::kCp437;
  for (size_t i = 0; i < next.cells.size(); ++i) {
    const Cell& cell = next.cells[i];
    if (last_next_ && last_next_->cells[i] == cell) {
      out.cells[i] = last_terminal_.cells[i];
      continue;
    }
    const Pen pen = PenFor(cell);
    // 00h, which the font shows blank, is a space in UTF-8 as well, as in the final screen.
    const uint8_t character = door                     ? DoorByte(cell.character)
                              : cell.character == 0x00 ? uint8_t{' '}
                                                       : cell.character;
    out.cells[i] = {character, static_cast<Rgb>(pen.foreground), static_cast<Rgb>(pen.background)};
  }
  last_next_ = next;
  last_terminal_ = out;
}

void FrameEncoder::AppendColourCode(const Pen& pen, std::string& out) {
  if (pen_ && *pen_ == pen) return;
  const bool fresh = !pen_;
  const ColourDepth depth =
      settings_.charset == Charset::kCp437 ? ColourDepth::kEight : settings_.depth;
  out += "\x1b[";
  if (depth == ColourDepth::kEight) {
    // Bold and blink stand for the bright halves. Only a reset takes them away on every
    // terminal of the kind, so a change that drops one starts from no attributes; any other
    // names only what changed.
    const bool reset = fresh || (pen_->foreground >= 8 && pen.foreground < 8) ||
                       (pen_->background >= 8 && pen.background < 8);
    bool first = true;
    auto add = [&](char group, int n) {
      if (!first) out += ';';
      first = false;
      if (group != 0) out += group;
      AppendNumber(n, out);
    };
    if (reset) add(0, 0);
    if (pen.foreground >= 8 && (reset || pen_->foreground < 8)) add(0, 1);
    if (pen.background >= 8 && (reset || pen_->background < 8)) add(0, 5);
    if (reset || (pen.foreground & 7) != (pen_->foreground & 7)) add('3', pen.foreground & 7);
    if (reset || (pen.background & 7) != (pen_->background & 7)) add('4', pen.background & 7);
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
  // `character` is a cell of the picture as the terminal shows it: in door mode already the
  // byte to send.
  if (settings_.charset == Charset::kCp437) {
    out += static_cast<char>(character);
    return;
  }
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
  // the region is reset to the whole screen. A board's terminal may ignore reverse index, so in
  // door mode rows are inserted at the top margin instead (IL, which stays inside the region).
  // Rows that come into view are blank in whatever colours the terminal chose, so the encoder
  // forgets them.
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
    if (settings_.charset == Charset::kCp437) {
      out += "\x1b[";
      AppendNumber(-shift->by, out);
      out += 'L';
    } else {
      for (int i = 0; i < -shift->by; ++i) out += "\x1bM";
    }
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

void FrameEncoder::Update(const Picture& picture, std::string& out) {
  const size_t start = out.size();
  Picture next;
  ToTerminal(picture, next);
  // The rows a region moves span the terminal's width: the host clears the screen around the
  // picture, so what moves beside it is blank.
  if (shown_) ScrollRows(next, out);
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
          same_pen = same_pen && pen_ && PenOf(skipped) == *pen_;
          AppendCharacter(skipped.character, gap);
        }
        if (same_pen && gap.size() <= 4) {
          out += gap;
          column_ = target_column;
        }
      }
      MoveTo(target_row, target_column, out);
      AppendColourCode(PenOf(cell), out);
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
