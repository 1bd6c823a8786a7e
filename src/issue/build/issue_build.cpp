/*
 * Builds an issue in memory and puts it on disk as two separate steps. BuildIssue parses the
 * manifest, appends each item's record to its section's file, and has AddFrame add the frame file
 * and its header picture. They all report into the same problem list, and one error there leaves
 * `files` empty, while the sections parsed so far stay for At to map a record to its manifest
 * line. WriteBuiltIssue does not look at the problems, so a caller checks ok() before it.
 */
#include "src/issue/build/issue_build.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "src/common/file_write.h"
#include "src/issue/build/manifest.h"
#include "src/issue/build/record.h"
#include "src/issue/frame_file.h"
#include "src/issue/issue.h"

namespace emag::issue::build {

namespace fs = std::filesystem;

namespace {

// The intro, the exit screen and the viewer show their records with blinking on; only the
// interface screens have bright backgrounds.
bool Blinking(const std::string& file_name) {
  // The comparison is exact, which works because ParseManifest stores section names in lower case.
  return file_name != "intrface.dat";
}

// The frame file beside the manifest, parsed as the reader parses it, and the header picture
// it names: both copied as they are. Its problems are errors here, as `check` counts them.
void AddFrame(const fs::path& folder, BuiltIssue& built, std::vector<BuiltFile>& files) {
  Issue beside;
  // A manifest given as a bare file name has an empty parent path; "." stands for the current
  // folder.
  beside.directory = folder.empty() ? fs::path(".") : folder;
  std::string error;
  std::string frame_name(kFrameFileName);
  const std::optional<std::vector<uint8_t>> frame =
      ReadIssueFile(beside, kFrameFileName, kMaxFrameFileBytes, error, &frame_name);
  const std::string shown = (folder / frame_name).string();
  if (!frame) {
    // No bytes and no error text means that there is no frame file, which an issue may do without.
    // Only a message makes it a problem.
    if (!error.empty()) built.problems.push_back({Level::kError, "", 0, 0, error});
    return;
  }
  // The copy is named "frame.ini" whatever name was read; the source path keeps the name that
  // ReadIssueFile left in `frame_name`, for WriteBuiltIssue to compare.
  files.push_back({"frame.ini", *frame, folder / frame_name});
  std::optional<BuiltFile> header;
  // Keeps the header's bytes as the parser asks for them, so that the picture copied is the very
  // one that was parsed, without a second read.
  const ReadBeside read_beside = [&](const std::string& name, std::string& read_error) {
    std::string actual = name;
    auto bytes = ReadIssueFile(beside, name, kMaxHeaderFileBytes, read_error, &actual);
    if (bytes) header = BuiltFile{actual, *bytes, folder / actual};
    return bytes;
  };
  const FrameFile parsed =
      ParseFrameFile(std::string_view(reinterpret_cast<const char*>(frame->data()), frame->size()),
                     read_beside, shown);
  for (const FrameProblem& problem : parsed.problems) {
    built.problems.push_back({Level::kError, problem.where, 0, 0, problem.message});
  }
  if (header) files.push_back(std::move(*header));
}

}  // namespace

Problem BuiltIssue::At(const std::string& file_name, int record, Level level,
                       std::string message) const {
  const auto section = std::find_if(sections.begin(), sections.end(), [&](const BuiltSection& s) {
    return s.file_name == file_name;
  });
  Problem problem{level, manifest.string(), 0, 0, std::move(message)};
  if (section == sections.end()) return problem;
  problem.line = section->line;
  if (record > 0 && static_cast<size_t>(record) <= section->record_lines.size()) {
    problem.line = section->record_lines[static_cast<size_t>(record - 1)];
  } else if (record > 0) {
    problem.message = "record " + std::to_string(record) + ": " + problem.message;
  }
  return problem;
}

BuiltIssue BuildIssue(const fs::path& manifest, const BuildOptions& options) {
  BuiltIssue built;
  built.manifest = manifest;
  std::string error;
  const std::optional<std::vector<uint8_t>> text = options.read(manifest, error);
  if (!text) {
    built.problems.push_back({Level::kError, "", 0, 0, error});
    return built;
  }
  const Manifest parsed =
      ParseManifest(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
                    manifest.string(), built.problems);
  const fs::path folder = manifest.parent_path();
  std::vector<BuiltFile> files;
  for (const ManifestSection& section : parsed.sections) {
    BuiltSection origins{section.file_name, section.line, {}};
    // The empty source path marks a file made here, not copied, so WriteBuiltIssue never skips it.
    BuiltFile file{section.file_name, {}, {}};
    for (const ManifestItem& item : section.items) {
      // Noted before the record is built, so that a record that fails still takes its place and
      // later numbers match the manifest's items.
      origins.record_lines.push_back(item.line);
      RecordSource source;
      source.title = item.title;
      source.has_title = true;
      source.path = folder / item.source;
      source.origin = manifest.string();
      source.origin_line = item.line;
      const std::optional<std::vector<uint8_t>> record = BuildRecord(
          source, options.import, Blinking(section.file_name), options.read, built.problems);
      // A record that could not be built is left out and the loop goes on, so that the problems of
      // later items are found in the same run.
      if (record) file.bytes.insert(file.bytes.end(), record->begin(), record->end());
    }
    built.sections.push_back(std::move(origins));
    files.push_back(std::move(file));
  }
  AddFrame(folder, built, files);
  // Warnings and notes do not hold the files back; a single error does, so no caller gets a partly
  // built issue.
  if (built.ok()) built.files = std::move(files);
  return built;
}

std::optional<std::string> WriteBuiltIssue(const BuiltIssue& built, const fs::path& dir,
                                           std::string_view tag) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return dir.string() + ": cannot be made: " + ec.message();
  std::vector<std::unique_ptr<common::AtomicFile>> files;
  std::vector<fs::path> paths;
  for (const BuiltFile& file : built.files) {
    const fs::path path = dir / file.name;
    // Applies when `dir` is the manifest's own folder, where the frame file would replace itself.
    // A target that does not exist yet makes equivalent return false, and the file is written.
    if (!file.source.empty() && fs::equivalent(path, file.source, ec)) continue;
    paths.push_back(path);
    files.push_back(std::make_unique<common::AtomicFile>());
    if (std::optional<std::string> failure = files.back()->Open(path, tag)) {
      return path.string() + ": " + *failure;
    }
    if (!files.back()->Write(file.bytes.data(), file.bytes.size())) {
      return path.string() + ": " + files.back()->error();
    }
  }
  // Commits start only after the loop above has opened and written every file; its early returns
  // leave before any target is replaced. `paths` and `files` skip the same entries, so index i
  // names the same file in both.
  for (size_t i = 0; i < files.size(); ++i) {
    if (std::optional<std::string> failure = files[i]->Commit()) {
      return paths[i].string() + ": " + *failure;
    }
  }
  return std::nullopt;
}

}  // namespace emag::issue::build
