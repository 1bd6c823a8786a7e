// The BIOS keyboard buffer: 16 word slots at 0040:001E-003D with head and tail pointers at
// 0040:001A and 0040:001C. One slot always stays free, so it holds 15 key words; a key typed into
// a full buffer is lost, as the BIOS loses it (with a beep nobody hears here).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace emag::pc {

class Memory;

class Keyboard {
 public:
  explicit Keyboard(Memory& memory) : memory_(memory) {}

  void Reset();                  // empty buffer, pointers as the BIOS sets them at boot
  bool Push(uint16_t key_word);  // false when the buffer was full and the key is lost
  std::optional<uint16_t> Peek() const;
  std::optional<uint16_t> Pop();
  void Clear();
  std::vector<uint16_t> Waiting() const;  // the waiting words, oldest first

 private:
  Memory& memory_;
};

}  // namespace emag::pc
