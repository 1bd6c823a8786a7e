// Console text output, as a Pascal run time's screen unit did it with direct video: each write
// call asks the BIOS where the cursor is, puts the characters straight into the text buffer
// and tells the BIOS where the cursor ended up.
#include "src/pc/console.h"

#include <cstring>
#include <string>

#include "src/pc/bios_calls.h"
#include "src/pc/dos_calls.h"
#include "src/pc/machine.h"

namespace emag::pc {

namespace {

constexpr uint8_t kColumns = 80;
constexpr uint8_t kRows = 25;
constexpr uint16_t kRowBytes = kColumns * 2;

constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;

// The unit's int 1Bh handler: it only notes the break, and the program ends with exit code 255
// when it next calls into the machine, as the unit checked for a break on its next call.
void BreakHandler(Platform& platform) {
  platform.run_time().HaltAtNextCall(255);
}

}  // namespace

void Console::Init() {
  Memory& memory = machine_.memory();
  const uint8_t mode = memory.Read8(kBiosDataSegment, bda::kVideoMode);
  if (mode != 0x07 && mode > 0x03) {
    bios::SetVideoMode(machine_, 0x03);  // 80x25 colour text
  }
  const uint16_t cursor = memory.Read16(kBiosDataSegment, bda::kCursorPositions);  // page 0
  const uint16_t cell = static_cast<uint16_t>((cursor >> 8) * kRowBytes + (cursor & 0xFF) * 2);
  text_attribute_ = memory.Read8(kTextSegment, static_cast<uint16_t>(cell + 1)) & 0x7F;

  dos::SetVector(machine_, 0x1B, BreakHandler);  // the Ctrl-Break vector
}

void Console::Write(std::string_view text) {
  const bios::CursorState cursor = bios::ReadCursor(machine_);
  // A cursor that a program left outside the screen is brought back to its last cell, so no
  // write lands past the 25 rows.
  row_ = cursor.row < kRows ? cursor.row : kRows - 1;
  column_ = cursor.column < kColumns ? cursor.column : kColumns - 1;
  for (char ch : text) Put(static_cast<uint8_t>(ch));
  bios::SetCursorPosition(machine_, row_, column_);
}

void Console::WriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Write(line);
}

void Console::Put(uint8_t ch) {
  switch (ch) {
    case kBell:  // the unit beeped; emag has no speaker
      return;
    case kBackspace:
      if (column_ > 0) --column_;
      return;
    case kLineFeed:
      NextRow();
      return;
    case kCarriageReturn:
      column_ = 0;
      return;
    default:
      break;
  }
  machine_.memory().Write16(kTextSegment, static_cast<uint16_t>(row_ * kRowBytes + column_ * 2),
                            static_cast<uint16_t>((text_attribute_ << 8) | ch));
  if (++column_ == kColumns) {
    column_ = 0;
    NextRow();
  }
}

void Console::NextRow() {
  if (row_ + 1 < kRows) {
    ++row_;
    return;
  }
  uint8_t* screen = machine_.memory().text().data();
  std::memmove(screen, screen + kRowBytes, (kRows - 1) * kRowBytes);
  uint8_t* last_row = screen + (kRows - 1) * kRowBytes;
  for (uint16_t offset = 0; offset < kRowBytes; offset += 2) {
    last_row[offset] = ' ';
    last_row[offset + 1] = text_attribute_;
  }
}

}  // namespace emag::pc
