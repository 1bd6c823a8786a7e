// emag's modules: shared libraries that a program loads only when a feature needs them (the
// encoders of a recording), so that a run without that feature loads none of their libraries.
//
// A module is built apart from the program that loads it, and a copy left from another build
// may be found where the program looks. So nothing of C++ crosses between them: a module
// exports one table of C function pointers under a name of its kind, and the table starts with
// an EmagModuleHeader. The loader reads the header's interface number before anything else,
// and refuses a module of another number (or with a table smaller than this build reads) with a
// message naming its file; nothing of a refused module is called.
//
// Across the boundary go pointers, sizes, fixed-width integers and NUL-terminated text; a
// function that can fail returns 0 for success or a null pointer, and writes its one-line
// reason into a buffer the caller gives (CopyModuleText). Nothing is thrown across it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
// The start of every module's table.
struct EmagModuleHeader {
  uint32_t abi;   // the interface's number: a change to the table's layout or meaning moves it
  uint32_t size;  // sizeof the whole table, as the module was built
};
}

namespace emag::common {

// What a program expects of a module of one kind.
struct ModuleKind {
  const char* file_name;  // "libemag-record.so"
  const char* entry;      // the exported table's name
  uint32_t abi;           // the interface number this build reads
  uint32_t size;          // sizeof the table this build reads
  // For messages: "recording needs libemag-record.so, emag's encoders, which ..."
  const char* feature;  // "recording"
  const char* role;     // "emag's encoders"
};

// A loaded module (which stays loaded for the rest of the process), or why there is none.
struct Module {
  const EmagModuleHeader* table = nullptr;
  std::string error;  // one line, safe to print, when table is null
};

// Where a module is looked for, relative to the running executable so that an installed tree
// works wherever it is put: beside it (the build tree, and the window executable in an
// installed tree's libexec/emag) and in ../libexec/emag (a program in an installed tree's bin).
// An installed tree keeps its modules in emag's private folder, where no library search (and
// no package's ldconfig call) reaches them.
std::vector<std::filesystem::path> ModuleCandidates(const char* file_name);

// Loads the first of `candidates` that exists and checks its table; a file that exists but does
// not load or is refused ends the search (a later candidate would hide a broken install).
Module LoadModule(const ModuleKind& kind, const std::vector<std::filesystem::path>& candidates);
inline Module LoadModule(const ModuleKind& kind) {
  return LoadModule(kind, ModuleCandidates(kind.file_name));
}

// The module side of a reason: `text` into `out` (of `out_size` bytes), NUL-terminated, cut
// short at a character boundary when it does not fit.
inline void CopyModuleText(std::string_view text, char* out, size_t out_size) {
  if (out == nullptr || out_size == 0) return;
  size_t length = text.size() < out_size - 1 ? text.size() : out_size - 1;
  if (length < text.size()) {
    // Back up over continuation bytes so that no UTF-8 character is split.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  text.copy(out, length);
  out[length] = '\0';
}

}  // namespace emag::common
