// A small model of a terminal screen, for checking what emag writes: it carries out cursor
// positioning (CUP, CUF), scroll regions (DECSTBM, with line feed and reverse index at their
// margins, and IL inside them), erasing the whole screen, colour codes (SGR with the 8/16
// colours, bold, blink, the 256 palette and 24-bit colour), cursor visibility, and UTF-8 or
// single-byte characters (as a board's terminal shows them: control codes other than NUL, ENQ,
// BEL to SI, ESC and DEL are glyphs), and records everything else it meets as unknown, so a test
// can insist on none.
// It also reads tmux's capture-pane -e output, whose rows end in line feeds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace emag::host::terminal::testing {

struct VtColour {
  enum class Kind { kDefault, kIndex, kRgb };
  Kind kind = Kind::kDefault;
  uint32_t value = 0;  // palette index (0-255) or 0x00RRGGBB
  friend bool operator==(const VtColour&, const VtColour&) = default;
};

struct VtCell {
  char32_t character = U' ';
  VtColour foreground;
  VtColour background;
  bool bold = false;
  bool blink = false;
  friend bool operator==(const VtCell&, const VtCell&) = default;
};

class VtScreen {
 public:
  VtScreen(int rows, int columns, bool utf8 = true);

  void Feed(std::string_view bytes);
  // Reads capture-pane -e output: each line feed goes to column 1 of the next row.
  static VtScreen FromCapture(std::string_view capture, int rows, int columns);

  const VtCell& at(int row, int column) const { return cells_[row * columns_ + column]; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }
  // Sequences the model does not know, as written.
  const std::vector<std::string>& unknown() const { return unknown_; }

 private:
  void Sgr(const std::vector<int>& params);
  void Csi(std::string_view params, char private_mark, char final_byte);
  void Put(char32_t character);
  // Moves rows top to bottom of the region by one: up (a line feed at the bottom margin) or
  // down (a reverse index at the top one); the row that comes in is blank.
  void ScrollRegion(bool up);

  int rows_;
  int columns_;
  bool utf8_;
  bool line_feed_is_newline_ = false;
  std::vector<VtCell> cells_;
  VtCell pen_;
  int row_ = 0;
  int column_ = 0;
  bool pending_wrap_ = false;
  int region_top_ = 0;
  int region_bottom_;  // rows - 1
  bool cursor_visible_ = true;
  std::vector<std::string> unknown_;
  std::string partial_;  // an escape sequence or a UTF-8 character cut by the end of a Feed
};

}  // namespace emag::host::terminal::testing
