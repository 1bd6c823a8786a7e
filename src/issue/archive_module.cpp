// The archive module's side of its interface (archive_module.h): libarchive's calls, in the one
// table the module exports.
#include "src/issue/archive_module.h"

extern "C" __attribute__((visibility("default"))) const EmagArchiveModule emag_archive_module = {
    {emag::issue::kEmagArchiveAbi, static_cast<uint32_t>(sizeof(EmagArchiveModule))},
    archive_read_new,
    archive_read_free,
    archive_read_support_filter_all,
    archive_read_support_format_by_code,
    archive_read_open_filename,
    archive_read_next_header,
    archive_read_data,
    archive_read_data_skip,
    archive_read_has_encrypted_entries,
    archive_format,
    archive_error_string,
    archive_entry_pathname,
    archive_entry_pathname_utf8,
    archive_entry_filetype,
    archive_entry_is_encrypted,
    archive_entry_size_is_set,
    archive_entry_size,
};
