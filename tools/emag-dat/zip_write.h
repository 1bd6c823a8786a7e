// A zip archive of files stored as they are (no compression), for a site's download of an
// issue that was found as a folder: every unzip and the browser reader read it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace emag::dat {

// The archive of `files` (each a member's path, '/' between folders, and its bytes), in their
// order, dated 1980-01-01 so that the same files always give the same bytes.
std::vector<uint8_t> StoredZip(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);

}  // namespace emag::dat
