#include "src/host/terminal/keys.h"

#include <gtest/gtest.h>
#include <tickit.h>

#include <chrono>
#include <string>
#include <thread>

#ifdef EMAG_HAVE_SDL_KEY_MAP
#include "src/host/sdl/key_map.h"
#endif

namespace emag::host::terminal {
namespace {

// The high byte is the scan code and the low byte the character: 'a' is 1Eh and 61h, so 0x1E61.
// Keys without a character have 0 there, as Up does in 0x4800.
KeyAction Pc(uint16_t word) {
  return {KeyAction::Kind::kPcKey, word};
}
const KeyAction kBreak{KeyAction::Kind::kCtrlBreak};
const KeyAction kQuit{KeyAction::Kind::kQuit};
const KeyAction kFastForward{KeyAction::Kind::kFastForward};

// Each call has its own decoder, so a half-finished sequence can't leak into the next case. Keys
// are taken straight after the push, with no wait, so this suits only bytes that are complete in
// themselves; a lone Esc needs the timed test below.
std::vector<KeyAction> Decode(const char* termtype, const std::string& bytes) {
  KeyDecoder decoder(termtype);
  decoder.Push(bytes.data(), bytes.size());
  return decoder.TakeKeys();
}

TEST(TerminalKeys, SequencesOfXtermAndTmuxBecomeTheKeypadsWords) {
  const struct {
    const char* termtype;
    std::string bytes;
    std::vector<KeyAction> keys;
  } cases[] = {
      {"xterm", "\x1b[A\x1b[B\x1b[D\x1b[C", {Pc(0x4800), Pc(0x5000), Pc(0x4B00), Pc(0x4D00)}},
      {"xterm", "\x1bOA\x1bOB", {Pc(0x4800), Pc(0x5000)}},  // application cursor keys
      {"xterm", "\x1b[5~\x1b[6~", {Pc(0x4900), Pc(0x5100)}},
      {"xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {Pc(0x4700), Pc(0x4F00), Pc(0x4700), Pc(0x4F00)}},
      {"xterm", "\x1b[1~\x1b[4~", {Pc(0x4700), Pc(0x4F00)}},  // the VT220's Find and Select
      {"tmux-256color", "\x1b[1~\x1b[4~\x1bOA", {Pc(0x4700), Pc(0x4F00), Pc(0x4800)}},
      {"xterm", "\x1b[2~\x1b[3~", {Pc(0x5200), Pc(0x5300)}},
      {"xterm", "\r", {Pc(0x1C0D)}},
      {"xterm", std::string("\r\n\r\0\r\r", 6), {Pc(0x1C0D), Pc(0x1C0D), Pc(0x1C0D), Pc(0x1C0D)}},
      {"xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {Pc(0x3B00), Pc(0x3C00), Pc(0x3D00), Pc(0x3E00)}},
      {"xterm",
       "\x1b[15~\x1b[21~\x1b[23~\x1b[24~",
       {Pc(0x3F00), Pc(0x4400), Pc(0x8500), Pc(0x8600)}},
      {"xterm", "aZ5 ", {Pc(0x1E61), Pc(0x2C5A), Pc(0x0635), Pc(0x3920)}},
      {"xterm",
       "\x1b"
       "x",
       {Pc(0x2D00)}},  // Alt+X
      {"xterm",
       "\x1b"
       "1",
       {Pc(0x7800)}},                                   // Alt+1
      {"xterm", "\x01\x1a", {Pc(0x1E01), Pc(0x2C1A)}},  // Ctrl+A, Ctrl+Z
      {"xterm", "\x03", {kBreak}},
      {"xterm", "\x11", {kQuit}},
      // Modifiers as the window gives them: Ctrl+Up, Shift+Down (the keypad's Down), and the
      // function keys terminfo counts on from F12: Shift+F1, Ctrl+F1, Shift+F5, Alt+F12.
      {"xterm", "\x1b[1;5A\x1b[1;2B", {Pc(0x8D00), Pc(0x5000)}},
      {"xterm",
       "\x1b[1;2P\x1b[1;5P\x1b[15;2~\x1b[24;3~",
       {Pc(0x5400), Pc(0x5E00), Pc(0x5800), Pc(0x8C00)}},
      // Tab is not typed: the host fast-forwards while it is held.
      {"xterm", "\t\x7f", {kFastForward, Pc(0x0E08)}},
      {"xterm", "\xc3\xa9!", {}},  // characters beyond letters, digits and space give nothing
      {"no-such-terminal", "\x1b[A\x1b[6~", {Pc(0x4800), Pc(0x5100)}},  // as xterm
      // Entries without the output strings a full-screen terminal draws with (what a board's
      // door may be run under) decode their own keys.
      {"vt100", "\x1bOA\x1bOB\r", {Pc(0x4800), Pc(0x5000), Pc(0x1C0D)}},
      {"vt220", "\x1b[A\x1b[6~", {Pc(0x4800), Pc(0x5100)}},
      {"ansi", "\x1b[A\x1b[D", {Pc(0x4800), Pc(0x4B00)}},
      {"dumb", "a\r\x03", {Pc(0x1E61), Pc(0x1C0D), kBreak}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.termtype, c.bytes), c.keys) << c.termtype << " " << c.bytes.substr(1);
  }
}

// The input is presses alone, with no release, so holding is inferred from the gaps between them.
// A 500 ms gap starts a hold and 1500 ms doesn't; once repeating, 86 ms of silence (684 to 770)
// keeps it and 320 ms (580 to 900) ends it.
TEST(TerminalKeys, TabIsHeldFromItsFirstRepeatUntilItsRepeatsStop) {
  constexpr int64_t kMs = 1000;
  const struct {
    const char* what;
    std::vector<int64_t> presses_ms;
    int64_t at_ms;
    bool held;
  } cases[] = {
      {"never pressed", {}, 0, false},
      {"one press", {0}, 10, false},
      {"the first repeat after a desktop's delay", {0, 500}, 510, true},
      {"repeating at 25 a second", {0, 500, 540, 580, 620}, 700, true},
      {"a BIOS-like 10.9 a second", {0, 500, 592, 684}, 770, true},
      {"released: the repeats stopped", {0, 500, 540, 580}, 900, false},
      {"two presses too far apart for a repeat", {0, 1500}, 1510, false},
  };
  for (const auto& c : cases) {
    HeldKey tab;
    for (int64_t press : c.presses_ms) tab.Press(press * kMs);
    EXPECT_EQ(tab.Held(c.at_ms * kMs), c.held) << c.what;
  }
}

TEST(TerminalKeys, ALoneEscIsEscOnceTheShortWaitRunsOut) {
  KeyDecoder decoder("xterm");
  decoder.Push("\x1b", 1);
  EXPECT_TRUE(decoder.TakeKeys().empty()) << "still the start of a sequence";
  const int wait_ms = decoder.PendingTimeoutMs();
  ASSERT_GE(wait_ms, 0);
  EXPECT_LE(wait_ms, 100);
  std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms + 5));
  EXPECT_EQ(decoder.TakeKeys(), std::vector<KeyAction>{Pc(0x011B)});
  EXPECT_EQ(decoder.PendingTimeoutMs(), -1);

