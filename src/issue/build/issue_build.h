// An issue built from its manifest (manifest.h): the six DAT files made from their sources,
// and the frame file beside the manifest with the header picture it names, all in memory, with
// every problem at the manifest's or the source's line. Building writes nothing: a caller puts
// the files in place (WriteBuiltIssue) when there is no error, and keeps the last good issue
// when there is one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/art/art.h"
#include "src/issue/build/art_source.h"
#include "src/issue/build/problem.h"

namespace emag::issue::build {

struct BuiltFile {
  std::string name;  // in the issue's folder: "misc.dat", "frame.ini", "header.ans"
  std::vector<uint8_t> bytes;
  std::filesystem::path source;  // the file it is a copy of; empty for a DAT file
};

// Where the records of one DAT file come from: its section's line and each record's line.
struct BuiltSection {
  std::string file_name;
  int line = 0;
  std::vector<int> record_lines;
};

struct BuiltIssue {
  std::filesystem::path manifest;
  // The six DAT files in the reader's order, then frame.ini and its header when there is a
  // frame file; none when there is an error.
  std::vector<BuiltFile> files;
  std::vector<BuiltSection> sections;
  std::vector<Problem> problems;

  bool ok() const { return !HasErrors(problems); }
  // A problem of record `record` (from 1; 0 for the whole file) of the DAT file `file_name`, at
  // the manifest line that names it.
  Problem At(const std::string& file_name, int record, Level level, std::string message) const;
};

struct BuildOptions {
  dat::ImportOptions import;
  ReadSource read = ReadRegularFile();
};

// Builds the issue that `manifest` describes; its sources and its frame file are found in the
// manifest's folder.
BuiltIssue BuildIssue(const std::filesystem::path& manifest, const BuildOptions& options = {});

// Puts the files of `built` in `dir` (made if missing): each is written whole to a temporary
// file beside its name (common::AtomicFile, with `tag` saying whose it is), and they are renamed
// into place only once every one is written, so that a failed write leaves the issue in `dir`
// as it was. A frame file or header already at its place is left alone. Nothing, or why not,
// naming the file.
std::optional<std::string> WriteBuiltIssue(const BuiltIssue& built,
                                           const std::filesystem::path& dir, std::string_view tag);

}  // namespace emag::issue::build
