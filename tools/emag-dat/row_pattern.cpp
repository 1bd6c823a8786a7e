#include "tools/emag-dat/row_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "tools/emag-dat/cell_text.h"
#include "tools/emag-dat/cli.h"

namespace emag::dat {

namespace {

bool SafeEscape(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (c == 'w' || c == 'd' || c == 'b' || c == 'B') return true;
  // An escaped ASCII punctuation character stands for itself; letters and digits name
  // classes, code points, references or options, any of which may be a line break.
  return u < 0x80 && std::ispunct(u);
}

// A bracket expression from just after its "[". Returns the index after its "]", or 0 when it
// may match a line break.
size_t SafeClass(std::string_view p, size_t i) {
  if (i < p.size() && p[i] == '^') return 0;
  if (i < p.size() && p[i] == ']') ++i;  // a "]" first is a member
  while (i < p.size() && p[i] != ']') {
    if (p[i] == '\\') {
      if (i + 1 >= p.size() || !SafeEscape(p[i + 1])) return 0;
      i += 2;
    } else if (p.substr(i, 2) == "[:") {
      const size_t close = p.find(":]", i + 2);
      if (close == std::string_view::npos) return 0;
      const std::string_view name = p.substr(i + 2, close - i - 2);
      if (name == "space" || name == "cntrl" || name.empty() || name[0] == '^') return 0;
      i = close + 2;
    } else if (p[i] == '\n') {
      return 0;
    } else {
      ++i;
    }
  }
  return i < p.size() ? i + 1 : 0;
}

// The bytes of the UTF-8 character that starts at p[i].
size_t CharBytes(std::string_view p, size_t i) {
  const auto lead = static_cast<unsigned char>(p[i]);
  const size_t bytes = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(bytes, p.size() - i);
}

// The end of a bracket expression from just after its "[", the index after its "]"; npos for
// one this reading cannot be sure of.
size_t ClassEnd(std::string_view p, size_t i) {
  if (i < p.size() && p[i] == '^') ++i;
  if (i < p.size() && p[i] == ']') ++i;  // a "]" first is a member
  while (i < p.size() && p[i] != ']') {
    if (p[i] == '\\') {
      // \Q and \E quote a "]"; every other escape is two characters or starts a longer one
      // that holds no "]".
      if (i + 1 >= p.size() || p[i + 1] == 'Q' || p[i + 1] == 'E') return std::string_view::npos;
      i += 2;
    } else if (p.substr(i, 2) == "[:" || p.substr(i, 2) == "[." || p.substr(i, 2) == "[=") {
      // A POSIX class only when its ":]" comes before any "]", as PCRE2 reads it.
      size_t j = i + 2;
      while (j + 1 < p.size() && p[j] != ']' && !(p[j] == p[i + 1] && p[j + 1] == ']')) ++j;
      i = j + 1 < p.size() && p[j] != ']' ? j + 2 : i + 1;
    } else {
      ++i;
    }
  }
  return i < p.size() ? i + 1 : std::string_view::npos;
}

// The end of a group from just after its "(", the index after its ")"; npos for one this
// reading cannot be sure of.
size_t GroupEnd(std::string_view p, size_t i) {
  int depth = 1;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\\') {
      if (i + 1 >= p.size() || p[i + 1] == 'Q' || p[i + 1] == 'E') return std::string_view::npos;
      i += 2;
    } else if (c == '[') {
      i = ClassEnd(p, i + 1);
      if (i == std::string_view::npos) return i;
    } else {
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) return i + 1;
      ++i;
    }
  }
  return std::string_view::npos;
}

// Whether `{` at p[i] may be a quantifier, in any version's syntax: digits, commas and
// spaces up to a "}".
bool MayBeCount(std::string_view p, size_t i) {
  const size_t close = p.find('}', i);
  return close != std::string_view::npos && p.find_first_not_of("0123456789, ", i + 1) == close;
}

}  // namespace

