#include "src/art/ansi_writer.h"

#include <string>

#include "src/art/art.h"
#include "src/art/colours.h"

namespace emag::dat {

namespace {

constexpr uint8_t kSauceLetterSpacing9 = 0x04;

bool Blank(uint8_t ch, uint8_t attr) {
  return (ch == 0x00 || ch == 0x20 || ch == 0xFF) && (attr & 0xF0) == 0;
}

bool IsControl(uint8_t ch) {
  return ch == '\t' || ch == '\n' || ch == '\r' || ch == 0x1A || ch == 0x1B;
}

// The ANSI number of an attribute colour's low three bits: the inverse of kAnsiToAttribute.
int AnsiNumber(int colour) {
  for (int i = 0; i < 8; ++i) {
    if (kAnsiToAttribute[static_cast<size_t>(i)] == (colour & 7)) return i;
  }
  return 0;
}

void PutSgr(std::vector<uint8_t>& out, uint8_t attr) {
  std::string s = "\x1b[0;";
  if (attr & 0x08) s += "1;";
  if (attr & 0x80) s += "5;";
  s += std::to_string(30 + AnsiNumber(attr & 7)) + ";" +
       std::to_string(40 + AnsiNumber(attr >> 4 & 7)) + "m";
  out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

AnsiText WriteAnsi(const uint8_t* cells, int rows) {
  AnsiText text;
  std::vector<uint8_t>& out = text.bytes;
  int current = -1;
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = cells + static_cast<size_t>(y) * kRowBytes;
    int end = kColumns;
    while (end > 0 && Blank(row[2 * (end - 1)], row[2 * (end - 1) + 1])) --end;
    // The last row keeps one cell so that the picture keeps its height.
    if (y == rows - 1 && end == 0) end = 1;
    for (int x = 0; x < end; ++x) {
      uint8_t ch = row[2 * x];
      const uint8_t attr = row[2 * x + 1];
      if (attr != current) {
        PutSgr(out, attr);
        current = attr;
      }
      if (IsControl(ch)) {
        ++text.control_cells;
        ch = ' ';
      }
      out.push_back(ch);
    }
    if (end < kColumns && y < rows - 1) {
      out.push_back('\r');
      out.push_back('\n');
    }
  }
  const char reset[] = "\x1b[0m";
  out.insert(out.end(), reset, reset + 4);
  return text;
}

Sauce AnsiSauce(const std::string& title, int rows, bool ice, uint32_t file_size) {
  Sauce s;
  s.title = title.substr(0, kSauceTitleBytes);
  s.data_type = kSauceDataTypeCharacter;
  s.file_type = kSauceFileTypeAnsi;
  s.tinfo[0] = kColumns;
  s.tinfo[1] = static_cast<uint16_t>(rows);
  s.flags = static_cast<uint8_t>(kSauceLetterSpacing9 | (ice ? kSauceFlagIce : 0));
  s.font_name = "IBM VGA";
  s.file_size = file_size;
  return s;
}

}  // namespace emag::dat
