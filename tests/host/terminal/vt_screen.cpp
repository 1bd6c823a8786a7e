/*
 * Feed turns the bytes a program writes into a grid of cells. It splits them into escape
 * sequences, control codes and characters: Csi carries out the sequences, Sgr changes the pen, and
 * Put writes a character with that pen. Cells lie row after row in one vector, so every cursor
 * move and region margin is clamped to the grid before it serves as an index. A sequence or
 * character cut off by the end of the input waits in partial_ for the next Feed.
 */
#include "tests/host/terminal/vt_screen.h"

#include <algorithm>

namespace emag::host::terminal::testing {

VtScreen::VtScreen(int rows, int columns, bool utf8)
    : rows_(rows),
      columns_(columns),
      utf8_(utf8),
      cells_(static_cast<size_t>(rows * columns)),
      region_bottom_(rows - 1) {}

void VtScreen::ScrollRegion(bool up) {
  auto row_at = [&](int row) { return cells_.begin() + row * columns_; };
  // The row that comes in takes only the pen's background, not its bold, blink or foreground.
  VtCell blank;
  blank.background = pen_.background;
  if (up) {
    // Copying from the top down reads each row before it is overwritten: in rows 0 to 2, row 1
    // goes to 0, then 2 to 1.
    for (int row = region_top_; row < region_bottom_; ++row) {
      std::copy_n(row_at(row + 1), columns_, row_at(row));
    }
    std::fill_n(row_at(region_bottom_), columns_, blank);
  } else {
    // The opposite order for the same reason; from the top down, the top row would be copied into
    // every row below.
    for (int row = region_bottom_; row > region_top_; --row) {
      std::copy_n(row_at(row - 1), columns_, row_at(row));
    }
    std::fill_n(row_at(region_top_), columns_, blank);
  }
}

VtScreen VtScreen::FromCapture(std::string_view capture, int rows, int columns) {
  VtScreen screen(rows, columns);
  // Must be set before Feed: otherwise each captured row would start at the column where the one
  // above ended.
  screen.line_feed_is_newline_ = true;
  screen.Feed(capture);
  return screen;
}

void VtScreen::Put(char32_t character) {
  if (pending_wrap_) {
    pending_wrap_ = false;
    column_ = 0;
    row_ = std::min(row_ + 1, rows_ - 1);
  }
  VtCell& cell = cells_[row_ * columns_ + column_];
  cell = pen_;
  cell.character = character;
  // A character in the last column leaves the cursor there, and only the next character wraps.
  // With 80 columns, a full row followed by a cursor move thus never touches the row below.
  if (column_ == columns_ - 1) {
    pending_wrap_ = true;
  } else {
    ++column_;
  }
}

void VtScreen::Sgr(const std::vector<int>& params) {
  // "ESC [ m" without numbers is a reset, the same as "ESC [ 0 m".
  std::vector<int> p = params.empty() ? std::vector<int>{0} : params;
  for (size_t i = 0; i < p.size(); ++i) {
    const int n = p[i];
    // Captures i by reference to step over the numbers it uses: for 38;5;196 it moves i from 0 to
    // 2. Otherwise the 5 would be read again as blink.
    auto extended = [&](VtColour& colour) {
      if (i + 1 < p.size() && p[i + 1] == 5 && i + 2 < p.size()) {
        colour = {VtColour::Kind::kIndex, static_cast<uint32_t>(p[i + 2])};
        i += 2;
      } else if (i + 1 < p.size() && p[i + 1] == 2 && i + 4 < p.size()) {
        // For example 38;2;255;128;0 gives 0xFF8000.
        colour = {VtColour::Kind::kRgb,
                  static_cast<uint32_t>(p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4])};
        i += 4;
      } else {
        unknown_.push_back("SGR " + std::to_string(n));
      }
    };
    if (n == 0) {
      pen_ = VtCell{};
    } else if (n == 1) {
      pen_.bold = true;
    } else if (n == 5) {
      pen_.blink = true;
    } else if (n == 22) {
      pen_.bold = false;
    } else if (n == 25) {
      pen_.blink = false;
    } else if (n >= 30 && n <= 37) {
      pen_.foreground = {VtColour::Kind::kIndex, static_cast<uint32_t>(n - 30)};
    } else if (n >= 90 && n <= 97) {
      // The bright colours follow the eight normal ones: 90 is index 8 and 97 is index 15.
      pen_.foreground = {VtColour::Kind::kIndex, static_cast<uint32_t>(n - 90 + 8)};
    } else if (n >= 40 && n <= 47) {
      pen_.background = {VtColour::Kind::kIndex, static_cast<uint32_t>(n - 40)};
    } else if (n >= 100 && n <= 107) {
      pen_.background = {VtColour::Kind::kIndex, static_cast<uint32_t>(n - 100 + 8)};
    } else if (n == 39) {
      pen_.foreground = {};
    } else if (n == 49) {
      pen_.background = {};
    } else if (n == 38) {
      extended(pen_.foreground);
    } else if (n == 48) {
      extended(pen_.background);
    } else {
      unknown_.push_back("SGR " + std::to_string(n));
    }
  }
}

