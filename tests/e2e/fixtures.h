// Fixtures for whole runs of emag: a scratch directory, DAT files built from a few lines of
// data, screen payloads, and an in-process run of emag's command line with any program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "src/pc/machine.h"
#include "tests/support/temp_dir.h"

namespace e2e {

namespace fs = std::filesystem;

using TempDir = emag::testing::TempDir;

struct DatRecord {
  std::string title;  // the length byte says min(size, 19)
  std::vector<uint8_t> payload;
};

// One record's bytes: title length, 19 title bytes, the 32-bit payload length, the payload.
// `length` overrides the stored payload length (for a payload the file cuts short, or a
// negative length).
std::vector<uint8_t> EncodeRecord(const DatRecord& record);
std::vector<uint8_t> EncodeRecord(const DatRecord& record, int32_t length);
void WriteDat(const fs::path& file, const std::vector<DatRecord>& records);
void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes);

// `text` as cells in one attribute.
std::vector<uint8_t> Cells(std::string_view text, uint8_t attribute);
// `rows` full rows of one cell.
std::vector<uint8_t> ScreenPayload(int rows, char character, uint8_t attribute);

struct RunResult {
  int status = -1;
  std::string out;  // standard output: the program's output and the final screen
  std::string err;  // standard error
};

// emag's command line (without the program name) run in this process on `program`.
RunResult RunWithProgram(const std::vector<std::string>& arguments,
                         const std::function<void(emag::pc::Machine&)>& program);

// An issue's manifest, issue.txt, and its text sources in `dir`: one article of 60 rows, "WORD
// row 1" to "WORD row 60", and a line or a menu screen for everything else.
void WriteManifestIssue(const TempDir& dir, const std::string& word);

// The lines of a plain final screen, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace e2e
