// An issue's manifest, issue.txt: the records of each of its six DAT files, in order.
//
//   # a comment
//   [int-art.dat]
//   editorial = text/editorial.txt
//   night city = art/night-city.ans
//
// A section names one of the six DAT files; under it, each line is TITLE = SOURCE, the record's
// title (at most 19 characters) and an art file, relative to the manifest's folder. Spaces
// around the "=" and at the ends of a line are dropped; blank lines and lines whose first
// character other than a space is "#" are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "src/issue/build/problem.h"

namespace emag::issue::build {

inline constexpr char kManifestName[] = "issue.txt";

struct ManifestItem {
  std::string title;
  std::string source;
  int line = 0;
};

struct ManifestSection {
  std::string file_name;  // one of the six, in lower case
  int line = 0;
  std::vector<ManifestItem> items;
};

struct Manifest {
  // The sections found, in the reader's order of the six files (intro and exit, interface, the
  // four menus), whatever their order in the text.
  std::vector<ManifestSection> sections;
};

// Reads `text`, naming `shown_name` in its problems: a section that is none of the six files
// or comes twice, a line that is neither a section nor TITLE = SOURCE, an item before the first
// section, an empty source, and each of the six files without a section.
Manifest ParseManifest(std::string_view text, const std::string& shown_name,
                       std::vector<Problem>& problems);

}  // namespace emag::issue::build
