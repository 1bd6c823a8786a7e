// The regular expression of `grep`, compiled once with PCRE2 (UTF-8, Unicode classes, JIT) and
// matched against rows of text.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace emag::dat {

class RowPattern {
 public:
  // Throws UsageError naming the place of a fault in `pattern`.
  RowPattern(const std::string& pattern, bool ignore_case);
  ~RowPattern();
  // A copy for another thread: the same compiled pattern, shared, with match data of its own.
  struct ForAnotherThread {};
  RowPattern(const RowPattern& other, ForAnotherThread);
  RowPattern(const RowPattern&) = delete;
  RowPattern& operator=(const RowPattern&) = delete;

  // The first match in `subject` (valid UTF-8) that starts at or after byte `start`; its bytes
  // are [begin, end). Line breaks in `subject` end lines for ^ and $. Throws
  // std::runtime_error when PCRE2 gives up (its backtracking limit).
  bool Find(std::string_view subject, size_t start, size_t& begin, size_t& end);

  // Whether no match can hold a line break or look past one: then matching the rows of a
  // record joined by line breaks finds exactly the matches of each row alone, in one call.
  bool StaysInLine() const { return stays_in_line_; }

  // For each character of `literal` (UTF-8), the code page 437 characters whose text the
  // pattern takes for it: the character itself and, with case ignored, its other cases as
  // PCRE2 folds them; for a space the three blanks.
  std::vector<std::array<bool, 256>> CellsOf(std::string_view literal) const;

 private:
  struct Code;
  struct Impl;
  Impl* impl_;
  bool stays_in_line_;
  bool ignore_case_;
};

// Whether `pattern` is made only of pieces that never match a line break, never look across
// one and never see where the subject begins or ends: literals, ".", non-negated bracket
// expressions without space classes, \w \d \b \B, escaped punctuation, groups, alternation,
// quantifiers, ^ and $. Anything else counts as able to, which is always safe.
bool PatternStaysInLine(std::string_view pattern);

// Texts of which every match of `pattern` holds at least one, as they are written: for
// "board|pack [a-z]+ (new|old)" the two "board" and "pack ", the longest run of plain
// characters of each branch. Empty when some match may hold none (a branch without a plain
// character, "a*|b"), and for whatever this reading does not follow: options, verbs and
// look-arounds at the top level, escapes other than the classes, anchors and punctuation.
std::vector<std::string> RequiredLiterals(std::string_view pattern);

}  // namespace emag::dat