std::vector<std::string> RequiredLiterals(std::string_view p) {
  // Options, verbs, look-arounds, comments and conditions change what the rest means, or what
  // a match must hold; a non-capturing group is read as any group is.
  for (size_t at = p.find("(?"); at != std::string_view::npos; at = p.find("(?", at + 1)) {
    if (p.substr(at, 3) != "(?:") return {};
  }
  if (p.find("(*") != std::string_view::npos) return {};

  std::vector<std::string> literals;
  std::string best, run;
  size_t last_char = std::string::npos;  // where the run's last character starts, if the
                                         // last item read was that character
  const auto end_run = [&] {
    if (run.size() > best.size()) best = run;
    run.clear();
    last_char = std::string::npos;
  };
  // A quantifier that allows none of the character before it drops it.
  const auto drop_last = [&] {
    if (last_char != std::string::npos) run.resize(last_char);
    end_run();
  };
  const auto end_branch = [&] {
    end_run();
    if (best.empty()) return false;
    if (std::find(literals.begin(), literals.end(), best) == literals.end()) {
      literals.push_back(best);
    }
    best.clear();
    return true;
  };
  const auto add_char = [&](std::string_view character) {
    last_char = run.size();
    run += character;
  };
  size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\\') {
      if (i + 1 >= p.size()) return {};
      const auto next = static_cast<unsigned char>(p[i + 1]);
      if (next >= 0x80 || std::ispunct(next)) {
        add_char(p.substr(i + 1, CharBytes(p, i + 1)));
        i += 1 + CharBytes(p, i + 1);
      } else if (next != 0 && std::strchr("dDwWsShHvVRbBAzZG", next) != nullptr) {
        end_run();
        i += 2;
      } else {
        return {};  // an escape with an argument, a reference, a code point
      }
    } else if (c == '[') {
      i = ClassEnd(p, i + 1);
      if (i == std::string_view::npos) return {};
      end_run();
    } else if (c == '(') {
      i = GroupEnd(p, i + 1);
      if (i == std::string_view::npos) return {};
      end_run();
    } else if (c == '|') {
      if (!end_branch()) return {};
      ++i;
    } else if (c == '*' || c == '?' || c == '+' || (c == '{' && MayBeCount(p, i))) {
      if (c == '+') {
        end_run();
      } else {
        drop_last();
      }
      i = c == '{' ? p.find('}', i) + 1 : i + 1;
      // A lazy or possessive quantifier.
      if (i < p.size() && (p[i] == '?' || p[i] == '+')) ++i;
    } else if (c == '.' || c == '^' || c == '$' || c == ')') {
      end_run();
      ++i;
    } else {
      add_char(p.substr(i, CharBytes(p, i)));
      i += CharBytes(p, i);
    }
  }
  if (!end_branch()) return {};
  return literals;
}

bool PatternStaysInLine(std::string_view p) {
  size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\\') {
      if (i + 1 >= p.size() || !SafeEscape(p[i + 1])) return false;
      i += 2;
    } else if (c == '[') {
      i = SafeClass(p, i + 1);
      if (i == 0) return false;
    } else if (c == '(') {
      // "(?" opens look-arounds, options and atomic groups, "(*" the verbs that change what a
      // line break is.
      if (i + 1 < p.size() && (p[i + 1] == '?' || p[i + 1] == '*')) return false;
      ++i;
    } else if (c == '\n') {
      return false;
    } else {
      ++i;
    }
  }
  return true;
}

// The compiled pattern, shared by the copies on other threads; each copy has match data of
// its own.
struct RowPattern::Code {
  ~Code() { pcre2_code_free(code); }
  pcre2_code* code = nullptr;
  bool jit = false;  // compiled to machine code, which is then called without the checks
};

struct RowPattern::Impl {
  std::shared_ptr<const Code> code;
  pcre2_match_data* match = nullptr;
};

