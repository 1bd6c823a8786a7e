#include "tools/emag-dat/row_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cctype>
#include <stdexcept>
#include <string>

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

}  // namespace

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

struct RowPattern::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_data* match = nullptr;
};

RowPattern::RowPattern(const std::string& pattern, bool ignore_case)
    : impl_(new Impl), stays_in_line_(PatternStaysInLine(pattern)) {
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(context, PCRE2_NEWLINE_LF);
  uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE;
  if (ignore_case) options |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE offset = 0;
  impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                              &error, &offset, context);
  pcre2_compile_context_free(context);
  if (impl_->code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    delete impl_;
    throw UsageError("the pattern \"" + pattern + "\" has a fault at character " +
                     std::to_string(offset + 1) + ": " + reinterpret_cast<char*>(message));
  }
  // Without the JIT (a machine it does not support) the interpreter gives the same matches.
  pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE);
  impl_->match = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
}

RowPattern::~RowPattern() {
  pcre2_match_data_free(impl_->match);
  pcre2_code_free(impl_->code);
  delete impl_;
}

bool RowPattern::Find(std::string_view subject, size_t start, size_t& begin, size_t& end) {
  const int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                             subject.size(), start, PCRE2_NO_UTF_CHECK, impl_->match, nullptr);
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

}  // namespace emag::dat
