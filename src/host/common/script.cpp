/*
 * Turns script text into a list of words, and a log of delivered keys back into script text.
 * ParseScript cuts the text into tokens and gives each to ParseWord, which answers with a word or
 * a reason; the first reason ends the parse with the list cleared, so a caller gets the whole
 * script or an error. KeyLogScript goes the other way, in spellings that ParseWord reads.
 * PressScriptKey and TakeWait are for a run to call as it reaches a word, and both leave the kinds
 * that are not theirs alone.
 */
#include "src/host/common/script.h"

#include <cctype>
#include <utility>

#include "src/common/ascii.h"
#include "src/common/visible_text.h"
#include "src/host/common/key_names.h"
#include "src/host/common/recording.h"
#include "src/host/common/text.h"

namespace emag::host {

namespace {

// The length check is what keeps the value within 16 bits: four digits fill them exactly, so
// "1c0D" gives 0x1C0D and a fifth digit is refused before the loop.
std::optional<uint16_t> ParseHexWord(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  uint16_t value = 0;
  for (char c : digits) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isxdigit(u)) return std::nullopt;
    const int digit = std::isdigit(u) ? c - '0' : std::tolower(u) - 'a' + 10;
    value = static_cast<uint16_t>(value * 16 + digit);
  }
  return value;
}

// One word, or the reason why `text` is not a word of the script language.
struct WordOrWhy {
  // `why` counts only when this is empty; a good word comes with an empty reason.
  std::optional<ScriptWord> word;
  std::string why;
};

// A word as an error message shows it: at most its first 60 bytes (a script may be any file,
// and one without a space could be a word of megabytes).
std::string Shown(std::string_view word) {
  constexpr size_t kShownBytes = 60;
  if (word.size() <= kShownBytes) return std::string(word);
  return std::string(word.substr(0, kShownBytes))
      .append("... (")
      .append(std::to_string(word.size()))
      .append(" bytes)");
}

WordOrWhy ParseWord(std::string_view text) {
  using Kind = ScriptWord::Kind;
  // The lowered copy serves the comparisons, while file names are cut from `text` to keep their
  // case. The colon found in the copy is used as an index into `text`, so lowering must keep each
  // byte at its place.
  const std::string lower = common::AsciiLower(text);
  ScriptWord word;
  const size_t colon = lower.find(':');
  if (colon == std::string::npos) {
    if (lower == "ctrl-break") {
      word.kind = Kind::kCtrlBreak;
      return {word, {}};
    }
    const auto key = KeyWordForName(lower);
    if (!key) return {std::nullopt, "not a key name (emag --help lists the script words)"};
    word.kind = Kind::kKey;
    word.key_word = *key;
    return {word, {}};
  }
  const std::string_view prefix = std::string_view(lower).substr(0, colon);
  // Only the first colon separates: "shot:a:b" has the prefix "shot" and the argument "a:b".
  const std::string_view argument = text.substr(colon + 1);
  if (prefix == "key") {
    const auto value = ParseHexWord(argument);
    if (!value) return {std::nullopt, "a key word is 1 to 4 hexadecimal digits"};
    word.kind = Kind::kKey;
    word.key_word = *value;
    return {word, {}};
  }
  if (prefix == "wait") {
    if (common::AsciiLower(argument) == "end") {
      word.kind = Kind::kWaitEnd;
      return {word, {}};
    }
    // Zero is accepted here; TakeWait later lets the run go straight on to the next word.
    const auto frames = ParseDecimal(argument);
    if (!frames) return {std::nullopt, "a wait is a number of frames or \"end\""};
    word.kind = Kind::kWait;
    word.frames = *frames;
    return {word, {}};
  }
  if (prefix == "record") {
    if (common::AsciiLower(argument) == "stop") {
      word.kind = Kind::kRecordStop;
      return {word, {}};
    }
    if (!IsPlainFileName(argument)) {
      return {std::nullopt, "a recording's name is a plain file name (--out chooses the folder)"};
    }
    // The extension is looked at while parsing, so a format that cannot be recorded is refused
    // before the run and not when the word is reached.
    if (!RecordFormatFor(std::string(argument))) {
      return {std::nullopt, std::string("a recording's name ends in ").append(RecordExtensions())};
    }
    word.kind = Kind::kRecord;
    word.file_name = std::string(argument);
    return {word, {}};
  }
  const struct {
    std::string_view prefix;
    Kind kind;
  } kDumps[] = {
      {"shot", Kind::kShot}, {"mem", Kind::kMem}, {"font", Kind::kFont}, {"state", Kind::kState}};
  // The dump words differ only in their kind, so they share one check of the name. A prefix that
  // matches no row falls out of the loop to the error below.
  for (const auto& dump : kDumps) {
    if (prefix != dump.prefix) continue;
    if (!IsPlainFileName(argument)) {
      return {std::nullopt, "a dump name is a plain file name (--out chooses the folder)"};
    }
    word.kind = dump.kind;
    word.file_name = std::string(argument);
    return {word, {}};
  }
  // Appended, not "literal" + std::string: that trips GCC 12's -Wrestrict at -O3.
  std::string why = "\"";
  why.append(Shown(prefix))
      .append(":\" is none of key:, wait:, shot:, mem:, font:, state: and record:");
  return {std::nullopt, why};
}

}  // namespace

