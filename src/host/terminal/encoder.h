// Turns pictures into the bytes that bring a terminal from the one it shows to the next.
//
// The encoder remembers what the terminal shows (cells, colours, where its cursor is and
// whether it is visible) and writes only the difference: each changed cell at its place, with
// a colour code only where the colours change and a cursor movement only where the next
// changed cell does not follow the last one written, then the cursor. Cells are compared as the
// terminal shows them, after their colours are brought to the terminal's depth, so a fade that
// only moves colours within one of a terminal's 16 writes nothing. Two equal pictures give no
// bytes at all. Rows that scrolled are moved by the terminal (row_shift.h).
#pragma once

#include <optional>
#include <string>

#include "src/host/terminal/colour.h"
#include "src/host/terminal/picture.h"

namespace emag::host::terminal {

enum class Charset {
  kUtf8,   // code page 437 as Unicode
  kCp437,  // the bytes themselves, as a board's terminal takes them
};

// The byte door mode sends for a cell's character. A board's terminal shows most control
// codes as their glyphs, but acts on NUL, ENQ (it answers), BEL to SI (it beeps, moves the
// cursor, switches character sets), ESC (a sequence begins) and DEL: those cells are sent as a
// look-alike glyph (a spade for the club, a full block for the inverse bullet and circle, and
// so on; NUL, which the font shows blank, as a space). Every other byte is sent as it is.
uint8_t DoorByte(uint8_t character);

struct EncoderSettings {
  Charset charset = Charset::kUtf8;
  ColourDepth depth = ColourDepth::kTrueColour;
};

class FrameEncoder {
 public:
  explicit FrameEncoder(EncoderSettings settings) : settings_(settings) {}

  // Where the picture's top left cell is on the terminal, from 0.
  void SetOrigin(int top, int left);
  // The terminal no longer shows what the encoder remembers (it was cleared, or resized): the
  // next Update writes every cell. The cursor counts as hidden.
  void Forget();
  // Appends to `out` what brings the terminal to `next`.
  void Update(const Picture& next, std::string& out);

 private:
  // The colours as the terminal's depth holds them: a 24-bit colour, a palette index or an
  // ANSI number.
  struct Pen {
    int foreground = -1;
    int background = -1;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  Pen PenFor(const Cell& cell) const;
  // A picture as the terminal shows it: each cell holds the character that is sent for it and
  // its pen (in the colour fields), so that cells which look the same compare equal.
  void ToTerminal(const Picture& next, Picture& out);
  static Pen PenOf(const Cell& shown) {
    return {static_cast<int>(shown.foreground), static_cast<int>(shown.background)};
  }
  void AppendColourCode(const Pen& pen, std::string& out);
  void AppendCharacter(uint8_t character, std::string& out) const;
  void MoveTo(int row, int column, std::string& out);
  // Moves a band of rows on the terminal where the next picture has them a few rows away.
  void ScrollRows(const Picture& next, std::string& out);

  EncoderSettings settings_;
  int top_ = 0;
  int left_ = 0;
  std::optional<Picture> shown_;  // as the terminal shows it (ToTerminal)
  // The last picture given and its form for the terminal, so that only the cells that changed
  // have their colours brought to the terminal's depth again.
  std::optional<Picture> last_next_;
  Picture last_terminal_;
  std::optional<Pen> pen_;  // unknown after Forget
  int row_ = -1;            // the terminal's cursor, in terminal cells; -1: unknown
  int column_ = -1;
  bool cursor_visible_ = false;
};

}  // namespace emag::host::terminal
