/*
 * Keeps the key queue as a ring in emulated BIOS memory, with no copy in the object, so code that
 * edits those words changes the queue. Push writes at the tail, Peek and Pop read at the head, and
 * equal pointers mean empty. Reset must run before the first use to set the pointers.
 */
#include "src/pc/keyboard.h"

#include "src/pc/memory.h"

namespace emag::pc {

namespace {
constexpr uint16_t kBufferStart = bda::kKeyboardBuffer;     // 001Eh
constexpr uint16_t kBufferEnd = bda::kKeyboardBuffer + 32;  // 003Eh, one past the last slot

// Wraps by the constants, not by the bounds Reset stores in memory: 003Ch steps to 003Eh, which
// becomes 001Eh.
uint16_t Next(uint16_t at) {
  at = static_cast<uint16_t>(at + 2);
  return at >= kBufferEnd ? kBufferStart : at;
}
}  // namespace

void Keyboard::Reset() {
  memory_.Write16(kBiosDataSegment, bda::kKeyboardBufferStart, kBufferStart);
  memory_.Write16(kBiosDataSegment, bda::kKeyboardBufferEnd, kBufferEnd);
  Clear();
}

void Keyboard::Clear() {
  memory_.Write16(kBiosDataSegment, bda::kKeyboardHead, kBufferStart);
  memory_.Write16(kBiosDataSegment, bda::kKeyboardTail, kBufferStart);
}

bool Keyboard::Push(uint16_t key_word) {
  const uint16_t head = memory_.Read16(kBiosDataSegment, bda::kKeyboardHead);
  const uint16_t tail = memory_.Read16(kBiosDataSegment, bda::kKeyboardTail);
  const uint16_t next = Next(tail);
  // Moving the tail onto the head would make a full ring look empty.
  if (next == head) return false;
  memory_.Write16(kBiosDataSegment, tail, key_word);
  memory_.Write16(kBiosDataSegment, bda::kKeyboardTail, next);
  return true;
}

std::optional<uint16_t> Keyboard::Peek() const {
  const uint16_t head = memory_.Read16(kBiosDataSegment, bda::kKeyboardHead);
  const uint16_t tail = memory_.Read16(kBiosDataSegment, bda::kKeyboardTail);
  if (head == tail) return std::nullopt;
  return memory_.Read16(kBiosDataSegment, head);
}

std::optional<uint16_t> Keyboard::Pop() {
  const auto word = Peek();
  // Tests presence, not value: the 0000h word that CtrlBreak pushes is removed like any other.
  if (word) {
    const uint16_t head = memory_.Read16(kBiosDataSegment, bda::kKeyboardHead);
    memory_.Write16(kBiosDataSegment, bda::kKeyboardHead, Next(head));
  }
  return word;
}

std::vector<uint16_t> Keyboard::Waiting() const {
  std::vector<uint16_t> words;
  uint16_t at = memory_.Read16(kBiosDataSegment, bda::kKeyboardHead);
  const uint16_t tail = memory_.Read16(kBiosDataSegment, bda::kKeyboardTail);
  // The cap of 16 ends the walk even if the pointers in memory were altered so that `at` never
  // meets the tail.
  while (at != tail && words.size() < 16) {
    words.push_back(memory_.Read16(kBiosDataSegment, at));
    at = Next(at);
  }
  return words;
}

}  // namespace emag::pc
