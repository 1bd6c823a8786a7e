// The typed BIOS and DOS calls: the registers each loads for its interrupt, and how it reads the
// answer, against a platform that records the calls and answers as a test tells it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/pc/bios_calls.h"
#include "src/pc/dos_calls.h"
#include "src/pc/machine.h"

namespace emag::pc {
namespace {

struct Call {
  uint8_t vector;
  Regs regs;
};

class RecordingPlatform final : public Platform {
 public:
  void Int(uint8_t vector, Regs& regs) override {
    calls.push_back({vector, regs});
    if (answer) answer(regs);
  }
  uint8_t In8(uint16_t) override { return 0; }
  uint16_t In16(uint16_t) override { return 0; }
  void Out8(uint16_t, uint8_t) override {}
  void Out16(uint16_t, uint16_t) override {}
  void Cli() override {}
  void Sti() override {}
  Memory& memory() override { return machine_.memory(); }
  RunTime& run_time() override { return machine_.run_time(); }
  Console& console() override { return machine_.console(); }

  std::vector<Call> calls;
  std::function<void(Regs&)> answer;

 private:
  Machine machine_;
};

void Handler(Platform&) {}

TEST(TypedCalls, LoadTheRegistersOfTheirService) {
  static const uint8_t kTable[3] = {1, 2, 3};
  static uint8_t buffer[8];
  const struct {
    const char* name;
    std::function<void(Platform&)> call;
    uint8_t vector;
    uint16_t ax, bx, cx, dx;
    const void* source;
    void* target;
  } kCases[] = {
      {"set mode 3", [](Platform& p) { bios::SetVideoMode(p, 0x03); }, 0x10, 0x0003, 0, 0, 0,
       nullptr, nullptr},
      {"cursor off", [](Platform& p) { bios::SetCursorShape(p, 0x2000); }, 0x10, 0x0100, 0, 0x2000,
       0, nullptr, nullptr},
      {"cursor to row 24, column 79", [](Platform& p) { bios::SetCursorPosition(p, 24, 79); }, 0x10,
       0x0200, 0, 0, 0x184F, nullptr, nullptr},
      {"read cursor", [](Platform& p) { bios::ReadCursor(p); }, 0x10, 0x0300, 0, 0, 0, nullptr,
       nullptr},
      {"bright backgrounds", [](Platform& p) { bios::SetBlink(p, 0); }, 0x10, 0x1003, 0, 0, 0,
       nullptr, nullptr},
      {"DAC block", [](Platform& p) { bios::SetDacBlock(p, 5, 1, kTable); }, 0x10, 0x1012, 5, 1, 0,
       kTable, nullptr},
      {"read DAC block", [](Platform& p) { bios::ReadDacBlock(p, 0, 256, buffer); }, 0x10, 0x1017,
       0, 256, 0, nullptr, buffer},
      {"user font", [](Platform& p) { bios::LoadUserFont(p, kTable, 256, 0, 16, 0); }, 0x10, 0x1110,
       0x1000, 256, 0, kTable, nullptr},
      {"EGA information", [](Platform& p) { bios::EgaInformation(p); }, 0x10, 0x1200, 0xFF10, 0, 0,
       nullptr, nullptr},
      {"wait 1.5 s", [](Platform& p) { bios::Wait(p, 1'500'000); }, 0x15, 0x8600, 0, 0x0016, 0xE360,
       nullptr, nullptr},
      {"DESQview pause", [](Platform& p) { bios::DesqviewPause(p); }, 0x15, 0x1000, 0, 0, 0,
       nullptr, nullptr},
      {"read key", [](Platform& p) { bios::ReadKey(p); }, 0x16, 0x1000, 0, 0, 0, nullptr, nullptr},
      {"key waiting", [](Platform& p) { bios::KeyWaiting(p); }, 0x16, 0x1100, 0, 0, 0, nullptr,
       nullptr},
      {"open", [](Platform& p) { dos::Open(p, "A.DAT", 0x40); }, 0x21, 0x3D40, 0, 0, 0, "A.DAT",
       nullptr},
      {"close", [](Platform& p) { dos::Close(p, 7); }, 0x21, 0x3E00, 7, 0, 0, nullptr, nullptr},
      {"read", [](Platform& p) { dos::Read(p, 7, buffer, 8); }, 0x21, 0x3F00, 7, 8, 0, nullptr,
       buffer},
      {"seek 70,000 from the start", [](Platform& p) { dos::Seek(p, 7, 0, 70'000); }, 0x21, 0x4200,
       7, 0x0001, 0x1170, nullptr, nullptr},
      {"seek to the end", [](Platform& p) { dos::Seek(p, 7, 2, 0); }, 0x21, 0x4202, 7, 0, 0,
       nullptr, nullptr},
      {"DOS version", [](Platform& p) { dos::VersionMajor(p); }, 0x21, 0x3001, 0, 0, 0, nullptr,
       nullptr},
      {"DESQview check", [](Platform& p) { dos::DesqviewCheck(p); }, 0x21, 0x2B01, 0, 0x4445,
       0x5351, nullptr, nullptr},
      {"DoubleDOS check", [](Platform& p) { dos::DoubleDosCheck(p); }, 0x21, 0xE400, 0, 0, 0,
       nullptr, nullptr},
      {"DoubleDOS time", [](Platform& p) { dos::DoubleDosGiveAwayTime(p); }, 0x21, 0xEE01, 0, 0, 0,
       nullptr, nullptr},
      {"DOS idle", [](Platform& p) { dos::Idle(p); }, 0x28, 0, 0, 0, 0, nullptr, nullptr},
      {"Windows check", [](Platform& p) { dos::WindowsEnhancedCheck(p); }, 0x2F, 0x1600, 0, 0, 0,
       nullptr, nullptr},
      {"release time slice", [](Platform& p) { dos::ReleaseTimeSlice(p); }, 0x2F, 0x1680, 0, 0, 0,
       nullptr, nullptr},
      {"IPX check", [](Platform& p) { dos::IpxCheck(p); }, 0x2F, 0x7A00, 0, 0, 0, nullptr, nullptr},
      {"IPX relinquish", [](Platform& p) { dos::IpxRelinquishControl(p); }, 0x7A, 0, 0x000A, 0, 0,
       nullptr, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordingPlatform platform;
    c.call(platform);
    ASSERT_EQ(platform.calls.size(), 1u);
    const Call& call = platform.calls[0];
    EXPECT_EQ(call.vector, c.vector);
    EXPECT_EQ(call.regs.ax, c.ax);
    EXPECT_EQ(call.regs.bx, c.bx);
    EXPECT_EQ(call.regs.cx, c.cx);
    EXPECT_EQ(call.regs.dx, c.dx);
    EXPECT_EQ(call.regs.source, c.source);
    EXPECT_EQ(call.regs.target, c.target);
    EXPECT_EQ(call.regs.handler, nullptr);
  }

  RecordingPlatform platform;
  dos::SetVector(platform, 0x1B, Handler);
  ASSERT_EQ(platform.calls.size(), 1u);
  EXPECT_EQ(platform.calls[0].regs.ax, 0x251B);
  EXPECT_EQ(platform.calls[0].regs.handler, &Handler);
}

TEST(TypedCalls, ReadTheAnswerFromTheRegisters) {
  RecordingPlatform platform;
  platform.answer = [](Regs& r) {
    r.ax = 0x1234;
    r.bx = 0x0003;
    r.cx = 0x0D0E;
    r.dx = 0x0001;
  };
  const bios::CursorState cursor = bios::ReadCursor(platform);
  EXPECT_EQ(cursor.row, 0x00);
  EXPECT_EQ(cursor.column, 0x01);
  EXPECT_EQ(cursor.shape, 0x0D0E);
  EXPECT_EQ(bios::EgaInformation(platform), 0x0003);
  EXPECT_EQ(bios::ReadKey(platform), 0x1234);
  EXPECT_EQ(dos::Open(platform, "A.DAT", 0x40), 0x1234);
  EXPECT_EQ(dos::Read(platform, 5, nullptr, 0), 0x1234);
  EXPECT_EQ(dos::Seek(platform, 5, 2, 0), 0x0001'1234u);  // DX:AX
  EXPECT_EQ(dos::VersionMajor(platform), 0x34);           // AL
  EXPECT_TRUE(bios::KeyWaiting(platform));                // ZF clear

  // DOS reports a failure with the carry flag, the error code in AX.
  platform.answer = [](Regs& r) {
    r.carry = true;
    r.zero = true;
    r.ax = 0x0002;
  };
  EXPECT_FALSE(dos::Open(platform, "MISSING.DAT", 0x40));
  EXPECT_FALSE(dos::Read(platform, 5, nullptr, 0));
  EXPECT_FALSE(dos::Seek(platform, 5, 0, 0));
  EXPECT_FALSE(bios::KeyWaiting(platform));  // ZF set: no key
}

}  // namespace
}  // namespace emag::pc
