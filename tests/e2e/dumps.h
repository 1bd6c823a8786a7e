// Readers for the headless host's dumps: raw files, mem: dumps and state: JSON.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file);

// A mem: dump, addressed as the screen is: columns 1-80, rows 1-200.
class MemDump {
 public:
  explicit MemDump(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint8_t Char(int column, int row) const { return bytes_.at(Offset(column, row)); }
  uint8_t Attr(int column, int row) const { return bytes_.at(Offset(column, row) + 1); }
  // The characters of `length` cells from (column, row) on.
  std::string Text(int column, int row, int length) const;
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  static size_t Offset(int column, int row) {
    return static_cast<size_t>((row - 1) * 160 + (column - 1) * 2);
  }
  std::vector<uint8_t> bytes_;
};
MemDump ReadMem(const std::filesystem::path& file);

// Just enough JSON for state dumps: objects, arrays, integers, booleans, null, strings. A
// missing key or index gives a null value, so a test fails on the value, not on a crash.
class Json {
 public:
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type() const { return type_; }
  bool IsNull() const { return type_ == Type::kNull; }
  int64_t Int() const { return number_; }
  bool Bool() const { return boolean_; }
  const std::string& String() const { return string_; }
  size_t size() const { return type_ == Type::kArray ? items_.size() : members_.size(); }
  bool Has(const std::string& key) const { return members_.count(key) != 0; }
  const Json& operator[](const std::string& key) const;
  const Json& operator[](size_t index) const;
  std::vector<int64_t> Ints() const;  // an array of integers

  static Json Parse(std::string_view text);  // throws std::runtime_error on bad input

 private:
  friend class JsonParser;
  Type type_ = Type::kNull;
  bool boolean_ = false;
  int64_t number_ = 0;
  std::string string_;
  std::vector<Json> items_;
  std::map<std::string, Json> members_;
};
Json ReadJson(const std::filesystem::path& file);

}  // namespace e2e