std::string KeyLogScript(const std::vector<DeliveredKey>& log) {
  std::string script;
  // A headless run takes its first words before frame 0 and counts each wait in boundaries.
  uint64_t at_frame = 0;
  for (const DeliveredKey& key : log) {
    if (!script.empty()) script += ' ';
    // `at_frame` is the frame the script has reached so far, and a wait is the difference to it.
    // Keys at frames 0, 3, 3 and 5 become a key, wait:3, two keys, wait:2 and a key. The
    // subtraction needs the log in frame order; a key at the same frame gets no wait.
    if (key.frame > at_frame) {
      script += "wait:" + std::to_string(key.frame - at_frame) + ' ';
      at_frame = key.frame;
    }
    if (key.ctrl_break) {
      script += "ctrl-break";
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      script += "key:";
      // The highest four bits go first and leading zeros stay: 0x11B is written as 011B, with
      // shifts of 12, 8, 4 and 0.
      for (int shift = 12; shift >= 0; shift -= 4) script += kHex[key.word >> shift & 0xF];
    }
  }
  return script;
}

// ".." is refused anywhere in the name, so "a..b" fails too. A zero byte is refused because a
// system call that takes a C string would end the name there.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos &&
         name != "." && name.find('\0') == std::string_view::npos;
}

ParsedScript ParseScript(std::string_view text) {
  ParsedScript parsed;
  bool recording = false;
  size_t at = 0;
  while (at < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (std::isspace(c)) {
      ++at;
      continue;
    }
    if (c == '#') {
      const size_t end_of_line = text.find('\n', at);
      // `at` stays on the newline, which the next round skips as white space; a comment without
      // one ends the script.
      at = end_of_line == std::string_view::npos ? text.size() : end_of_line;
      continue;
    }
    size_t end = at;
    // A "#" ends a word even without a space before it, so "wait:5#x" is wait:5 and a comment. The
    // token has at least one byte, since its first is neither white space nor "#".
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
           text[end] != '#') {
      ++end;
    }
    const std::string_view token = text.substr(at, end - at);
    auto [word, why] = ParseWord(token);
    if (!word) {
      // The word is shown as it is written, but for the bytes a terminal would act on: a
      // script may be any file.
      parsed.error = common::VisibleText(
          std::string("bad script word ").append(Shown(token)).append(": ").append(why));
      parsed.words.clear();
      return parsed;
    }
    if (word->kind == ScriptWord::Kind::kRecord) recording = true;
    // The exchange clears the flag as it tests it, so a second record:stop needs a new record word
    // before it. A record word while one is open passes, as it ends the earlier recording itself.
    if (word->kind == ScriptWord::Kind::kRecordStop && !std::exchange(recording, false)) {
      parsed.error = common::VisibleText(std::string("bad script word ")
                                             .append(Shown(token))
                                             .append(": no record:NAME before it for it to end"));
      parsed.words.clear();
      return parsed;
    }
    parsed.words.push_back(std::move(*word));
    at = end;
  }
  return parsed;
}

void PressScriptKey(const ScriptWord& word, pc::Machine& machine) {
  if (word.kind == ScriptWord::Kind::kKey) {
    machine.keyboard().Push(word.key_word);
  } else if (word.kind == ScriptWord::Kind::kCtrlBreak) {
    machine.CtrlBreak();
  }
}

// When this returns false both outputs are left as they were, so a caller may pass its own
// counters directly.
bool TakeWait(const ScriptWord& word, bool program_running, uint64_t& frames_to_wait,
              bool& waiting_for_end) {
  if (word.kind == ScriptWord::Kind::kWait && word.frames > 0) {
    frames_to_wait = word.frames;
    return true;
  }
  if (word.kind == ScriptWord::Kind::kWaitEnd && program_running) {
    waiting_for_end = true;
    return true;
  }
  return false;
}

}  // namespace emag::host
