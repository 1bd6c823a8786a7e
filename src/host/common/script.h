// Key scripts: the words that drive a headless run, and the page's scripted input.
//
// A script is white-space separated words; "#" starts a comment to the end of the line. Words
// are case-insensitive (file names keep their case):
//   a key name (host/common/key_names.h), key:HHHH (any word in hex), ctrl-break,
//   wait:N (N frames pass), wait:end (frames pass until the program ends),
//   shot:NAME (the frame on the display as a PNG), mem:NAME (the first 32000 bytes of the text
//   window), font:NAME (character generator block 0, 4096 bytes), state:NAME (a JSON object of
//   the machine's state), record:NAME (the frames from here on, as a video or a GIF by the
//   name's extension; a recording before it ends there), record:stop (ends the recording).
// The whole script is parsed before the run, so a bad word fails before anything happens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/pc/machine.h"

namespace emag::host {

struct ScriptWord {
  enum class Kind {
    kKey,
    kCtrlBreak,
    kWait,
    kWaitEnd,
    kShot,
    kMem,
    kFont,
    kState,
    kRecord,
    kRecordStop
  };
  Kind kind = Kind::kKey;
  uint16_t key_word = 0;  // kKey
  uint64_t frames = 0;    // kWait
  std::string file_name;  // the dumps and kRecord
};

struct ParsedScript {
  std::vector<ScriptWord> words;
  // Set when a word is bad: a one-line message that names it.
  std::optional<std::string> error;
};

ParsedScript ParseScript(std::string_view text);

// A key word or Ctrl-Break of a script, as the keyboard gives it: a key goes into the BIOS
// buffer (a full buffer drops it, as the BIOS does); ctrl-break runs the BIOS's Ctrl-Break
// sequence. Other words are not input and do nothing here.
void PressScriptKey(const ScriptWord& word, pc::Machine& machine);

// What a wait word asks of a run: wait:N (N > 0) sets `frames_to_wait`, wait:end sets
// `waiting_for_end` while `program_running`; returns whether the run now lets time pass
// before its next word. wait:0, wait:end after the program's end and every other word ask
// nothing.
bool TakeWait(const ScriptWord& word, bool program_running, uint64_t& frames_to_wait,
              bool& waiting_for_end);

// A key as a real-time run handed it to the machine: at the boundary that begins frame `frame`.
struct DeliveredKey {
  uint64_t frame = 0;
  bool ctrl_break = false;
  uint16_t word = 0;  // unless ctrl_break
  friend bool operator==(const DeliveredKey&, const DeliveredKey&) = default;
};

// The key script that gives a headless run the keys of `log` (in order, frames never going
// back) at the same boundaries: wait words, key:HHHH and ctrl-break. The program then reads the
// same keys at the same frames, and shows the same screens.
std::string KeyLogScript(const std::vector<DeliveredKey>& log);

// A name the dumps may write to: not empty, no path separator, no "..".
bool IsPlainFileName(std::string_view name);

}  // namespace emag::host
