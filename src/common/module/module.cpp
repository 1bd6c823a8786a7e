/*
 * Finds a module's shared library on disk, loads it and hands out its table only after the header
 * has passed its checks. Candidates that are not regular files are skipped and remembered for the
 * final message; the first one that is a regular file settles the result. Each refusal becomes one
 * line of text that opens with the same words.
 */
#include "src/common/module/module.h"

#include <dlfcn.h>

#include <system_error>

#include "src/common/visible_text.h"

namespace emag::common {

namespace fs = std::filesystem;

namespace {

// Tidied for messages alone: "/opt/bin/../libexec/emag/x.so" reads "/opt/libexec/emag/x.so", while
// dlopen gets the candidate as it was built.
std::string Shown(const fs::path& path) {
  return VisibleText(path.lexically_normal().string());
}

// "recording needs PATH, emag's encoders, "
std::string Needs(const ModuleKind& kind, const std::string& what) {
  return std::string(kind.feature) + " needs " + what + ", " + kind.role + ", ";
}

}  // namespace

std::vector<fs::path> ModuleCandidates(const char* file_name) {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  // With no candidates, LoadModule falls through to its "not installed" message and names no path.
  if (error) return {};
  const fs::path here = executable.parent_path();
  return {here / file_name, here / ".." / "libexec" / "emag" / file_name};
}

Module LoadModule(const ModuleKind& kind, const std::vector<fs::path>& candidates) {
  Module module;
  std::string tried;
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    if (!fs::is_regular_file(candidate, error)) {
      tried += (tried.empty() ? "" : ", ") + Shown(candidate);
      continue;
    }
    const std::string named = Needs(kind, Shown(candidate));
    // RTLD_NOW makes an unresolved function fail here, where it can be reported, instead of at its
    // first call; RTLD_LOCAL keeps the module's symbols out of the lookups of libraries loaded
    // later.
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      module.error = named + "which does not load (" +
                     (why != nullptr ? VisibleText(why) : std::string("no reason given")) + ")";
      return module;
    }
    const auto* header = static_cast<const EmagModuleHeader*>(dlsym(handle, kind.entry));
    if (header == nullptr) {
      module.error = named + "and it is not one (it has no " + kind.entry +
                     "): it may be left from an older build of emag";
    } else if (header->abi != kind.abi) {
      module.error = named + "and it is of interface " + std::to_string(header->abi) +
                     " where this emag reads interface " + std::to_string(kind.abi) +
                     ": it is left from another build of emag";
    } else if (header->size < kind.size) {
      module.error = named + "and its table is " + std::to_string(header->size) +
                     " bytes where interface " + std::to_string(kind.abi) + "'s is " +
                     std::to_string(kind.size) + ": it is damaged or from another build of emag";
    } else {
      // The handle is left open on purpose: the table lies inside the library and would dangle
      // after a dlclose.
      module.table = header;
      return module;
    }
    // The refusals above have already copied the header's numbers into text, since the header goes
    // away with the library.
    dlclose(handle);
    return module;
  }
  module.error = Needs(kind, kind.file_name) + "which is not installed (looked for " +
                 (tried.empty() ? std::string("it beside the executable") : tried) + ")";
  return module;
}

}  // namespace emag::common
