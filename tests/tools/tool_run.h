// The emag-dat program run as a whole in a scratch directory of its own: its exit status, what
// it writes, and small DAT files built for the test.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "src/data/dat_format.h"
#include "tests/support/temp_dir.h"

namespace emag::dat {

struct ToolRun {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

class ToolDir {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }

  // `args` as the shell reads them, run in the directory.
  ToolRun Run(const std::string& args) const {
    const std::filesystem::path err_file = dir_.path() / ".stderr";
    const std::string command =
        "cd '" + dir_.str() + "' && '" EMAG_DAT_PATH "' " + args + " 2>'" + err_file.string() + "'";
    ToolRun run;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
      run.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = Read(".stderr");
    std::filesystem::remove(err_file);
    return run;
  }

  void Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = dir_.path() / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(dir_.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  testing::TempDir dir_{"emag-dat-test"};
};

// Rows of 80 cells from lines of code page 437 text, each character in `attr`, the rest of
// each row blank.
inline std::vector<uint8_t> TextRows(const std::vector<std::string>& lines, uint8_t attr = 0x07) {
  std::vector<uint8_t> cells;
  for (const std::string& line : lines) {
    for (size_t x = 0; x < 80; ++x) {
      cells.push_back(x < line.size() ? static_cast<uint8_t>(line[x]) : uint8_t{' '});
      cells.push_back(attr);
    }
  }
  return cells;
}

// A DAT file of the records given as (title, payload).
inline std::string DatFile(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& records) {
  std::string out;
  for (const auto& [title, payload] : records) {
    const std::vector<uint8_t> bytes = data::EncodeDatRecord(title, payload);
    out.append(bytes.begin(), bytes.end());
  }
  return out;
}

}  // namespace emag::dat
