#include "src/host/terminal/keys.h"

#include <tickit.h>
// unibilium's header declares its functions without C linkage of its own.
extern "C" {
#include <unibilium.h>
}

#include <array>
#include <optional>
#include <string>

#include "src/host/common/key_map.h"

namespace emag::host::terminal {

namespace {

KeyAction Pc(uint16_t word) {
  return {KeyAction::Kind::kPcKey, word};
}

// libtickit's names of the keys a PC has, as the UI Events code names of the shared key table.
// Find and Select are what a VT220's keypad calls the keys that Home and End send on many
// terminals.
struct NamedKey {
  std::string_view tickit;
  std::string_view code;
};
constexpr std::array<NamedKey, 16> kNamedKeys = {{
    {"Up", "ArrowUp"},
    {"Down", "ArrowDown"},
    {"Left", "ArrowLeft"},
    {"Right", "ArrowRight"},
    {"PageUp", "PageUp"},
    {"PageDown", "PageDown"},
    {"Home", "Home"},
    {"End", "End"},
    {"Find", "Home"},
    {"Select", "End"},
    {"Insert", "Insert"},
    {"Delete", "Delete"},
    {"Enter", "Enter"},
    {"Escape", "Escape"},
    {"Tab", "Tab"},
    {"Backspace", "Backspace"},
}};

// The key a typed character comes from on the US layout, for letters, digits and space; with
// `shift` set for a capital.
std::optional<uint16_t> CharacterUsage(char c, bool& shift) {
  std::string code;
  if (c >= 'A' && c <= 'Z') {
    shift = true;
    code = std::string("Key") + c;
  } else if (c >= 'a' && c <= 'z') {
    code = std::string("Key") + static_cast<char>(c - 'a' + 'A');
  } else if (c >= '0' && c <= '9') {
    code = std::string("Digit") + c;
  } else if (c == ' ') {
    code = "Space";
  } else {
    return std::nullopt;
  }
  return UsageForCodeName(code);
}

std::optional<uint16_t> NamedUsage(std::string_view name, KeyModifiers& modifiers) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.tickit == name) return UsageForCodeName(key.code);
  }
  if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return std::nullopt;
  int n = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = 10 * n + (c - '0');
  }
  // terminfo numbers the function keys on from F12 by their modifiers, as xterm sends them:
  // F13-F24 are Shift+F1-F12, then Ctrl, Ctrl+Shift and Alt.
  if (n < 1 || n > 60) return std::nullopt;
  const int group = (n - 1) / 12;
  modifiers.shift = modifiers.shift || group == 1 || group == 3;
  modifiers.ctrl = modifiers.ctrl || group == 2 || group == 3;
  modifiers.alt = modifiers.alt || group == 4;
  // Appended, not "F" + std::string: that trips GCC 12's -Wrestrict at -O3.
  return UsageForCodeName(std::string("F").append(std::to_string((n - 1) % 12 + 1)));
}

void DropOutput(TickitTerm*, const char*, size_t, void*) {}

// libtickit ends the process when the terminfo entry lacks one of the output strings it draws
// with (a cursor address, colours, a scroll region: dumb, vt100, vt220 and ansi lack some).
// The decoder draws nothing, so a missing one is given as empty; the key strings are the
// entry's own.
const char* FillMissing(const char*, const char* value, void*) {
  return value != nullptr ? value : "";
}
constexpr TickitTermBuilder::TickitTerminfoHook kFillMissing = {FillMissing, nullptr};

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
  builder.ti_hook = &kFillMissing;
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
  KeyModifiers pc;
  pc.shift = (modifiers & TICKIT_MOD_SHIFT) != 0;
  pc.alt = (modifiers & TICKIT_MOD_ALT) != 0;
  pc.ctrl = (modifiers & TICKIT_MOD_CTRL) != 0;
  // A modified key's name starts with its modifiers: "C-c", "M-S-F1".
  while (!text && name.size() > 2 && name[1] == '-' &&
         (name[0] == 'C' || name[0] == 'M' || name[0] == 'S')) {
    name.remove_prefix(2);
  }
  if (pc.ctrl && !pc.alt && !pc.shift && name == "c") return {KeyAction::Kind::kCtrlBreak};
  if (pc.ctrl && !pc.alt && !pc.shift && name == "q") return {KeyAction::Kind::kQuit};
  if (!text && !pc.ctrl && !pc.alt && name == "Tab") return {KeyAction::Kind::kFastForward};
  std::optional<uint16_t> usage;
  if (name.size() == 1) {
    usage = CharacterUsage(name[0], pc.shift);
  } else {
    usage = NamedUsage(name, pc);
  }
  if (!usage) return {};
  const auto word = PcKeyWord(*usage, pc, KeyboardKind::kDefault);
  return word ? Pc(*word) : KeyAction{};
}

namespace {
// The longest auto-repeat delay taken for a repeat, and the longest gap between repeats.
constexpr int64_t kRepeatDelayUs = 1'000'000;
constexpr int64_t kRepeatGapUs = 200'000;
}  // namespace

