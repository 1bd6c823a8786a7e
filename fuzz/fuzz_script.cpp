// Key scripts of the headless host (--script): any text either fails with a message naming
// the bad word, or gives words that, written out again in their plain form, parse to the same
// words.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "src/host/common/script.h"

namespace {

using emag::host::ParsedScript;
using emag::host::ScriptWord;

std::string Spell(const ScriptWord& word) {
  using Kind = ScriptWord::Kind;
  char hex[16];
  switch (word.kind) {
    case Kind::kKey:
      std::snprintf(hex, sizeof hex, "key:%04x", word.key_word);
      return hex;
    case Kind::kCtrlBreak:
      return "ctrl-break";
    case Kind::kWait:
      return "wait:" + std::to_string(word.frames);
    case Kind::kWaitEnd:
      return "wait:end";
    case Kind::kShot:
      return "shot:" + word.file_name;
    case Kind::kMem:
      return "mem:" + word.file_name;
    case Kind::kFont:
      return "font:" + word.file_name;
    case Kind::kState:
      return "state:" + word.file_name;
    case Kind::kRecord:
      return "record:" + word.file_name;
    case Kind::kRecordStop:
      return "record:stop";
  }
  return "";
}

bool Same(const ScriptWord& a, const ScriptWord& b) {
  return a.kind == b.kind && a.key_word == b.key_word && a.frames == b.frames &&
         a.file_name == b.file_name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedScript parsed = emag::host::ParseScript(text);
  if (parsed.error) {
    if (!parsed.words.empty() || parsed.error->empty()) __builtin_trap();
    if (parsed.error->find('\n') != std::string::npos) __builtin_trap();  // one line
    return 0;
  }
  std::string again;
  for (const ScriptWord& word : parsed.words) {
    if (!word.file_name.empty() && !emag::host::IsPlainFileName(word.file_name)) {
      __builtin_trap();
    }
    again += Spell(word) + "\n";
  }
  const ParsedScript reparsed = emag::host::ParseScript(again);
  if (reparsed.error || reparsed.words.size() != parsed.words.size()) __builtin_trap();
  for (size_t i = 0; i < parsed.words.size(); ++i) {
    if (!Same(parsed.words[i], reparsed.words[i])) __builtin_trap();
  }
  return 0;
}
