// The terminal's key decoder: any bytes from a terminal, pushed in pieces of any size, under any
// terminal type, give only keys the reader knows (a PC key word, Ctrl-Break, quit or the
// fast-forward); and any key name libtickit could report maps to one of those or to nothing.
// The first byte picks the terminal type, UTF-8 or single bytes, and the size of the pieces.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "src/host/terminal/keys.h"

namespace {

using emag::host::terminal::KeyAction;

void Check(const KeyAction& key, bool none_allowed) {
  switch (key.kind) {
    case KeyAction::Kind::kNone:
      if (!none_allowed || key.word != 0) __builtin_trap();
      return;
    case KeyAction::Kind::kPcKey:
      if (key.word == 0) __builtin_trap();
      return;
    case KeyAction::Kind::kCtrlBreak:
    case KeyAction::Kind::kQuit:
    case KeyAction::Kind::kFastForward:
      if (key.word != 0) __builtin_trap();
      return;
  }
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // An unknown type falls back to xterm's sequences; "dumb" knows no keys at all.
  constexpr const char* kTerms[] = {"xterm",  "xterm-256color", "linux", "vt100",
                                    "screen", "tmux",           "dumb",  "no-such-terminal"};
  const uint8_t options = data[0];
  const bool utf8 = (options & 8) != 0;
  const size_t piece = (options >> 4) + 1u;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  emag::host::terminal::KeyDecoder decoder(kTerms[options & 7], utf8);
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const std::string_view part = bytes.substr(at, piece);
    decoder.Push(part.data(), part.size());
    for (const KeyAction& key : decoder.TakeKeys()) Check(key, false);
    if (decoder.PendingTimeoutMs() < -1) __builtin_trap();
  }

  // The same bytes as a key's name, as text and as a key, with the modifiers of the first byte.
  const int modifiers = options & 7;
  Check(emag::host::terminal::MapTickitKey(true, modifiers, bytes), true);
  Check(emag::host::terminal::MapTickitKey(false, modifiers, bytes), true);
  return 0;
}