void HeldKey::Press(int64_t now_us) {
  repeating_ = pressed_ && now_us - last_us_ <= kRepeatDelayUs;
  pressed_ = true;
  last_us_ = now_us;
}

bool HeldKey::Held(int64_t now_us) const {
  return repeating_ && now_us - last_us_ <= kRepeatGapUs;
}

KeyDecoder::KeyDecoder(const char* termtype, bool utf8) : utf8_(utf8) {
  if (Known(termtype)) term_ = Build(termtype);
  if (term_ == nullptr) term_ = Build("xterm");
  if (term_ == nullptr) return;
  tickit_term_set_utf8(term_, utf8);
  tickit_term_bind_event(term_, TICKIT_TERM_ON_KEY, TICKIT_BIND_FIRST, OnKey, &keys_);
}

KeyDecoder::~KeyDecoder() {
  if (term_ != nullptr) tickit_term_unref(term_);
}

void KeyDecoder::Push(const char* bytes, size_t count) {
  if (term_ == nullptr) return;
  // Telnet's Enter is CR LF or CR NUL, which boards often pass on to their doors: the byte
  // after a CR is dropped when it is one of those, so Enter stays one key.
  std::string kept;
  kept.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const char byte = bytes[i];
    if (after_cr_ && (byte == '\n' || byte == '\0')) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = byte == '\r';
    Keep(byte, kept);
  }
  tickit_term_input_push_bytes(term_, kept.data(), kept.size());
}

void KeyDecoder::Keep(char byte, std::string& kept) {
  const auto b = static_cast<uint8_t>(byte);
  const bool final_byte = b >= 0x40 && b <= 0x7F;
  switch (sequence_) {
    case Sequence::kDropping:
      if (final_byte) sequence_ = Sequence::kNone;
      return;
    case Sequence::kCsi: {
      // A final byte that names no key ends a sequence as no key for libtickit.
      const auto no_key = [&](Sequence next) {
        kept += 'z';
        sequence_ = next;
      };
      if (b >= 0x20 && b <= 0x2F) return no_key(Sequence::kDropping);
      // A marker of a private sequence (a report, a mouse event): emag asks for none.
      if (b >= 0x3C && b <= 0x3F) return no_key(Sequence::kDropping);
      if (b >= '0' && b <= '9') {
        // libtickit's numbers overflow past nine digits.
        if (++csi_digits_ > 9) return no_key(Sequence::kDropping);
        if (csi_parameters_ == 0) csi_first_ = 10 * csi_first_ + (b - '0');
      } else if (b == ';') {
        csi_digits_ = 0;
        if (++csi_parameters_ >= 16) return no_key(Sequence::kDropping);
      }
      if (final_byte) {
        // CSI u and CSI 27;MODIFIERS;CODE ~ are the keys of keyboard protocols emag never
        // turns on, and libtickit reads out of its tables on some of them (a missing code);
        // CSI M starts a mouse event, whose three raw bytes would be read as anything.
        if (b == 'u' || b == 'M' || (b == '~' && csi_first_ == 27)) {
          return no_key(Sequence::kNone);
        }
        sequence_ = Sequence::kNone;
      }
      kept += byte;
      return;
    }
    case Sequence::kNone:
    case Sequence::kEscape:
      break;
  }
  // Escs in a row each wait for the key after them: libtickit's buffer breaks after 128 of
  // them, and it takes any run of them with the key that ends it as that one key with Alt.
  if (b == 0x1B) {
    if (escapes_ == kMaxEscapes) return;
    ++escapes_;
  } else {
    escapes_ = 0;
  }
  kept += byte;
  // A byte that continues a UTF-8 character starts no key.
  if (utf8_left_ > 0 && b >= 0x80 && b <= 0xBF) {
    --utf8_left_;
    return;
  }
  utf8_left_ = 0;
  if (b == 0x9B || (sequence_ == Sequence::kEscape && byte == '[')) {
    sequence_ = Sequence::kCsi;
    csi_digits_ = 0;
    csi_parameters_ = 0;
    csi_first_ = 0;
  } else if (b == 0x1B) {
    sequence_ = Sequence::kEscape;
  } else {
    sequence_ = Sequence::kNone;
    // libtickit reads UTF-8 leads up to FDh, of sequences up to six bytes.
    if (utf8_ && b >= 0xC0 && b <= 0xFD)
      utf8_left_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF8 ? 3 : b < 0xFC ? 4 : 5;
  }
}

int KeyDecoder::PendingTimeoutMs() {
  if (term_ == nullptr) return -1;
  const int wait_ms = tickit_term_input_check_timeout_msec(term_);
  // Once nothing waits, libtickit has taken what was begun as the keys it had so far.
  if (wait_ms < 0 && sequence_ != Sequence::kDropping) {
    sequence_ = Sequence::kNone;
    utf8_left_ = 0;
    escapes_ = 0;
  }
  return wait_ms;
}

std::vector<KeyAction> KeyDecoder::TakeKeys() {
  // Checking the wait emits the keys whose time is up.
  PendingTimeoutMs();
  std::vector<KeyAction> keys;
  keys.swap(keys_);
  return keys;
}

}  // namespace emag::host::terminal
