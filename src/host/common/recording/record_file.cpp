/*
 * Opens recording files through a shared library that is looked up at run time. The first call
 * that needs the library searches for it, and the outcome, good or bad, is kept for the life of
 * the process. OpenRecordFile checks the file name and the scale before it turns to the library,
 * while RecordModuleMissing asks about the library alone.
 */
#include "src/host/common/recording/record_file.h"

#include <dlfcn.h>

#include <system_error>
#include <vector>

namespace emag::host::recording {

namespace {

namespace fs = std::filesystem;

using OpenSinkEntry = FrameSink* (*)(const char* path, int format, int scale, int four_by_three,
                                     std::string* error);

// LoadModule fills in one of the two fields and leaves the other empty.
struct Module {
  OpenSinkEntry open_sink = nullptr;
  std::string error;  // why it is not there, when open_sink is null
};

// Where the module lives next to the running executable: beside it (the build tree), in
// ../lib/emag (emag in an installed tree's bin) or ../../lib/emag (the window executable in
// libexec/emag). Relative to the executable, so that an installed tree works wherever it is put.
std::vector<fs::path> ModuleCandidates() {
  std::error_code error;
  // This link names the running binary whatever the working directory is. If it cannot be read
  // there are no candidates, and the error message falls back on "it beside the executable".
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const fs::path here = executable.parent_path();
  return {here / kRecordModuleName, here / ".." / "lib" / "emag" / kRecordModuleName,
          here / ".." / ".." / "lib" / "emag" / kRecordModuleName};
}

Module LoadModule() {
  Module module;
  std::string tried;
  for (const fs::path& candidate : ModuleCandidates()) {
    std::error_code error;
    // Only a candidate that is not a regular file lets the search go on. Once one is found, a
    // failure to load it ends the search, so the message names that file and the loader's reason.
    if (!fs::is_regular_file(candidate, error)) {
      tried += (tried.empty() ? "" : ", ") + candidate.lexically_normal().string();
      continue;
    }
    // RTLD_NOW resolves the module's functions here, so a missing one is reported at load and not
    // in the middle of a recording. RTLD_LOCAL keeps its symbols from serving libraries loaded
    // later.
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      module.error = "recording needs the encoders of " + candidate.lexically_normal().string() +
                     ", which do not load (" + (why != nullptr ? why : "no reason given") + ")";
      return module;
    }
    module.open_sink = reinterpret_cast<OpenSinkEntry>(dlsym(handle, "EmagOpenRecordSink"));
    if (module.open_sink == nullptr) {
      module.error = "recording needs " + candidate.lexically_normal().string() +
                     " to be emag's recording module, and it is not";
    }
    // The handle is dropped without a dlclose, which could unmap the code that open_sink points
    // to.
    return module;
  }
  module.error = std::string("recording needs ") + kRecordModuleName +
                 ", emag's encoders, which is not installed (looked for " +
                 (tried.empty() ? std::string("it beside the executable") : tried) + ")";
  return module;
}

const Module& LoadedModule() {
  // The static is initialised once, even if several threads arrive together. A failed load is
  // remembered too, so a module installed afterwards is noticed only by a new process.
  static const Module module = LoadModule();
  return module;
}

}  // namespace

std::optional<std::string> RecordModuleMissing() {
  const Module& module = LoadedModule();
  if (module.open_sink != nullptr) return std::nullopt;
  return module.error;
}

std::unique_ptr<FrameSink> OpenRecordFile(const std::filesystem::path& path,
                                          const RecordFileOptions& options, std::string& error) {
  const auto format = RecordFormatFor(path);
  if (!format) {
    error = "the name ends in none of " + std::string(RecordExtensions());
    return nullptr;
  }
  if (options.scale < 1 || options.scale > kMaxScale) {
    error = "the scale is a whole factor from 1 to " + std::to_string(kMaxScale);
    return nullptr;
  }
  const Module& module = LoadedModule();
  if (module.open_sink == nullptr) {
    error = module.error;
    return nullptr;
  }
  // The format crosses as its enumerator's number, kMp4 as 0 up to kGif as 3, so the module must
  // be built with the same order. The unique_ptr takes ownership of the raw pointer and deletes it
  // through FrameSink's virtual destructor.
  return std::unique_ptr<FrameSink>(module.open_sink(path.c_str(), static_cast<int>(*format),
                                                     options.scale, options.four_by_three ? 1 : 0,
                                                     &error));
}

RecordingOpener RecordFileOpener(const RecordFileOptions& options) {
  // Options are captured by value, so the opener may outlive the caller's object.
  return [options](const std::filesystem::path& path, std::string& error) {
    return OpenRecordFile(path, options, error);
  };
}

}  // namespace emag::host::recording
