/*
 * Takes a command line apart, parses its numbers and formats messages. Args keeps one list that
 * shrinks as flags and options are taken out by name, wherever they stand. A caller therefore
 * splits combined short flags first, then takes each option it knows, and asks for the operands
 * last, since anything still looking like an option by then is refused. Bad arguments surface as
 * UsageError.
 */
#include "tools/emag-dat/cli.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

#include "src/common/ascii.h"
#include "src/common/visible_text.h"

namespace emag::dat {

namespace fs = std::filesystem;

// Removes the first match only, so a flag given twice leaves its second copy behind for Operands
// to refuse.
bool Args::Flag(const std::string& name) {
  for (auto it = args_.begin(); it != args_.end(); ++it) {
    if (*it == name) {
      args_.erase(it);
      return true;
    }
  }
  return false;
}

void Args::SplitShortFlags(std::string_view letters, std::string_view value_letters) {
  std::vector<std::string> out;
  for (size_t i = 0; i < args_.size(); ++i) {
    const std::string& a = args_[i];
    if (a.size() == 2 && a[0] == '-' && value_letters.find(a[1]) != std::string_view::npos &&
        i + 1 < args_.size()) {
      out.push_back(a);
      out.push_back(args_[++i]);
    } else if (a.size() > 2 && a[0] == '-' &&
               a.find_first_not_of(letters, 1) == std::string::npos) {
      // A long option such as "--force" comes here only if `letters` holds "-"; otherwise its
      // second dash keeps it whole.
      for (size_t k = 1; k < a.size(); ++k) out.push_back(std::string{'-', a[k]});
    } else {
      out.push_back(a);
    }
  }
  args_ = std::move(out);
}

std::optional<std::string> Args::Take(const std::string& name, bool needs_value,
                                      const std::function<bool(const std::string&)>& takes) {
  for (auto it = args_.begin(); it != args_.end(); ++it) {
    if (it->rfind(name + "=", 0) == 0) {
      std::string value = it->substr(name.size() + 1);
      args_.erase(it);
      return value;
    }
    if (*it == name) {
      if (it + 1 == args_.end() && needs_value) throw UsageError(name + " needs a value");
      if (it + 1 != args_.end() && takes(*(it + 1))) {
        // Copied out before the erase, which destroys the element it comes from.
        std::string value = *(it + 1);
        args_.erase(it, it + 2);
        return value;
      }
      // An argument that `takes` turned down stays in the list and can still be an operand.
      args_.erase(it);
      return std::string();
    }
  }
  return std::nullopt;
}

std::optional<std::string> Args::Option(const std::string& name) {
  return Take(name, true, [](const std::string&) { return true; });
}

std::optional<std::string> Args::OptionalValue(
    const std::string& name, const std::function<bool(const std::string&)>& takes) {
  return Take(name, false, takes);
}

std::optional<std::string> Args::TakeSubcommand() {
  if (args_.empty() || args_[0].rfind('-', 0) == 0) return std::nullopt;
  std::string first = std::move(args_[0]);
  args_.erase(args_.begin());
  return first;
}

std::vector<std::string> Args::Operands(size_t min, size_t max) {
  for (const std::string& a : args_) {
    // A lone "-" passes as an operand.
    if (a.size() > 1 && a[0] == '-') throw UsageError("unknown option " + a);
  }
  if (args_.size() < min) throw UsageError("too few arguments");
  if (args_.size() > max) throw UsageError("too many arguments");
  return args_;
}

int ParseWholeNumber(const std::string& text, long low, long high, const std::string& what) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // strtol reads an empty text as 0 with `end` at the terminator, so emptiness needs its own test;
  // errno catches values beyond a long.
  if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
    throw UsageError(what + ", not " + common::VisibleText(text));
  }
  return static_cast<int>(value);
}

int ParseRecordNumber(const std::string& text) {
  // At most three digits reach stoi, so it cannot overflow; "007" gives 7 and "000" fails the
  // range test below.
  if (text.empty() || text.size() > 3 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    throw UsageError("record number \"" + text + "\" is not 1 to 255");
  }
  const int n = std::stoi(text);
  if (n < 1 || n > 255) throw UsageError("record number " + text + " is not 1 to 255");
  return n;
}

void PrintLine(std::FILE* out, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  // The measuring call uses up `args`, so the formatting call needs its own copy.
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string line(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(line.data(), line.size() + 1, format, again);
  va_end(again);
  line = common::VisibleText(line);
  // Added after VisibleText, so that this break reaches the output as it is.
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out);
}

std::string Where(const fs::path& file, int record, int line, int column) {
  // Appended piece by piece: "literal" + std::string here trips GCC 12's -Wrestrict.
  std::string s = file.string();
  if (line > 0) s.append(":").append(std::to_string(line));
  if (line > 0 && column > 0) s.append(":").append(std::to_string(column));
  s += ": ";
  if (record > 0) s.append("record ").append(std::to_string(record)).append(": ");
  return s;
}

}  // namespace emag::dat
