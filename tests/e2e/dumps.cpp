#include "tests/e2e/dumps.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace e2e {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string MemDump::Text(int column, int row, int length) const {
  std::string text;
  for (int i = 0; i < length; ++i) {
    text += static_cast<char>(bytes_.at(Offset(column, row) + static_cast<size_t>(i) * 2));
  }
  return text;
}

MemDump ReadMem(const std::filesystem::path& file) {
  return MemDump(ReadBytes(file));
}

namespace {
const Json kNull;
}  // namespace

const Json& Json::operator[](const std::string& key) const {
  const auto it = members_.find(key);
  return it == members_.end() ? kNull : it->second;
}

const Json& Json::operator[](size_t index) const {
  return index < items_.size() ? items_[index] : kNull;
}

std::vector<int64_t> Json::Ints() const {
  std::vector<int64_t> values;
  for (const Json& item : items_) values.push_back(item.Int());
  return values;
}

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  Json ParseDocument() {
    Json value = ParseValue();
    SkipSpace();
    if (at_ != text_.size()) Fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("bad JSON at " + std::to_string(at_) + ": " + what);
  }
  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  bool Take(char c) {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected ") + c);
  }
  bool TakeWord(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  std::string ParseString() {
    Expect('"');
    std::string value;
    while (at_ < text_.size() && text_[at_] != '"') {
      if (text_[at_] == '\\') {
        if (++at_ >= text_.size()) Fail("unfinished escape");
        const char c = text_[at_];
        value += c == 'n' ? '\n' : c == 't' ? '\t' : c;
      } else {
        value += text_[at_];
      }
      ++at_;
    }
    Expect('"');
    return value;
  }
  Json ParseValue() {
    SkipSpace();
    if (at_ >= text_.size()) Fail("unexpected end");
    Json value;
    const char c = text_[at_];
    if (c == '{') {
      ++at_;
      value.type_ = Json::Type::kObject;
      if (Take('}')) return value;
      do {
        SkipSpace();
        std::string key = ParseString();
        Expect(':');
        value.members_[key] = ParseValue();
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      ++at_;
      value.type_ = Json::Type::kArray;
      if (Take(']')) return value;
      do {
        value.items_.push_back(ParseValue());
      } while (Take(','));
      Expect(']');
    } else if (c == '"') {
      value.type_ = Json::Type::kString;
      value.string_ = ParseString();
    } else if (TakeWord("true")) {
      value.type_ = Json::Type::kBool;
      value.boolean_ = true;
    } else if (TakeWord("false")) {
      value.type_ = Json::Type::kBool;
    } else if (TakeWord("null")) {
      value.type_ = Json::Type::kNull;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      value.type_ = Json::Type::kNumber;
      const bool negative = c == '-';
      if (negative) ++at_;
      if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') Fail("bad number");
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
        value.number_ = value.number_ * 10 + (text_[at_++] - '0');
      }
      if (negative) value.number_ = -value.number_;
    } else {
      Fail("unexpected character");
    }
    return value;
  }

  std::string_view text_;
  size_t at_ = 0;
};

Json Json::Parse(std::string_view text) {
  return JsonParser(text).ParseDocument();
}

Json ReadJson(const std::filesystem::path& file) {
  const std::vector<uint8_t> bytes = ReadBytes(file);
  return Json::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace e2e
