// The run time's heap, its termination and its start-up processor check.
//
// The heap is host memory, but it is counted as the real-mode heap would count it: every block
// takes whole 8-byte granules out of the conventional memory the machine leaves free, so a run
// that would have run out of memory on DOS runs out here too.
#include "src/pc/run_time.h"

#include <ostream>
#include <utility>

#include "src/pc/machine.h"

namespace emag::pc {

namespace {
constexpr int kHeapOverflow = 203;
constexpr int kProcessorTooOld = 254;
}  // namespace

HeapBlock::HeapBlock(HeapBlock&& other) noexcept
    : data_(std::move(other.data_)),
      size_(std::exchange(other.size_, 0)),
      owner_(std::exchange(other.owner_, nullptr)) {}

HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    owner_ = std::exchange(other.owner_, nullptr);
  }
  return *this;
}

void HeapBlock::Release() {
  if (owner_ != nullptr) owner_->heap_used_ -= RunTime::Granules(size_);
  data_.reset();
  size_ = 0;
  owner_ = nullptr;
}

HeapBlock RunTime::GetMem(size_t size) {
  const size_t granules = Granules(size);
  if (granules < size || granules > heap_bytes_ - heap_used_) RunError(kHeapOverflow);
  HeapBlock block;
  block.data_ = std::make_unique<uint8_t[]>(size);  // value-initialised: all zero
  block.size_ = size;
  block.owner_ = this;
  heap_used_ += granules;
  return block;
}

void RunTime::Halt(int exit_code) {
  machine_.RestoreVectors();
  machine_.dos().CloseAll();
  // DOS keeps only the low byte of a process's exit code (AL of int 21h AH=4Ch).
  throw ProgramTermination{exit_code & 0xFF};
}

void RunTime::HaltAtNextCall(int exit_code) {
  machine_.RequestTermination(exit_code);
}

void RunTime::RunError(int code) {
  machine_.standard_output() << "Runtime error " << code << '\n' << std::flush;
  Halt(code);
}

void RunTime::CheckProcessor() {
  if (machine_.config().cpu != Cpu::k8086) return;
  // On DOS the line ends in CR LF; the host's standard output is a Linux stream.
  machine_.standard_output() << "CPU > 8086 required\n" << std::flush;
  Halt(kProcessorTooOld);
}

}  // namespace emag::pc
