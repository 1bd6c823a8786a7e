// The page's zip reader, which reads the archive a reader drops on the page: its listing of the
// central directory and the issue the issue layer's rule chooses from it. A listing says where
// each member's data lies, and that lies inside the archive; an issue's files lie in its folder
// and are DAT files in the reader's order; a pack's every issue, named, opens.
#include <cstddef>
#include <cstdint>
#include <string>

#include "src/common/ascii.h"
#include "src/host/web/zip_directory.h"
#include "src/issue/rule.h"

namespace {

using emag::host::web::ZipEntry;
using emag::host::web::ZipIssue;
using emag::issue::Choice;

bool OneLine(const std::string& text) {
  return !text.empty() && text.find('\n') == std::string::npos;
}

void CheckIssue(const ZipIssue& found, const std::string& folder_asked) {
  const Choice& choice = found.choice;
  switch (choice.kind) {
    case Choice::Kind::kIssue: {
      if (found.files.empty()) __builtin_trap();
      if (!folder_asked.empty() && choice.folder.empty()) __builtin_trap();
      // The DAT files come in the reader's order, each once, then the frame file if there is one.
      size_t dat = 0;
      for (size_t i = 0; i < found.files.size(); ++i) {
        const std::string& name = found.files[i].name;
        if (i + 1 == found.files.size() &&
            emag::common::AsciiLower(name) == emag::issue::kFrameFileName) {
          break;
        }
        while (dat < emag::issue::kDatNames.size() && emag::issue::kDatNames[dat] != name) ++dat;
        if (dat == emag::issue::kDatNames.size()) __builtin_trap();
        ++dat;
      }
      for (const auto* list : {&found.files, &found.beside}) {
        for (const auto& file : *list) {
          const std::string path = emag::issue::NormalPath(file.entry.path);
          if (emag::issue::FolderOf(path) != choice.folder) __builtin_trap();
          if (emag::common::AsciiLower(emag::issue::BaseName(path)) !=
              emag::common::AsciiLower(file.name)) {
            __builtin_trap();
          }
        }
      }
      return;
    }
    case Choice::Kind::kPack:
      if (choice.issues.size() < 2 || choice.status != 2 || !OneLine(choice.message)) {
        __builtin_trap();
      }
      return;
    case Choice::Kind::kError:
      if (choice.status != 1 || !OneLine(choice.message)) __builtin_trap();
      return;
  }
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const emag::host::web::ZipListing listing = emag::host::web::ListZip(data, size);
  if (listing.error) {
    if (!listing.entries.empty() || listing.error->empty()) __builtin_trap();
    return 0;
  }
  uint32_t crc = 0;
  for (const ZipEntry& entry : listing.entries) {
    if (entry.data_offset > size || entry.compressed_size > size - entry.data_offset) {
      __builtin_trap();
    }
    // The page reads exactly this range.
    crc ^= emag::host::web::Crc32(data + entry.data_offset, entry.compressed_size);
  }
  const ZipIssue found = emag::host::web::FindZipIssue(listing.entries, "drop.zip", "");
  CheckIssue(found, "");
  if (found.choice.kind == Choice::Kind::kPack) {
    for (const std::string& issue : found.choice.issues) {
      const ZipIssue named = emag::host::web::FindZipIssue(listing.entries, "drop.zip", issue);
      CheckIssue(named, issue);
      if (named.choice.kind != Choice::Kind::kIssue || named.choice.folder != issue) {
        __builtin_trap();
      }
    }
  }
  return static_cast<int>(crc & 0);
}
