// Where emag finds an issue when the command line names none: the current directory, or, when
// that holds no DAT file, the sample issue installed with emag.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace emag::app {

// Whether `dir` holds one of the reader's six DAT files, in any case of letters (DOS names
// have none). A directory that cannot be read to its end holds none, and sets `error`.
bool HoldsDatFiles(const std::filesystem::path& dir, std::string* error = nullptr);

// The sample issue installed beside `executable`, in ../share/emag/sample relative to the
// executable's folder, so that an installed tree works wherever it is put. Nothing when that
// folder holds no DAT file.
std::optional<std::filesystem::path> InstalledSample(const std::filesystem::path& executable);

// The issue to open when none is named: nothing when `current_dir` holds DAT files (or the
// sample is not installed), else the installed sample.
std::optional<std::filesystem::path> FallbackIssue(const std::filesystem::path& current_dir,
                                                   const std::filesystem::path& executable);

// The running executable, from /proc/self/exe; empty when the system does not say.
std::filesystem::path RunningExecutable();

}  // namespace emag::app
