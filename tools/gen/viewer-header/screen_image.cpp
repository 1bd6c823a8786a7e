#include "tools/gen/viewer-header/screen_image.h"

#include <array>
#include <map>
#include <optional>

#include "src/common/cp437.h"
#include "tools/gen/hex_digit.h"

namespace emag::gen {
namespace {

constexpr size_t kColumns = 80;

// Decodes one UTF-8 line into code points; nullopt when it is not valid UTF-8.
std::optional<std::u32string> DecodeUtf8(const std::string& line) {
  std::u32string out;
  for (size_t i = 0; i < line.size();) {
    const auto lead = static_cast<uint8_t>(line[i]);
    const int extra = lead < 0x80             ? 0
                      : (lead & 0xE0) == 0xC0 ? 1
                      : (lead & 0xF0) == 0xE0 ? 2
                      : (lead & 0xF8) == 0xF0 ? 3
                                              : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= line.size()) return std::nullopt;
    char32_t code = extra == 0 ? lead : static_cast<char32_t>(lead & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<uint8_t>(line[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = code << 6 | (next & 0x3F);
    }
    out.push_back(code);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::map<char32_t, uint8_t> Cp437FromUnicode() {
  std::map<char32_t, uint8_t> table;
  for (int code = 1; code < 256; ++code) {
    table.emplace(common::Cp437ToUnicode(static_cast<uint8_t>(code)), static_cast<uint8_t>(code));
  }
  table[U' '] = 0x20;
  return table;
}

bool IsSkippable(const std::string& line) {
  return line.empty() || line[0] == '#';
}

}  // namespace

bool ParseScreenImage(std::istream& in, std::vector<uint8_t>& cells, int& rows,
                      std::string& error) {
  const std::map<char32_t, uint8_t> cp437 = Cp437FromUnicode();
  std::array<int, 256> colours;
  colours.fill(-1);
  std::vector<std::u32string> text;
  std::vector<std::u32string> letters;
  std::vector<std::u32string>* grid = nullptr;
  std::string line;
  int line_number = 0;
  auto fail = [&](const std::string& message) {
    error = "line " + std::to_string(line_number) + ": " + message;
    return false;
  };
  while (std::getline(in, line)) {
    ++line_number;
    if (grid != nullptr && !line.empty() && line[0] == '|') {
      const std::optional<std::u32string> decoded = DecodeUtf8(line);
      if (!decoded) return fail("not valid UTF-8");
      if (decoded->size() != kColumns + 2 || decoded->back() != U'|') {
        return fail("a row must be \"|\", 80 characters and \"|\"");
      }
      grid->push_back(decoded->substr(1, kColumns));
      continue;
    }
    if (IsSkippable(line)) continue;
    if (line == "text") {
      grid = &text;
    } else if (line == "colours") {
      grid = &letters;
    } else if (line.size() == 11 && line.compare(0, 7, "colour ") == 0 && line[8] == ' ' &&
               HexValue(line[9]) >= 0 && HexValue(line[10]) >= 0) {
      colours[static_cast<uint8_t>(line[7])] = HexValue(line[9]) * 16 + HexValue(line[10]);
    } else {
      return fail("expected \"colour L HH\", \"text\", \"colours\" or a row");
    }
  }
  if (text.empty()) return fail("no text rows");
  if (text.size() != letters.size()) {
    return fail(std::to_string(text.size()) + " text rows but " + std::to_string(letters.size()) +
                " colour rows");
  }
  cells.clear();
  for (size_t row = 0; row < text.size(); ++row) {
    for (size_t column = 0; column < kColumns; ++column) {
      const auto where =
          "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1);
      const auto found = cp437.find(text[row][column]);
      if (found == cp437.end()) return fail(where + ": no code page 437 character");
      const char32_t letter = letters[row][column];
      if (letter >= 256 || colours[letter] < 0) return fail(where + ": undeclared colour");
      cells.push_back(found->second);
      cells.push_back(static_cast<uint8_t>(colours[letter]));
    }
  }
  rows = static_cast<int>(text.size());
  return true;
}

}  // namespace emag::gen