  // A sequence split over two reads is one key.
  decoder.Push("\x1b[", 2);
  decoder.Push("6~", 2);
  EXPECT_EQ(decoder.TakeKeys(), std::vector<KeyAction>{Pc(0x5100)});
  // Two Escs that arrive together are two Escs once the wait for the second is over.
  decoder.Push("\x1b\x1b", 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(decoder.PendingTimeoutMs() + 5));
  EXPECT_EQ(decoder.TakeKeys(), (std::vector<KeyAction>{Pc(0x011B), Pc(0x011B)}));
}

// Control sequences no terminal sends as a key unless asked to, on some of which libtickit's
// decoder reads out of its tables (CSI # A, CSI u): such a sequence gives no key, and the keys
// around it, pushed in any pieces, are kept.
TEST(TerminalKeys, SequencesLibtickitMisreadsAreNoKeys) {
  const struct {
    bool utf8;
    std::vector<std::string> pieces;
    std::vector<KeyAction> keys;
  } cases[] = {
      {true, {"\x1b[#Ab"}, {Pc(0x3062)}},
      {true, {"\x1b[1;2#R\x1b[B"}, {Pc(0x5000)}},
      {true, {"\x1b[ A", "\x1b[$Ax"}, {Pc(0x2D78)}},
      {true, {"\x1b[1", "#", "5", "A", "\x1b[", "B"}, {Pc(0x5000)}},
      {true, {"\x1b\x1b[/P\x1b[A"}, {Pc(0x4800)}},  // behind an Esc as well
      // The key forms of keyboard protocols never turned on, a missing code among them.
      {true, {"\x1b[u\x9bu\x1b[97;5ub"}, {Pc(0x3062)}},
      {true, {"\x1b[27~\x1b[27;5;97~\x1b[5~"}, {Pc(0x4900)}},
      // Private sequences: a mouse event, reports.
      {true, {"\x1b[<A\x1b[<0;5;7M\x1b[?1;2c\x1b[>1A\x1b[=5Rb"}, {Pc(0x3062)}},
      // An X10 mouse event is no key, and the bytes after it are keys of their own.
      {true, {"\x1b[M", "a\x1b[", "#Ab"}, {Pc(0x1E61), Pc(0x3062)}},
      // Numbers too long for libtickit, and too many of them.
      {true, {"\x1b[1;99999999999999999999A\x1b[B"}, {Pc(0x5000)}},
      {true, {"\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1A\x1b[B"}, {Pc(0x5000)}},
      {true, {"\x1b[1;5A\x1b[6;5~"}, {Pc(0x8D00), Pc(0x7600)}},  // modifiers still count
      // A long run of Escs, which libtickit takes with the key that ends it as that key with
      // Alt (Alt+Ctrl+Up and Alt+Up have no word), and which broke its buffer when a sequence
      // began after it.
      {true, {std::string(200, '\x1b') + "\x1b[1", ";5A\x1b[B"}, {Pc(0x5000)}},
      {false,
       {std::string(129, '\x1b'),
        "\x9b"
        "1",
        "A\x1b[B"},
       {Pc(0x5000)}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder("xterm", c.utf8);
    std::string shown;
    for (const std::string& piece : c.pieces) {
      decoder.Push(piece.data(), piece.size());
      shown += '|';  // apart: GCC 12's -Wrestrict misreads "|" + piece.substr(1) when optimising
      shown += piece.substr(1);
    }
    EXPECT_EQ(decoder.TakeKeys(), c.keys) << shown << (c.utf8 ? " in UTF-8" : "");
  }

  // A sequence begun and left to wait out is taken as the keys it had; what follows is typed.
  KeyDecoder decoder("xterm");
  decoder.Push("\x1b[", 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(decoder.PendingTimeoutMs() + 5));
  decoder.TakeKeys();
  decoder.Push(" a", 2);
  EXPECT_EQ(decoder.TakeKeys(), (std::vector<KeyAction>{Pc(0x3920), Pc(0x1E61)}));
}

#ifdef EMAG_HAVE_SDL_KEY_MAP
TEST(TerminalKeys, TheSameWordsAsTheWindowsDefaultMapping) {
  const struct {
    const char* tickit;
    bool text;
    SDL_Scancode scancode;
    uint16_t modifiers;
  } cases[] = {
      {"Up", false, SDL_SCANCODE_UP, 0},
      {"Down", false, SDL_SCANCODE_DOWN, 0},
      {"Left", false, SDL_SCANCODE_LEFT, 0},
      {"Right", false, SDL_SCANCODE_RIGHT, 0},
      {"PageUp", false, SDL_SCANCODE_PAGEUP, 0},
      {"PageDown", false, SDL_SCANCODE_PAGEDOWN, 0},
      {"Home", false, SDL_SCANCODE_HOME, 0},
      {"End", false, SDL_SCANCODE_END, 0},
      {"Insert", false, SDL_SCANCODE_INSERT, 0},
      {"Delete", false, SDL_SCANCODE_DELETE, 0},
      {"Enter", false, SDL_SCANCODE_RETURN, 0},
      {"Escape", false, SDL_SCANCODE_ESCAPE, 0},
      {"F1", false, SDL_SCANCODE_F1, 0},
      {"F2", false, SDL_SCANCODE_F2, 0},
      {"F10", false, SDL_SCANCODE_F10, 0},
      {"F11", false, SDL_SCANCODE_F11, 0},
      {"F12", false, SDL_SCANCODE_F12, 0},
      {"a", true, SDL_SCANCODE_A, 0},
      {"q", true, SDL_SCANCODE_Q, 0},
      {"Q", true, SDL_SCANCODE_Q, KMOD_LSHIFT},
      {"m", true, SDL_SCANCODE_M, 0},
      {"1", true, SDL_SCANCODE_1, 0},
      {"0", true, SDL_SCANCODE_0, 0},
      {" ", true, SDL_SCANCODE_SPACE, 0},
      {"C-a", false, SDL_SCANCODE_A, KMOD_LCTRL},
      {"M-k", false, SDL_SCANCODE_K, KMOD_LALT},
      {"M-5", false, SDL_SCANCODE_5, KMOD_LALT},
  };
  for (const auto& c : cases) {
    const int modifiers = c.text                       ? 0
                          : (c.modifiers & KMOD_CTRL)  ? TICKIT_MOD_CTRL
                          : (c.modifiers & KMOD_ALT)   ? TICKIT_MOD_ALT
                          : (c.modifiers & KMOD_SHIFT) ? TICKIT_MOD_SHIFT
                                                       : 0;
    const sdl::KeyAction window = sdl::MapKey(c.scancode, c.modifiers, sdl::KeyboardKind::kDefault);
    ASSERT_EQ(window.kind, sdl::KeyAction::Kind::kPcKey) << c.tickit;
    EXPECT_EQ(MapTickitKey(c.text, modifiers, c.tickit), Pc(window.word)) << c.tickit;
  }
  // Ctrl+Q ends emag in both.
  EXPECT_EQ(sdl::MapKey(SDL_SCANCODE_Q, KMOD_LCTRL, sdl::KeyboardKind::kDefault).kind,
            sdl::KeyAction::Kind::kQuit);
  EXPECT_EQ(MapTickitKey(false, TICKIT_MOD_CTRL, "C-q"), kQuit);
}
#endif

}  // namespace
}  // namespace emag::host::terminal
