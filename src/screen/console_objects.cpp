#include "src/screen/console_objects.h"

#include "src/dosenv/multitasker.h"
#include "src/pc/bios_calls.h"
#include "src/pc/dos_calls.h"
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

void StoreCell(pc::Platform& platform, uint16_t offset, uint8_t ch, uint8_t attr) {
  platform.memory().Write16(pc::kTextSegment, offset, static_cast<uint16_t>(ch | attr << 8));
}

}  // namespace

void ScreenObject::ScreenSpare1() {}

uint16_t ScreenObject::ScreenSpare2() {
  return 0;
}

ScreenWriter::ScreenWriter(pc::Platform& platform, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2)
    : X1(x1), Y1(y1), X2(x2), Y2(y2), platform_(platform) {}

void ScreenWriter::WriteAttr(uint8_t x, uint8_t y, uint8_t attr, std::string_view s) {
  uint16_t offset = CellOffset(x, y);
  for (const char c : s) {
    StoreCell(platform_, offset, static_cast<uint8_t>(c), attr);
    offset = static_cast<uint16_t>(offset + 2);
  }
}

void ScreenWriter::WriteStripped(uint8_t x, uint8_t y, uint8_t attr, std::string_view s) {
  WriteCoded(x, y, s, attr);
}

void ScreenWriter::PutCell(uint8_t x, uint8_t y, uint8_t attr, uint8_t ch) {
  StoreCell(platform_, CellOffset(x, y), ch, attr);
}

void ScreenWriter::WritePipe(uint8_t x, uint8_t y, std::string_view s) {
  WriteCoded(x, y, s, -1);
}

void ScreenWriter::WriteCoded(uint8_t x, uint8_t y, std::string_view s, int forced) {
  uint8_t attr = forced >= 0 ? static_cast<uint8_t>(forced) : kPipeStartAttribute;
  uint16_t offset = CellOffset(x, y);
  WalkPipeCodes(
      s,
      [&](char c) {
        StoreCell(platform_, offset, static_cast<uint8_t>(c), attr);
        offset = static_cast<uint16_t>(offset + 2);
      },
      [&](uint8_t code) {
        if (forced < 0) attr = code;
      });
}

std::string PipeCodesRemoved(std::string_view s) {
  std::string text;
  WalkPipeCodes(
      s, [&](char c) { text.push_back(c); }, [](uint8_t) {});
  return text;
}

void ScreenWriter::GotoXY(uint8_t x, uint8_t y) {
  pc::bios::SetCursorPosition(platform_, static_cast<uint8_t>(y - 1), static_cast<uint8_t>(x - 1));
}

uint8_t ScreenWriter::WhereX() {
  return static_cast<uint8_t>(pc::bios::ReadCursor(platform_).column + 1);
}

uint8_t ScreenWriter::WhereY() {
  return static_cast<uint8_t>(pc::bios::ReadCursor(platform_).row + 1);
}

void ScreenWriter::FillWindow(uint8_t attr, uint8_t ch) {
  for (unsigned y = Y1; y <= Y2; ++y) {
    for (unsigned x = X1; x <= X2; ++x) {
      PutCell(static_cast<uint8_t>(x), static_cast<uint8_t>(y), attr, ch);
    }
  }
}

void GiveTimeSlice(pc::Platform& platform, uint8_t multitasker_kind) {
  using namespace dosenv::multitasker_kind;
  switch (multitasker_kind) {
    case kDesqview:
      pc::bios::DesqviewPause(platform);
      break;
    case kDoubleDos:
      pc::dos::DoubleDosGiveAwayTime(platform);
      break;
    case kWindowsEnhanced:
    case kOs2:
      pc::dos::ReleaseTimeSlice(platform);
      break;
    case kNetware:
      pc::dos::IpxRelinquishControl(platform);
      break;
    default:
      pc::dos::Idle(platform);
      break;
  }
}

KeyboardReader::KeyboardReader(pc::Platform& platform, const uint8_t& multitasker_kind)
    : platform_(platform), multitasker_kind_(multitasker_kind) {}

uint16_t KeyboardReader::ReadKey() {
  // Through the virtual KeyPressed, so that a derived reader decides when waiting ends.
  while (!KeyPressed()) GiveTimeSlice(platform_, multitasker_kind_);
  return pc::bios::ReadKey(platform_);
}

bool KeyboardReader::KeyPressed() {
  return pc::bios::KeyWaiting(platform_);
}

void KeyboardReader::KeySpare1() {
  pc::bios::AlternateSelect(platform_, 0);
}

void KeyboardReader::KeySpare2() {}

uint8_t KeyboardReader::KeySpare3(uint16_t) {
  return 0;
}

void BreakHandler(pc::Platform& platform) {
  pc::Memory& memory = platform.memory();
  platform.Cli();
  const uint8_t flag = memory.Read8(pc::kBiosDataSegment, pc::bda::kBreakFlag);
  memory.Write8(pc::kBiosDataSegment, pc::bda::kBreakFlag, static_cast<uint8_t>(flag & 0x0E));
  platform.Sti();
}

ScreenModule::ScreenModule(pc::Platform& platform, const uint8_t& multitasker_kind)
    : platform_(platform),
      writer_memory_(platform.run_time().GetMem(sizeof(ScreenWriter))),
      reader_memory_(platform.run_time().GetMem(sizeof(KeyboardReader))),
      screen_writer_(platform, 1, 1, 80, 25),
      keyboard_reader_(platform, multitasker_kind) {
  InstallBreakHook();
}

void ScreenModule::InstallBreakHook() {
  if (break_hook_installed_) return;
  pc::dos::SetVector(platform_, 0x1B, BreakHandler);
  break_hook_installed_ = true;
}

}  // namespace emag::screen