void VtScreen::Csi(std::string_view params, char private_mark, char final_byte) {
  std::vector<int> numbers;
  std::string current;
  for (char c : params) {
    if (c == ';' || c == ':') {
      // An omitted number counts as 0, so ";5" gives 0 and 5.
      numbers.push_back(current.empty() ? 0 : std::stoi(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty() || !numbers.empty()) {
    numbers.push_back(current.empty() ? 0 : std::stoi(current));
  }
  // Missing and zero both give the fallback, so "H", "0;0H" and "1;1H" all go to the top left
  // cell.
  auto arg = [&](size_t i, int fallback) {
    return i < numbers.size() && numbers[i] != 0 ? numbers[i] : fallback;
  };
  const std::string whole =
      "CSI " + std::string(1, private_mark) + std::string(params) + final_byte;
  if (private_mark == '?') {
    if (params == "25" && final_byte == 'h') {
      cursor_visible_ = true;
    } else if (params == "25" && final_byte == 'l') {
      cursor_visible_ = false;
    } else {
      unknown_.push_back(whole);
    }
    return;
  }
  if (private_mark != 0) {
    unknown_.push_back(whole);
    return;
  }
  switch (final_byte) {
    case 'H':
      row_ = std::clamp(arg(0, 1) - 1, 0, rows_ - 1);
      column_ = std::clamp(arg(1, 1) - 1, 0, columns_ - 1);
      pending_wrap_ = false;
      break;
    case 'C':
      column_ = std::min(column_ + arg(0, 1), columns_ - 1);
      pending_wrap_ = false;
      break;
    case 'r':
      // DECSTBM: the scroll region, then the cursor to the home position.
      region_top_ = std::clamp(arg(0, 1) - 1, 0, rows_ - 1);
      region_bottom_ = std::clamp(arg(1, rows_) - 1, 0, rows_ - 1);
      // A region needs at least two rows; anything less selects the whole screen.
      if (region_bottom_ <= region_top_) {
        region_top_ = 0;
        region_bottom_ = rows_ - 1;
      }
      row_ = 0;
      column_ = 0;
      pending_wrap_ = false;
      break;
    case 'L':
      // IL: rows inserted at the cursor's row, the rest of the region moved down; the cursor
      // goes to column 1. Outside the region it does nothing.
      if (row_ >= region_top_ && row_ <= region_bottom_) {
        // Lowering the region's top to the cursor's row lets ScrollRegion insert there without
        // moving the rows above; the real top is put back afterwards.
        const int top = region_top_;
        region_top_ = row_;
        // No more rows than remain in the region: at row 20 with the bottom at 24, at most 5.
        for (int n = std::min(arg(0, 1), region_bottom_ - row_ + 1); n > 0; --n) {
          ScrollRegion(false);
        }
        region_top_ = top;
        column_ = 0;
        pending_wrap_ = false;
      }
      break;
    case 'J':
      // The fallback 0 keeps a plain "ESC [ J", which is not a whole-screen erase, among the
      // unknown.
      if (arg(0, 0) == 2) {
        for (VtCell& cell : cells_) {
          cell = VtCell{};
          cell.background = pen_.background;
        }
      } else {
        unknown_.push_back(whole);
      }
      break;
    case 'm':
      Sgr(numbers);
      break;
    default:
      unknown_.push_back(whole);
  }
}

void VtScreen::Feed(std::string_view input) {
  const std::string bytes = partial_ + std::string(input);
  partial_.clear();
  size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (byte == 0x1B) {
      if (i + 1 >= bytes.size()) {
        partial_ = bytes.substr(i);
        return;
      }
      if (bytes[i + 1] == 'M') {
        // RI: up a row, or the region down at its top margin.
        if (row_ == region_top_) {
          ScrollRegion(false);
        } else if (row_ > 0) {
          --row_;
        }
        pending_wrap_ = false;
        i += 2;
        continue;
      }
      if (bytes[i + 1] != '[') {
        unknown_.push_back("ESC " + std::string(1, bytes[i + 1]));
        i += 2;
        continue;
      }
      size_t j = i + 2;
      char private_mark = 0;
      if (j < bytes.size() && (bytes[j] == '?' || bytes[j] == '>' || bytes[j] == '=')) {
        private_mark = bytes[j++];
      }
      const size_t params_start = j;
      while (j < bytes.size() &&
             ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';' || bytes[j] == ':')) {
        ++j;
      }
      // No final byte yet: the sequence is kept from its ESC and parsed from the start next time.
      if (j >= bytes.size()) {
        partial_ = bytes.substr(i);
        return;
      }
      Csi(std::string_view(bytes).substr(params_start, j - params_start), private_mark, bytes[j]);
      i = j + 1;
      continue;
    }
    // This line feed ignores the region and never scrolls, so the one ending a capture's last row
    // does not push the first row off.
    if (byte == '\n' && line_feed_is_newline_) {
      row_ = std::min(row_ + 1, rows_ - 1);
      column_ = 0;
      pending_wrap_ = false;
      ++i;
      continue;
    }
    if (byte == '\n') {
      // LF: down a row, or the region up at its bottom margin; the column is the terminal's
      // business (a line discipline may add a carriage return).
      if (row_ == region_bottom_) {
        ScrollRegion(true);
      } else if (row_ < rows_ - 1) {
        ++row_;
      }
      pending_wrap_ = false;
      ++i;
      continue;
    }
    // A board's terminal shows the control codes as their glyphs, but for those it acts on:
    // NUL, ENQ, BEL to SI, ESC (above) and DEL.
    const bool acted_on =
        byte == 0x00 || byte == 0x05 || (byte >= 0x07 && byte <= 0x0F) || byte == 0x7F;
    // Line feed and ESC were handled above. In single-byte mode, codes such as 0x01 pass on to Put
    // as glyphs.
    if ((byte < 0x20 || byte == 0x7F) && (utf8_ || acted_on)) {
      unknown_.push_back("control " + std::to_string(byte));
      ++i;
      continue;
    }
    if (!utf8_ || byte < 0x80) {
      Put(byte);
      ++i;
      continue;
    }
    const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    if (i + static_cast<size_t>(length) > bytes.size()) {
      partial_ = bytes.substr(i);
      return;
    }
    char32_t code_point = byte & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
    for (int k = 1; k < length; ++k) {
      // Each following byte adds six bits: E2 94 80 gives 0x2, 0x94, then 0x2500.
      code_point = code_point << 6 | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
    }
    Put(code_point);
    i += static_cast<size_t>(length);
  }
}

}  // namespace emag::host::terminal::testing
