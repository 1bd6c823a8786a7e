#include "tools/emag-dat/cli.h"

#include <cctype>

namespace emag::dat {

namespace fs = std::filesystem;

bool Args::Flag(const std::string& name) {
  for (auto it = args_.begin(); it != args_.end(); ++it) {
    if (*it == name) {
      args_.erase(it);
      return true;
    }
  }
  return false;
}

std::optional<std::string> Args::Option(const std::string& name) {
  for (auto it = args_.begin(); it != args_.end(); ++it) {
    if (it->rfind(name + "=", 0) == 0) {
      std::string value = it->substr(name.size() + 1);
      args_.erase(it);
      return value;
    }
    if (*it == name) {
      if (it + 1 == args_.end()) throw UsageError(name + " needs a value");
      std::string value = *(it + 1);
      args_.erase(it, it + 2);
      return value;
    }
  }
  return std::nullopt;
}

std::vector<std::string> Args::Operands(size_t min, size_t max) {
  for (const std::string& a : args_) {
    if (a.size() > 1 && a[0] == '-') throw UsageError("unknown option " + a);
  }
  if (args_.size() < min) throw UsageError("too few arguments");
  if (args_.size() > max) throw UsageError("too many arguments");
  return args_;
}

int ParseRecordNumber(const std::string& text) {
  if (text.empty() || text.size() > 3 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    throw UsageError("record number \"" + text + "\" is not 1 to 255");
  }
  const int n = std::stoi(text);
  if (n < 1 || n > 255) throw UsageError("record number " + text + " is not 1 to 255");
  return n;
}

std::string Lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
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
