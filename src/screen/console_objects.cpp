#include "src/screen/console_objects.h"

#include "src/screen/text_layout.h"

namespace emag::screen {
namespace {

constexpr uint8_t kPipeStartAttribute = 0x07;

// The offset of cell (x, y); 16-bit like the 8086's, so a position off the screen wraps
// instead of reaching outside the segment.
uint16_t CellOffset(uint8_t x, uint8_t y) {
  return static_cast<uint16_t>((y - 1) * kRowBytes + (x - 1) * 2);
}

// A pipe digit is 0-9 or an uppercase A-F; its value, or -1.
int PipeDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The cursor position of page 0: row in DH, column in DL, both from 0.
pc::Regs ReadCursor(pc::Machine& machine) {
  pc::Regs regs;
  regs.ax = 0x0300;  // int 10h AH=03h: get cursor position, page 0 in BH
  machine.Int(0x10, regs);
  return regs;
}

void StoreCell(pc::Machine& machine, uint16_t offset, uint8_t ch, uint8_t attr) {
  machine.memory().Write16(pc::kTextSegment, offset, static_cast<uint16_t>(ch | attr << 8));
}

}  // namespace

void ScreenObject::ScreenSpare1() {}

uint16_t ScreenObject::ScreenSpare2() {
  return 0;
}

ScreenWriter::ScreenWriter(pc::Machine& machine, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2)
    : X1(x1), Y1(y1), X2(x2), Y2(y2), machine_(machine) {}

void ScreenWriter::WriteAttr(uint8_t x, uint8_t y, uint8_t attr, std::string_view s) {
  uint16_t offset = CellOffset(x, y);
  for (const char c : s) {
    StoreCell(machine_, offset, static_cast<uint8_t>(c), attr);
    offset = static_cast<uint16_t>(offset + 2);
  }
}

void ScreenWriter::WriteStripped(uint8_t x, uint8_t y, uint8_t attr, std::string_view s) {
  WriteCoded(x, y, s, attr);
}

void ScreenWriter::PutCell(uint8_t x, uint8_t y, uint8_t attr, uint8_t ch) {
  StoreCell(machine_, CellOffset(x, y), ch, attr);
}

void ScreenWriter::WritePipe(uint8_t x, uint8_t y, std::string_view s) {
  WriteCoded(x, y, s, -1);
}

void ScreenWriter::WriteCoded(uint8_t x, uint8_t y, std::string_view s, int forced) {
  uint8_t attr = forced >= 0 ? static_cast<uint8_t>(forced) : kPipeStartAttribute;
  uint16_t offset = CellOffset(x, y);
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i++];
    if (c != '|') {
      StoreCell(machine_, offset, static_cast<uint8_t>(c), attr);
      offset = static_cast<uint16_t>(offset + 2);
      continue;
    }
    // A code cut short by the end of the string, or one with a character that is no pipe
    // digit, is consumed up to that character without effect.
    if (i >= s.size()) break;
    const int high = PipeDigit(s[i++]);
    if (high < 0 || i >= s.size()) continue;
    const int low = PipeDigit(s[i++]);
    if (low < 0) continue;
    if (forced < 0) attr = static_cast<uint8_t>(high << 4 | low);
  }
}

void ScreenWriter::GotoXY(uint8_t x, uint8_t y) {
  pc::Regs regs;
  regs.ax = 0x0200;  // int 10h AH=02h: set cursor position, page 0 in BH
  regs.set_dh(static_cast<uint8_t>(y - 1));
  regs.set_dl(static_cast<uint8_t>(x - 1));
  machine_.Int(0x10, regs);
}

uint8_t ScreenWriter::WhereX() {
  return static_cast<uint8_t>(ReadCursor(machine_).dl() + 1);
}

uint8_t ScreenWriter::WhereY() {
  return static_cast<uint8_t>(ReadCursor(machine_).dh() + 1);
}

void ScreenWriter::FillWindow(uint8_t attr, uint8_t ch) {
  for (unsigned y = Y1; y <= Y2; ++y) {
    for (unsigned x = X1; x <= X2; ++x) {
      PutCell(static_cast<uint8_t>(x), static_cast<uint8_t>(y), attr, ch);
    }
  }
}

void GiveTimeSlice(pc::Machine& machine, uint8_t multitasker_kind) {
  pc::Regs regs;
  switch (multitasker_kind) {
    case 1:
      regs.ax = 0x1000;  // int 15h AX=1000h: DESQview, give up the time slice
      machine.Int(0x15, regs);
      break;
    case 2:
      regs.ax = 0xEE01;  // int 21h AX=EE01h: DoubleDOS, give away time
      machine.Int(0x21, regs);
      break;
    case 3:
    case 4:
      regs.ax = 0x1680;  // int 2Fh AX=1680h: release the current virtual machine's time slice
      machine.Int(0x2F, regs);
      break;
    case 5:
      regs.bx = 0x000A;  // int 7Ah BX=000Ah: NetWare IPX, relinquish control
      machine.Int(0x7A, regs);
      break;
    default:
      machine.Int(0x28, regs);  // int 28h: DOS idle
      break;
  }
}

KeyboardReader::KeyboardReader(pc::Machine& machine, const uint8_t& multitasker_kind)
    : machine_(machine), multitasker_kind_(multitasker_kind) {}

uint16_t KeyboardReader::ReadKey() {
  // Through the virtual KeyPressed, so that a derived reader decides when waiting ends.
  while (!KeyPressed()) GiveTimeSlice(machine_, multitasker_kind_);
  pc::Regs regs;
  regs.ax = 0x1000;  // int 16h AH=10h: enhanced keyboard read
  machine_.Int(0x16, regs);
  return regs.ax;
}

bool KeyboardReader::KeyPressed() {
  pc::Regs regs;
  regs.ax = 0x1100;  // int 16h AH=11h: enhanced keyboard status, ZF set when none waits
  machine_.Int(0x16, regs);
  return !regs.zero;
}

void KeyboardReader::KeySpare1() {
  pc::Regs regs;
  regs.ax = 0x1200;  // int 10h AH=12h: alternate select, BL as it is
  machine_.Int(0x10, regs);
}

void KeyboardReader::KeySpare2() {}

uint8_t KeyboardReader::KeySpare3(uint16_t) {
  return 0;
}

void BreakHandler(pc::Machine& machine) {
  pc::Memory& memory = machine.memory();
  machine.Cli();
  const uint8_t flag = memory.Read8(pc::kBiosDataSegment, pc::bda::kBreakFlag);
  memory.Write8(pc::kBiosDataSegment, pc::bda::kBreakFlag, static_cast<uint8_t>(flag & 0x0E));
  machine.Sti();
}

ScreenModule::ScreenModule(pc::Machine& machine, const uint8_t& multitasker_kind)
    : machine_(machine),
      writer_memory_(machine.run_time().GetMem(sizeof(ScreenWriter))),
      reader_memory_(machine.run_time().GetMem(sizeof(KeyboardReader))),
      screen_writer_(machine, 1, 1, 80, 25),
      keyboard_reader_(machine, multitasker_kind) {
  InstallBreakHook();
}

void ScreenModule::InstallBreakHook() {
  if (break_hook_installed_) return;
  pc::Regs regs;
  regs.ax = 0x251B;  // int 21h AH=25h: set the vector of int 1Bh
  regs.handler = BreakHandler;
  machine_.Int(0x21, regs);
  break_hook_installed_ = true;
}

}  // namespace emag::screen