RowPattern::RowPattern(const std::string& pattern, bool ignore_case)
    : impl_(new Impl), stays_in_line_(PatternStaysInLine(pattern)), ignore_case_(ignore_case) {
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(context, PCRE2_NEWLINE_LF);
  uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE;
  if (ignore_case) options |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE offset = 0;
  auto code = std::make_shared<Code>();
  code->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                             &error, &offset, context);
  pcre2_compile_context_free(context);
  if (code->code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    delete impl_;
    throw UsageError("the pattern \"" + pattern + "\" has a fault at character " +
                     std::to_string(offset + 1) + ": " + reinterpret_cast<char*>(message));
  }
  // Without the JIT (a machine it does not support) the interpreter gives the same matches.
  code->jit = pcre2_jit_compile(code->code, PCRE2_JIT_COMPLETE) == 0;
  impl_->match = pcre2_match_data_create_from_pattern(code->code, nullptr);
  impl_->code = std::move(code);
}

RowPattern::RowPattern(const RowPattern& other, ForAnotherThread)
    : impl_(new Impl), stays_in_line_(other.stays_in_line_), ignore_case_(other.ignore_case_) {
  impl_->code = other.impl_->code;
  impl_->match = pcre2_match_data_create_from_pattern(impl_->code->code, nullptr);
}

RowPattern::~RowPattern() {
  pcre2_match_data_free(impl_->match);
  delete impl_;
}

bool RowPattern::Find(std::string_view subject, size_t start, size_t& begin, size_t& end) {
  // The subject is always valid UTF-8, as pcre2_jit_match takes it to be.
  const auto text = reinterpret_cast<PCRE2_SPTR>(subject.data());
  const Code& code = *impl_->code;
  const int rc =
      code.jit ? pcre2_jit_match(code.code, text, subject.size(), start, 0, impl_->match, nullptr)
               : pcre2_match(code.code, text, subject.size(), start, PCRE2_NO_UTF_CHECK,
                             impl_->match, nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(rc, message, sizeof message);
    throw std::runtime_error(std::string("the pattern could not be matched: ") +
                             reinterpret_cast<char*>(message));
  }
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(impl_->match);
  begin = ovector[0];
  end = ovector[1];
  return true;
}

std::vector<std::array<bool, 256>> RowPattern::CellsOf(std::string_view literal) const {
  // The text of every cell one after another, and where each starts.
  std::string glyphs;
  std::array<size_t, 256> starts{};
  for (size_t ch = 0; ch < 256; ++ch) {
    starts[ch] = glyphs.size();
    glyphs += CellUtf8(static_cast<uint8_t>(ch));
  }
  std::vector<std::array<bool, 256>> sets;
  for (size_t i = 0; i < literal.size(); i += CharBytes(literal, i)) {
    const std::string_view character = literal.substr(i, CharBytes(literal, i));
    std::array<bool, 256>& set = sets.emplace_back();
    if (!ignore_case_) {
      for (size_t ch = 0; ch < 256; ++ch) set[ch] = CellUtf8(static_cast<uint8_t>(ch)) == character;
      continue;
    }
    // The character's other cases are whatever PCRE2 matches it with, found among the cells'
    // text by the character alone as a caseless pattern.
    char32_t code_point = static_cast<unsigned char>(character[0]);
    if (character.size() > 1) {
      code_point &= 0x3Fu >> (character.size() - 1);
      for (size_t k = 1; k < character.size(); ++k) {
        code_point = code_point << 6 | (static_cast<unsigned char>(character[k]) & 0x3Fu);
      }
    }
    // With the pattern's own options: PCRE2 takes none of them with a literal pattern.
    char escaped[16];
    std::snprintf(escaped, sizeof escaped, "\\x{%X}", static_cast<unsigned>(code_point));
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(escaped), PCRE2_ZERO_TERMINATED,
                      PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS, &error, &offset, nullptr);
    if (code == nullptr) {
      set.fill(true);  // no cell is ruled out
      continue;
    }
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
    PCRE2_SIZE from = 0;
    while (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(glyphs.data()), glyphs.size(), from,
                       PCRE2_NO_UTF_CHECK, match, nullptr) > 0) {
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
      const auto cell = std::lower_bound(starts.begin(), starts.end(), ovector[0]);
      if (cell != starts.end() && *cell == ovector[0]) {
        set[static_cast<size_t>(cell - starts.begin())] = true;
      }
      from = ovector[1];  // a character is never an empty match
    }
    pcre2_match_data_free(match);
    pcre2_code_free(code);
  }
  return sets;
}

}  // namespace emag::dat
