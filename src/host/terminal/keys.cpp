#include "src/host/terminal/keys.h"

#include <tickit.h>
// unibilium's header declares its functions without C linkage of its own.
extern "C" {
#include <unibilium.h>
}

#include <array>
#include <string>

#include "src/host/common/key_names.h"

namespace emag::host::terminal {

namespace {

KeyAction Pc(uint16_t word) {
  return {KeyAction::Kind::kPcKey, word};
}

KeyAction PcNamed(std::string_view name) {
  const auto word = KeyWordForName(name);
  return word ? Pc(*word) : KeyAction{};
}

// libtickit's names of the keys the PC has, and the PC's. Find and Select are what a VT220's
// keypad calls the keys that Home and End send on many terminals.
struct NamedKey {
  std::string_view tickit;
  std::string_view pc;
};
constexpr std::array<NamedKey, 14> kNamedKeys = {{
    {"Up", "up"},
    {"Down", "down"},
    {"Left", "left"},
    {"Right", "right"},
    {"PageUp", "pgup"},
    {"PageDown", "pgdn"},
    {"Home", "home"},
    {"End", "end"},
    {"Find", "home"},
    {"Select", "end"},
    {"Insert", "ins"},
    {"Delete", "del"},
    {"Enter", "enter"},
    {"Escape", "esc"},
}};

bool IsLetter(char c) {
  return c >= 'a' && c <= 'z';
}

uint16_t WithCharacter(uint16_t word, uint8_t character) {
  return static_cast<uint16_t>((word & 0xFF00) | character);
}

KeyAction TextKey(std::string_view text) {
  if (text.size() != 1) return {};
  const char c = text[0];
  if (c == ' ') return PcNamed("space");
  if (c >= 'A' && c <= 'Z') {
    // Shift keeps the letter's scan code and gives the capital.
    const auto word = KeyWordForName(std::string(1, static_cast<char>(c - 'A' + 'a')));
    return word ? Pc(WithCharacter(*word, static_cast<uint8_t>(c))) : KeyAction{};
  }
  if (IsLetter(c) || (c >= '0' && c <= '9')) return PcNamed(text);
  return {};
}

// "C-x" and "M-x": Ctrl with a letter reads as the letter's scan code and its control code,
// Alt with a letter or digit as the scan code and 00h.
KeyAction ModifiedKey(int modifiers, std::string_view name) {
  if (name.size() != 3 || name[1] != '-') return {};
  const char c = name[2];
  const bool letter = IsLetter(c);
  if (modifiers == TICKIT_MOD_CTRL && letter) {
    if (c == 'c') return {KeyAction::Kind::kCtrlBreak};
    if (c == 'q') return {KeyAction::Kind::kQuit};
    const auto word = KeyWordForName(name.substr(2));
    return word ? Pc(WithCharacter(*word, static_cast<uint8_t>(c - 'a' + 1))) : KeyAction{};
  }
  if (modifiers == TICKIT_MOD_ALT && (letter || (c >= '0' && c <= '9'))) {
    const auto word = KeyWordForName(name.substr(2));
    if (!word) return {};
    // Alt with the top row's digits reads as 78h-81h and so on, not as the digit's scan code.
    const uint8_t scan = static_cast<uint8_t>(*word >> 8);
    return Pc(static_cast<uint16_t>((letter ? scan : scan + 0x76) << 8));
  }
  return {};
}

void DropOutput(TickitTerm*, const char*, size_t, void*) {}

int OnKey(TickitTerm*, TickitEventFlags, void* info, void* user) {
  const auto* key = static_cast<const TickitKeyEventInfo*>(info);
  auto& keys = *static_cast<std::vector<KeyAction>*>(user);
  // Two Escs that arrive together read as Alt+Esc (ESC ESC); the magazine has no use for that,
  // and two Escs typed or sent quickly are far likelier.
  if (key->type == TICKIT_KEYEV_KEY && key->str && std::string_view(key->str) == "M-Escape") {
    const KeyAction esc = MapTickitKey(false, 0, "Escape");
    keys.push_back(esc);
    keys.push_back(esc);
    return 1;
  }
  const KeyAction action =
      MapTickitKey(key->type == TICKIT_KEYEV_TEXT, key->mod, key->str ? key->str : "");
  if (action.kind != KeyAction::Kind::kNone) keys.push_back(action);
  return 1;
}

TickitTerm* Build(const char* termtype) {
  TickitTermBuilder builder{};
  builder.termtype = termtype;
  builder.open = TickitTermBuilder::TICKIT_NO_OPEN;
  // The decoder only reads: whatever libtickit would say to the terminal is dropped.
  builder.output_func = DropOutput;
  return tickit_term_build(&builder);
}

// Whether terminfo knows `termtype`. libtickit is asked only for a known one: on an unknown one
// it fails, and keeps a little memory it never frees.
bool Known(const char* termtype) {
  if (termtype == nullptr || *termtype == '\0') return false;
  unibi_term* entry = unibi_from_term(termtype);
  if (entry == nullptr) return false;
  unibi_destroy(entry);
  return true;
}

}  // namespace

KeyAction MapTickitKey(bool text, int modifiers, std::string_view name) {
  if (text) return modifiers == 0 ? TextKey(name) : KeyAction{};
  if (modifiers != 0) return ModifiedKey(modifiers, name);
  for (const NamedKey& key : kNamedKeys) {
    if (key.tickit == name) return PcNamed(key.pc);
  }
  // F1 to F12.
  // Appended, not "f" + std::string: that trips GCC 12's -Wrestrict at -O3.
  if (name.size() >= 2 && name[0] == 'F') return PcNamed(std::string("f").append(name.substr(1)));
  return {};
}

KeyDecoder::KeyDecoder(const char* termtype) {
  if (Known(termtype)) term_ = Build(termtype);
  if (term_ == nullptr) term_ = Build("xterm");
  if (term_ == nullptr) return;
  tickit_term_set_utf8(term_, true);
  tickit_term_bind_event(term_, TICKIT_TERM_ON_KEY, TICKIT_BIND_FIRST, OnKey, &keys_);
}

KeyDecoder::~KeyDecoder() {
  if (term_ != nullptr) tickit_term_unref(term_);
}

void KeyDecoder::Push(const char* bytes, size_t count) {
  if (term_ != nullptr) tickit_term_input_push_bytes(term_, bytes, count);
}

int KeyDecoder::PendingTimeoutMs() {
  return term_ != nullptr ? tickit_term_input_check_timeout_msec(term_) : -1;
}

std::vector<KeyAction> KeyDecoder::TakeKeys() {
  // Checking the wait emits the keys whose time is up.
  PendingTimeoutMs();
  std::vector<KeyAction> keys;
  keys.swap(keys_);
  return keys;
}

}  // namespace emag::host::terminal
