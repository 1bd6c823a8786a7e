// The program's run time: its heap, its termination with an exit code and its start-up
// processor check, as a Pascal run time of the time provided them on DOS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace emag::pc {

class Machine;

// Thrown through the program when it ends (normally, by a run-time error, or because the host
// stopped it); Machine::Run catches it. The program must not catch it.
struct ProgramTermination {
  int exit_code = 0;
};

class RunTime;

// A block of the program's heap. It goes back to the heap when released or destroyed.
class HeapBlock {
 public:
  HeapBlock() = default;
  HeapBlock(HeapBlock&& other) noexcept;
  HeapBlock& operator=(HeapBlock&& other) noexcept;
  ~HeapBlock() { Release(); }

  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }
  void Release();

 private:
  friend class RunTime;
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
  RunTime* owner_ = nullptr;
};

class RunTime {
 public:
  RunTime(Machine& machine, size_t heap_bytes) : machine_(machine), heap_bytes_(heap_bytes) {}

  // A zero-filled block; a request the heap cannot meet ends the program with run-time error
  // 203 (heap overflow).
  HeapBlock GetMem(size_t size);
  size_t heap_used() const { return heap_used_; }

  // Ends the program: the interrupt vectors it changed are put back and its files closed.
  [[noreturn]] void Halt(int exit_code);
  // Ends the program with `exit_code` at its next call into the machine, as a run time's break
  // check does: for an interrupt handler, which must not unwind the program itself.
  void HaltAtNextCall(int exit_code);
  // Writes "Runtime error N" to standard output and ends the program with exit code N.
  [[noreturn]] void RunError(int code);
  // The start-up check of code built for the 80186: on an 8086 it writes "CPU > 8086 required"
  // to standard output and ends the program with exit code 254.
  void CheckProcessor();

 private:
  friend class HeapBlock;
  // Rounded up to the 8-byte granules a real-mode heap hands out.
  static size_t Granules(size_t size) { return (size + 7) & ~static_cast<size_t>(7); }
  Machine& machine_;
  size_t heap_bytes_;
  size_t heap_used_ = 0;
};

}  // namespace emag::pc
