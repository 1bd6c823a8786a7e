// The console objects: the screen writer, which writes strings and cells straight into screen
// memory and moves the hardware cursor, and the keyboard reader, which waits for keys through
// the BIOS. Also the idle call made while a key is awaited, the Ctrl-Break hook, and the
// module that creates the one instance of each that the whole program shares.
//
// Positions are a column X and a row Y, both from 1. The cell (X, Y) lies at byte offset
// (Y - 1) * 160 + (X - 1) * 2 of the colour text window. No operation checks a position:
// text that runs past column 80 continues on the next row, and callers keep their writes
// inside screen memory.
//
// A pipe code is "|" and two uppercase hexadecimal digits inside a display string; it sets the
// attribute (background digit first) of the characters after it and takes no cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "src/pc/platform.h"
#include "src/pc/run_time.h"

namespace emag::screen {

// The root of the console objects. Its destructor is the objects' Done.
class ConsoleObject {
 public:
  ConsoleObject() = default;
  virtual ~ConsoleObject() = default;
  ConsoleObject(const ConsoleObject&) = delete;
  ConsoleObject& operator=(const ConsoleObject&) = delete;
};

class ScreenObject : public ConsoleObject {
 public:
  // Spare slots the reader's objects reserve in their table of operations. They keep their
  // places (and the slots after them theirs), so that every operation keeps its slot number,
  // though nothing calls them.
  virtual void ScreenSpare1();
  virtual uint16_t ScreenSpare2();  // 0
};

class ScreenWriter : public ScreenObject {
 public:
  // The window (columns X1..X2, rows Y1..Y2, inclusive, from 1) is used by FillWindow only.
  ScreenWriter(pc::Platform& platform, uint8_t X1, uint8_t Y1, uint8_t X2, uint8_t Y2);

  // `s` in attribute `attr`, no pipe handling: "|" is a character like any other.
  virtual void WriteAttr(uint8_t x, uint8_t y, uint8_t attr, std::string_view s);
  // `s` walked as WritePipe walks it (codes take no cell), every character in `attr`.
  virtual void WriteStripped(uint8_t x, uint8_t y, uint8_t attr, std::string_view s);
  // One cell. The attribute comes before the character.
  virtual void PutCell(uint8_t x, uint8_t y, uint8_t attr, uint8_t ch);
  // `s` with pipe codes, starting at attribute 07h on every call.
  virtual void WritePipe(uint8_t x, uint8_t y, std::string_view s);
  // The hardware cursor of display page 0 (int 10h AH=02h / AH=03h), from 1.
  virtual void GotoXY(uint8_t x, uint8_t y);
  virtual uint8_t WhereX();
  virtual uint8_t WhereY();
  // Every cell of the window set to (`ch`, `attr`). The attribute comes before the character.
  virtual void FillWindow(uint8_t attr, uint8_t ch);

  uint8_t X1, Y1, X2, Y2;

 private:
  // Walks `s` for WritePipe and WriteStripped; `forced` is the attribute of every cell when
  // set, otherwise the pipe codes decide.
  void WriteCoded(uint8_t x, uint8_t y, std::string_view s, int forced);
  pc::Platform& platform_;
};

// A pipe code's digit (0-9, A-F) as its value, or -1.
inline int PipeDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Walks `s` as the screen writer reads it: `on_char` for each character that takes a cell,
// `on_code` for each pipe code. A code cut short by the end of the string, or one with a
// character that is no pipe digit, is consumed up to that character without effect.
template <typename OnChar, typename OnCode>
void WalkPipeCodes(std::string_view s, OnChar on_char, OnCode on_code) {
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i++];
    if (c != '|') {
      on_char(c);
      continue;
    }
    if (i >= s.size()) break;
    const int high = PipeDigit(s[i++]);
    if (high < 0 || i >= s.size()) continue;
    const int low = PipeDigit(s[i++]);
    if (low < 0) continue;
    on_code(static_cast<uint8_t>(high << 4 | low));
  }
}

// The characters of `s` that take a cell when the screen writer writes it, without its pipe
// codes.
std::string PipeCodesRemoved(std::string_view s);

// The idle call of a program waiting for a key: the time-slice release of the multitasking
// environment `multitasker_kind` found at start (1 DESQview, 2 DoubleDOS, 3 and 4 Windows and
// OS/2, 5 NetWare's int 7Ah), or the DOS idle interrupt 28h with none (0).
void GiveTimeSlice(pc::Platform& platform, uint8_t multitasker_kind);

class KeyboardReader : public ConsoleObject {
 public:
  // `multitasker_kind` is read at every idle call, so it may be set after construction.
  KeyboardReader(pc::Platform& platform, const uint8_t& multitasker_kind);

  // Waits for a key (calling GiveTimeSlice while none is waiting) and returns its key word
  // (int 16h AH=10h) unchanged: scan code high, character low.
  virtual uint16_t ReadKey();
  // True when a key is waiting (int 16h AH=11h); the key stays in the buffer.
  virtual bool KeyPressed();
  // Spare slots the reader's objects reserve in their table of operations. They keep their
  // places, so that every operation keeps its slot number, though nothing calls them.
  virtual void KeySpare1();  // int 10h AH=12h, sub-function left as it is
  virtual void KeySpare2();
  virtual uint8_t KeySpare3(uint16_t value);  // 0

 private:
  pc::Platform& platform_;
  const uint8_t& multitasker_kind_;
};

// The int 1Bh handler: the BIOS has set bit 7 of 0040:0071 before calling it; the handler
// clears that flag (AND 0Eh, interrupts off) so that Ctrl-Break never stops the program.
void BreakHandler(pc::Platform& platform);

// The module's start-up: the one ScreenWriter (the whole 80x25 screen) and the one
// KeyboardReader, both charged to the program's heap, and the Ctrl-Break hook.
class ScreenModule {
 public:
  ScreenModule(pc::Platform& platform, const uint8_t& multitasker_kind);

  ScreenWriter& screen_writer() { return screen_writer_; }
  KeyboardReader& keyboard_reader() { return keyboard_reader_; }
  // Points int 1Bh at BreakHandler (int 21h AH=25h); a second call does nothing.
  void InstallBreakHook();

 private:
  pc::Platform& platform_;
  pc::HeapBlock writer_memory_;
  pc::HeapBlock reader_memory_;
  ScreenWriter screen_writer_;
  KeyboardReader keyboard_reader_;
  bool break_hook_installed_ = false;
};

}  // namespace emag::screen
