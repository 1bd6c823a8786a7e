// The interface of the archive module (libemag-archive.so), as both sides see it: the table the
// module exports as `emag_archive_module` (src/common/module/module.h says why a module's
// interface is a table of C functions). The archive module is libarchive, which brings
// libxml2 and ICU with it, loaded only when an archive is opened: a run of an issue in a
// directory, or emag-dat's work on single files, loads none of it.
//
// Its calls are libarchive's own, with libarchive's C types, status codes and meaning
// (archive.h); archive.cpp reads archives through them. Any change to the table moves
// kEmagArchiveAbi.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <stddef.h>
#include <stdint.h>

#include "src/common/module/module.h"

extern "C" {

struct EmagArchiveModule {
  EmagModuleHeader header;
  struct archive* (*read_new)(void);
  int (*read_free)(struct archive*);
  int (*read_support_filter_all)(struct archive*);
  int (*read_support_format_by_code)(struct archive*, int format);
  int (*read_open_filename)(struct archive*, const char* path, size_t block_bytes);
  int (*read_next_header)(struct archive*, struct archive_entry** entry);
  la_ssize_t (*read_data)(struct archive*, void* buffer, size_t size);
  int (*read_data_skip)(struct archive*);
  int (*read_has_encrypted_entries)(struct archive*);
  int (*format)(struct archive*);
  const char* (*error_string)(struct archive*);
  const char* (*entry_pathname)(struct archive_entry*);
  const char* (*entry_pathname_utf8)(struct archive_entry*);
  __LA_MODE_T (*entry_filetype)(struct archive_entry*);
  int (*entry_is_encrypted)(struct archive_entry*);
  int (*entry_size_is_set)(struct archive_entry*);
  la_int64_t (*entry_size)(struct archive_entry*);
};

}  // extern "C"

namespace emag::issue {

inline constexpr uint32_t kEmagArchiveAbi = 1;
inline constexpr common::ModuleKind kArchiveModule = {
    "libemag-archive.so", "emag_archive_module",
    kEmagArchiveAbi,      static_cast<uint32_t>(sizeof(EmagArchiveModule)),
    "reading an archive", "emag's archive reader"};

}  // namespace emag::issue
