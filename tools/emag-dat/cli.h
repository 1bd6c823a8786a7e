// What every subcommand shares: its arguments, its errors and exit statuses, reading inputs
// and writing outputs safely.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/emag-dat/files.h"

namespace emag::dat {

inline constexpr int kExitOk = 0;
inline constexpr int kExitInput = 1;
inline constexpr int kExitUsage = 2;

// A problem with an input file; the message names the file and, where it applies, the
// record, line and column.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line the subcommand cannot run.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after the subcommand's name. Options are taken out by name; whatever is left
// are the operands, and an unknown option left among them is a usage error.
class Args {
 public:
  explicit Args(std::vector<std::string> args) : args_(std::move(args)) {}

  bool Flag(const std::string& name);
  // Splits combined one-letter flags ("-ic" into "-i" and "-c") made only of `letters`. The
  // argument after a one-letter option of `value_letters` is its value and is left alone.
  void SplitShortFlags(std::string_view letters, std::string_view value_letters = "");
  std::optional<std::string> Option(const std::string& name);
  // An option whose value may be left out: "NAME=VALUE", "NAME VALUE" where `takes` accepts
  // the next argument, or "NAME" alone (an empty value).
  std::optional<std::string> OptionalValue(const std::string& name,
                                           const std::function<bool(const std::string&)>& takes);
  // Takes the first argument when it is no option: a subcommand's own subcommand.
  std::optional<std::string> TakeSubcommand();
  // Checks that no option is left and that there are `min` to `max` operands.
  std::vector<std::string> Operands(size_t min, size_t max);

 private:
  // Takes out "NAME=VALUE", or "NAME" and the next argument when `takes` accepts it, or "NAME"
  // alone with an empty value; with `needs_value`, a "NAME" that comes last is a usage error.
  std::optional<std::string> Take(const std::string& name, bool needs_value,
                                  const std::function<bool(const std::string&)>& takes);

  std::vector<std::string> args_;
};

// A record number operand: 1 to 255, as the reader counts them.
int ParseRecordNumber(const std::string& text);

// A whole number from `low` to `high` written in decimal; else a UsageError saying `what` it
// is, with the text shown.
int ParseWholeNumber(const std::string& text, long low, long high, const std::string& what);

// Writes one line to `out`, formatted as printf does, with a line break after it and everything
// in it shown as common::VisibleText shows it: a name or a value from a file or an argument can
// never act on the terminal. `format` holds no line break of its own.
void PrintLine(std::FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// "FILE: record N: " and similar prefixes for messages.
std::string Where(const std::filesystem::path& file, int record = 0, int line = 0, int column = 0);

}  // namespace emag::dat
