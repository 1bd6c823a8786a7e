// The terminal's keys: byte sequences decoded by libtickit (with the terminal's terminfo entry
// and the usual short wait that tells a lone Esc from the start of a sequence), then mapped to
// the PC's key words.
//
// The words come from the key table every host shares (src/host/common/key_map.h), with the
// window's default mapping: every cursor key gives the numeric keypad's word with Num Lock off,
// Enter 1C0Dh, letters and digits their main-block words with Shift, Ctrl and Alt applied. A
// terminal has no Break key, so Ctrl+C is the PC's Ctrl-Break; Ctrl+Q ends emag, as in the
// window. Tab, which the magazine has no use for, is not typed: held, it fast-forwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

typedef struct TickitTerm TickitTerm;

namespace emag::host::terminal {

struct KeyAction {
  enum class Kind { kNone, kPcKey, kCtrlBreak, kQuit, kFastForward };
  Kind kind = Kind::kNone;
  uint16_t word = 0;  // for kPcKey
  friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

// One key as libtickit names it: `text` for a typed character (`name` is its UTF-8), else a
// key name ("Up", "PageDown", "F5", "C-c", "M-x"); `modifiers` is its TICKIT_MOD_* set.
KeyAction MapTickitKey(bool text, int modifiers, std::string_view name);

// Whether a key is held. A terminal sends presses, never releases; a held key is known by the
// terminal's auto-repeat, which sends it again after a delay (250 to 660 ms on common
// desktops) and then 10 to 40 times a second. The key counts as held from its first repeat
// until its repeats stop; a single press is not a hold. Times are microseconds.
class HeldKey {
 public:
  void Press(int64_t now_us);
  bool Held(int64_t now_us) const;

 private:
  bool repeating_ = false;
  bool pressed_ = false;
  int64_t last_us_ = 0;
};

class KeyDecoder {
 public:
  // `termtype`: the terminfo name whose key sequences to know (TERM); an unknown one falls
  // back to xterm's, which most terminals follow. `utf8`: typed characters come as UTF-8
  // (else as single bytes, as a board's terminal sends them).
  explicit KeyDecoder(const char* termtype, bool utf8 = true);
  ~KeyDecoder();
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  // Bytes read from the terminal. A LF or NUL right after a CR is dropped (telnet's Enter).
  // libtickit's decoder reads out of its tables on some control sequences (CSI) that no
  // terminal sends as a key unless asked to: one with an intermediate byte (20h-2Fh), a number
  // of more than nine digits, more than sixteen parameters or a private marker (< = > ?, of
  // reports and mouse events emag never asks for) is ended where that comes, as a sequence of
  // no key, and the rest of it, up to its final byte, is dropped; the key forms of keyboard
  // protocols emag never turns on (CSI ... u, CSI 27;... ~) and X10 mouse events (CSI M) are
  // no key. Of a run of Escs that libtickit holds waiting for the key after them, the first 16
  // are kept.
  void Push(const char* bytes, size_t count);
  // How long a partial sequence may still wait for its next byte before it counts as the keys
  // it has so far (a lone Esc); -1 when nothing waits.
  int PendingTimeoutMs();
  // Takes the keys decoded so far, first the ones whose wait has run out.
  std::vector<KeyAction> TakeKeys();

 private:
  // Where the bytes pushed so far stand: at the start of a key, after an Esc, inside a control
  // sequence, or dropping the rest of one.
  enum class Sequence { kNone, kEscape, kCsi, kDropping };
  void Keep(char byte, std::string& kept);

  TickitTerm* term_ = nullptr;
  std::vector<KeyAction> keys_;
  bool utf8_ = true;
  bool after_cr_ = false;  // the last byte pushed was a CR
  Sequence sequence_ = Sequence::kNone;
  int utf8_left_ = 0;  // the continuation bytes the character being pushed still has
  // Inside a control sequence: the digits of its parameter so far, the parameters before it,
  // and the first parameter's value.
  int csi_digits_ = 0;
  int csi_parameters_ = 0;
  int csi_first_ = 0;
  int escapes_ = 0;  // the Escs in a row pushed while libtickit waits for what follows them
  static constexpr int kMaxEscapes = 16;
};

}  // namespace emag::host::terminal
