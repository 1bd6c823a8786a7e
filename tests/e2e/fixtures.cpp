#include "tests/e2e/fixtures.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "src/app/run.h"
#include "src/pc/machine.h"

namespace e2e {

std::vector<uint8_t> EncodeRecord(const DatRecord& record) {
  return EncodeRecord(record, static_cast<int32_t>(record.payload.size()));
}

std::vector<uint8_t> EncodeRecord(const DatRecord& record, int32_t length) {
  std::vector<uint8_t> bytes(24, 0);
  const size_t title_length = std::min<size_t>(record.title.size(), 19);
  bytes[0] = static_cast<uint8_t>(title_length);
  for (size_t i = 0; i < title_length; ++i) bytes[1 + i] = static_cast<uint8_t>(record.title[i]);
  const auto raw = static_cast<uint32_t>(length);
  for (int i = 0; i < 4; ++i) bytes[20 + i] = static_cast<uint8_t>(raw >> (8 * i));
  bytes.insert(bytes.end(), record.payload.begin(), record.payload.end());
  return bytes;
}

void WriteDat(const fs::path& file, const std::vector<DatRecord>& records) {
  std::vector<uint8_t> bytes;
  for (const DatRecord& record : records) {
    const std::vector<uint8_t> encoded = EncodeRecord(record);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  WriteBytes(file, bytes);
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<uint8_t> Cells(std::string_view text, uint8_t attribute) {
  std::vector<uint8_t> cells;
  for (char c : text) {
    cells.push_back(static_cast<uint8_t>(c));
    cells.push_back(attribute);
  }
  return cells;
}

std::vector<uint8_t> ScreenPayload(int rows, char character, uint8_t attribute) {
  return Cells(std::string(static_cast<size_t>(rows) * 80, character), attribute);
}

RunResult RunWithProgram(const std::vector<std::string>& arguments,
                         const std::function<void(emag::pc::Machine&)>& program) {
  std::ostringstream out;
  std::ostringstream err;
  RunResult result;
  result.status = emag::app::RunCommandLine(arguments, program, out, err, false);
  result.out = out.str();
  result.err = err.str();
  return result;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

namespace {

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Rows(const std::string& word, int count) {
  std::string text;
  for (int row = 1; row <= count; ++row) text += word + " row " + std::to_string(row) + "\n";
  return text;
}

}  // namespace

void WriteManifestIssue(const TempDir& dir, const std::string& word) {
  WriteText(
      dir / "issue.txt",
      "[misc.dat]\nintro = intro.txt\nexit = small.txt\n"
      "[intrface.dat]\nfirst = menu.txt\nsecond = menu.txt\n"
      "[int-art.dat]\nthe article = article.txt\n"
      "[bbs-pack.dat]\nb = small.txt\n[top20.dat]\nt = small.txt\n[about.dat]\na = small.txt\n");
  WriteText(dir / "intro.txt", "the intro\n");
  WriteText(dir / "small.txt", "a small screen\n");
  WriteText(dir / "menu.txt", Rows("menu", 24));
  WriteText(dir / "article.txt", Rows(word, 60));
}

}  // namespace e2e
