// The emulated PC: memory, ports, the VGA adapter, the BIOS, DOS, the run time and the clock.
//
// The program runs on the host's stack and reaches the machine only through these calls. Each
// call costs emulated time (timing.h); time advances nowhere else. Crossing a frame boundary
// calls the host, which delivers keys there. A poll that repeats the previous call and would
// get the same answer moves the clock on to the moment the answer can change (the next change
// of input status 1, the next frame boundary for an empty keyboard check or an idle service),
// so waiting costs the host nothing and a headless run never steps through a wait.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "src/pc/config.h"
#include "src/pc/console.h"
#include "src/pc/dos.h"
#include "src/pc/host.h"
#include "src/pc/keyboard.h"
#include "src/pc/memory.h"
#include "src/pc/platform.h"
#include "src/pc/regs.h"
#include "src/pc/run_time.h"
#include "src/pc/timing.h"
#include "src/pc/vga.h"

namespace emag::pc {

// The program sees the machine as its Platform; everything else here is for hosts and tests.
class Machine final : public Platform {
 public:
  explicit Machine(MachineConfig config = {});

  // Runs the program until it ends and returns its exit code. Standard output of the program
  // (run-time messages) goes to `standard_output`.
  int Run(const std::function<void(Machine&)>& program);

  // The platform (platform.h).
  void Int(uint8_t vector, Regs& regs) override;
  uint8_t In8(uint16_t port) override;
  uint16_t In16(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;
  void Out16(uint16_t port, uint16_t value) override;
  // The machine has no asynchronous interrupts, so these only keep the program's critical
  // sections visible.
  void Cli() override { interrupts_enabled_ = false; }
  void Sti() override { interrupts_enabled_ = true; }
  Memory& memory() override { return memory_; }
  RunTime& run_time() override { return run_time_; }
  Console& console() override { return console_; }

  // Hosts and tests.
  const Memory& memory() const { return memory_; }
  VgaAdapter& vga() { return vga_; }
  const VgaAdapter& vga() const { return vga_; }
  Keyboard& keyboard() { return keyboard_; }
  Dos& dos() { return dos_; }
  const MachineConfig& config() const { return config_; }

  // The clock.
  uint64_t now_dots() const { return now_dots_; }
  uint64_t frame() const { return now_dots_ / kDotsPerFrame; }  // frames completed
  uint64_t line() const { return (now_dots_ % kDotsPerFrame) / kDotsPerLine; }
  uint8_t InputStatus1() const;  // the clock's bits of port 3DAh at this moment
  // Moves the clock on, latching the adapter and calling the host at each frame boundary.
  void Advance(uint64_t dots);
  void AdvanceToNextFrame();

  // Hosts.
  void SetHost(Host* host) { host_ = host; }
  // Ends the program from outside (window closed, script ran out): it unwinds from its next
  // call into the machine, and Run returns `exit_code`.
  void Stop(int exit_code);
  // The BIOS's Ctrl-Break sequence: buffer emptied, a 0000h word stored, 0040:0071 bit 7 set,
  // int 1Bh called.
  void CtrlBreak();
  bool program_running() const { return running_; }
  std::optional<int> exit_code() const { return exit_code_; }
  // How many DAC block writes (int 10h AX=1012h) the machine has served, for tests of fades.
  uint64_t dac_block_writes() const { return dac_block_writes_; }

  // Interrupt vectors that hold a host function (nullptr: the BIOS's IRET).
  InterruptHandler vector(uint8_t number) const { return vectors_[number]; }
  void set_vector(uint8_t number, InterruptHandler handler) { vectors_[number] = handler; }
  void SaveVectors();     // at program start
  void RestoreVectors();  // at termination: 00h, 02h, 1Bh, 21h, 23h, 24h, 34h-3Fh, 75h

  std::ostream& standard_output() { return *standard_output_; }
  void set_standard_output(std::ostream& out) { standard_output_ = &out; }

  // Throws ProgramTermination when the host asked to stop or a break handler ended the
  // program; every platform call checks this first.
  void CheckStop();
  void RequestTermination(int exit_code) { pending_termination_ = exit_code; }

 private:
  // The previous platform call, when it was a poll that the poll rule may repeat, and what it
  // answered.
  struct LastCall {
    enum class Kind : uint8_t { kOther, kPortRead, kEmptyKeyboardCheck };
    Kind kind = Kind::kOther;
    uint16_t port = 0;   // kPortRead
    uint8_t answer = 0;  // kPortRead: the clock's bits of input status 1
  };
  void Cost(uint64_t dots);
  void Int10(Regs& regs);
  void PaletteService(Regs& regs);  // int 10h AH=10h
  // The video BIOS's services, as Int10 and PaletteService decode them.
  void LoadUserFont(uint8_t first, uint16_t count, uint8_t bytes_per_glyph, uint8_t block,
                    const uint8_t* glyphs, bool recompute);                  // AX=1100h, 1110h
  void SetBlinkAttribute(bool blink);                                        // AX=1003h
  void SetDacBlock(uint16_t first, uint16_t count, const uint8_t* colours);  // AX=1012h
  void ReadDacBlock(uint16_t first, uint16_t count, uint8_t* colours);       // AX=1017h
  void Int15(Regs& regs);
  void Int16(Regs& regs);
  void Int21(Regs& regs);
  void Int2F(Regs& regs);
  void Idle();
  void SetMode(uint8_t mode);
  void SetCursorShape(uint16_t shape);
  void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);
  void InitBiosDataArea();

  MachineConfig config_;
  Memory memory_;
  VgaAdapter vga_;
  Keyboard keyboard_;
  Dos dos_;
  RunTime run_time_;
  Console console_;
  Host* host_ = nullptr;
  std::ostream* standard_output_;
  std::array<InterruptHandler, 256> vectors_{};
  std::array<InterruptHandler, 256> saved_vectors_{};
  uint64_t now_dots_ = 0;
  uint64_t dac_block_writes_ = 0;
  LastCall last_call_;
  bool interrupts_enabled_ = true;
  bool running_ = false;
  std::optional<int> exit_code_;
  std::optional<int> stop_code_;
  std::optional<int> pending_termination_;
};

}  // namespace emag::pc
