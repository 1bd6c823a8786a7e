// The machine's core: start-up state, the clock, port decoding and the interrupt dispatch.
// The services themselves live in bios_video.cpp, bios_services.cpp and dos_services.cpp.
#include "src/pc/machine.h"

#include <algorithm>
#include <iostream>

namespace emag::pc {

Machine::Machine(MachineConfig config)
    : config_(std::move(config)),
      vga_(config_.ega_bios),
      keyboard_(memory_),
      dos_(config_.data_dir, config_.memory_files, config_.hidden_names),
      run_time_(*this, config_.heap_bytes),
      console_(*this),
      standard_output_(&std::cout) {
  InitBiosDataArea();
  SetMode(0x03);
  if (config_.video_mode != 0x03) {
    // Started from a graphics mode: only what the program can see of it is kept.
    memory_.Write8(kBiosDataSegment, bda::kVideoMode, config_.video_mode);
    vga_.SetGraphicsMode(true);
  }
  if (config_.screen) {
    const auto& cells = *config_.screen;
    memory_.CopyToText(0, cells.data(), std::min<size_t>(cells.size(), 4000));
  }
  SetCursorPosition(0, static_cast<uint8_t>(config_.cursor_row - 1),
                    static_cast<uint8_t>(config_.cursor_column - 1));
  last_call_ = {};
}

void Machine::InitBiosDataArea() {
  for (uint16_t offset = 0; offset < kBiosDataBytes; ++offset) {
    memory_.Write8(kBiosDataSegment, offset, 0);
  }
  // Equipment word: 80x25 colour display, no diskette drives worth naming.
  memory_.Write16(kBiosDataSegment, 0x10, 0x0020);
  memory_.Write16(kBiosDataSegment, 0x13, 640);  // KB of conventional memory
  keyboard_.Reset();
}

int Machine::Run(const std::function<void(Machine&)>& program) {
  running_ = true;
  exit_code_.reset();
  stop_code_.reset();
  pending_termination_.reset();
  SaveVectors();
  int code = 0;
  try {
    program(*this);
    run_time_.Halt(0);
  } catch (const ProgramTermination& termination) {
    code = termination.exit_code;
  }
  RestoreVectors();
  dos_.CloseAll();
  running_ = false;
  exit_code_ = code;
  return code;
}

void Machine::SaveVectors() {
  saved_vectors_ = vectors_;
}

void Machine::RestoreVectors() {
  auto restore = [this](uint8_t number) { vectors_[number] = saved_vectors_[number]; };
  for (int number : {0x00, 0x02, 0x1B, 0x21, 0x23, 0x24, 0x75}) {
    restore(static_cast<uint8_t>(number));
  }
  for (uint8_t number = 0x34; number <= 0x3F; ++number) restore(number);
}

void Machine::Stop(int exit_code) {
  if (running_) stop_code_ = exit_code;
}

void Machine::CheckStop() {
  if (!running_) return;
  if (stop_code_) throw ProgramTermination{*stop_code_};
  if (pending_termination_) {
    const int code = *pending_termination_;
    pending_termination_.reset();
    run_time_.Halt(code);
  }
}

void Machine::CtrlBreak() {
  keyboard_.Clear();
  keyboard_.Push(0x0000);
  memory_.Write8(kBiosDataSegment, bda::kBreakFlag,
                 static_cast<uint8_t>(memory_.Read8(kBiosDataSegment, bda::kBreakFlag) | 0x80));
  if (InterruptHandler handler = vectors_[0x1B]) handler(*this);
}

// ---- The clock ----

uint8_t Machine::InputStatus1() const {
  const uint64_t current_line = line();
  uint8_t status = 0;
  // The display-enable bit is not tracked line by line: it reads 1 for the whole of the
  // lines below the picture, which is all that a program waiting for the retrace can tell.
  if (current_line >= kDisplayedLines) status |= input_status::kDisplayDisabled;
  if (current_line >= kRetraceStartLine && current_line < kRetraceEndLine) {
    status |= input_status::kVerticalRetrace;
  }
  return status;
}

void Machine::Advance(uint64_t dots) {
  const uint64_t target = now_dots_ + dots;
  while (true) {
    const uint64_t frame_start = (now_dots_ / kDotsPerFrame) * kDotsPerFrame;
    const uint64_t retrace_start = frame_start + kRetraceStartLine * kDotsPerLine;
    const uint64_t retrace_end = frame_start + kRetraceEndLine * kDotsPerLine;
    const uint64_t frame_end = frame_start + kDotsPerFrame;
    uint64_t event = frame_end;
    if (now_dots_ < retrace_start) {
      event = retrace_start;
    } else if (now_dots_ < retrace_end) {
      event = retrace_end;
    }
    if (event > target) break;
    now_dots_ = event;
    if (event == retrace_start) {
      vga_.LatchAtRetraceStart();
    } else if (event == retrace_end) {
      vga_.LatchAtRetraceEnd();
    } else if (host_ != nullptr) {
      host_->OnFrameBoundary(*this, frame());
      if (running_ && stop_code_) throw ProgramTermination{*stop_code_};
    }
  }
  now_dots_ = target;
}

void Machine::AdvanceToNextFrame() {
  const uint64_t next = (now_dots_ / kDotsPerFrame + 1) * kDotsPerFrame;
  Advance(next - now_dots_);
}

void Machine::Cost(uint64_t dots) {
  Advance(dots);
}

// ---- Ports ----

namespace {
// The lines at which some bit of input status 1 changes.
constexpr uint64_t kStatusChangeLines[] = {kDisplayedLines, kRetraceStartLine, kRetraceEndLine,
                                           kLinesPerFrame};
}  // namespace

uint8_t Machine::In8(uint16_t port) {
  CheckStop();
  uint8_t status = 0;
  if (port == port::kInputStatus1) {
    status = InputStatus1();
    if (last_call_.kind == LastCall::Kind::kPortRead && last_call_.port == port &&
        last_call_.answer == status) {
      // The same poll again would read the same bits: move on to the next change.
      const uint64_t frame_start = (now_dots_ / kDotsPerFrame) * kDotsPerFrame;
      for (uint64_t change_line : kStatusChangeLines) {
        const uint64_t at = frame_start + change_line * kDotsPerLine;
        if (at > now_dots_) {
          Advance(at - now_dots_);
          break;
        }
      }
      status = InputStatus1();
    }
  }
  last_call_ = {LastCall::Kind::kPortRead, port, status};
  const uint8_t value = vga_.In(port, status);
  Cost(kPortAccessDots);
  return value;
}

uint16_t Machine::In16(uint16_t port) {
  const uint8_t low = In8(port);
  return static_cast<uint16_t>(low | (In8(static_cast<uint16_t>(port + 1)) << 8));
}

void Machine::Out8(uint16_t port, uint8_t value) {
  CheckStop();
  last_call_ = {};
  vga_.Out(port, value);
  Cost(kPortAccessDots);
}

void Machine::Out16(uint16_t port, uint16_t value) {
  CheckStop();
  last_call_ = {};
  vga_.Out(port, static_cast<uint8_t>(value));
  vga_.Out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
  Cost(kPortAccessDots);
}

// ---- Interrupts ----

void Machine::Int(uint8_t vector, Regs& regs) {
  CheckStop();
  // Int 16h keeps last_call_ itself, for the keyboard poll rule; every other call ends a poll.
  if (vector != 0x16) last_call_ = {};
  switch (vector) {
    case 0x10:
      Int10(regs);
      Cost(kBiosCallDots);
      break;
    case 0x15:
      Int15(regs);
      Cost(kBiosCallDots);
      break;
    case 0x16:
      Int16(regs);
      Cost(kBiosCallDots);
      break;
    case 0x21:
      Int21(regs);
      Cost(kDosCallDots);
      break;
    case 0x28:  // DOS idle
      Idle();
      break;
    case 0x2F:
      Int2F(regs);
      Cost(kDosCallDots);
      break;
    case 0x7A:  // IPX: BX=000Ah relinquishes control
      if (config_.environments.netware && regs.bx == 0x000A) Idle();
      break;
    default:
      if (InterruptHandler handler = vectors_[vector]) handler(*this);
      Cost(kBiosCallDots);
      break;
  }
}

void Machine::Idle() {
  // Every idle service of the environments is "idle until the next event"; keys arrive only
  // at frame boundaries, so the next event is the next frame.
  AdvanceToNextFrame();
}

}  // namespace emag::pc
