/*
 * Reads the manifest in one pass, then puts its sections in the order of kDatNames. A bad line is
 * reported and skipped, so one run tells all the problems. Two variables carry the state from line
 * to line: `current` says where items go, and `seen_section` tells an item before the first
 * section from one under a refused section. The second kind is dropped without a further problem
 * if it is well formed.
 */
#include "src/issue/build/manifest.h"

#include <algorithm>
#include <iterator>

#include "src/common/ascii.h"
#include "src/issue/rule.h"

namespace emag::issue::build {

namespace {

// Returns a view into `text`, valid as long as the text behind it. Only spaces and tabs are
// dropped; a "\r" stays.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string SectionList() {
  std::string list;
  for (const std::string_view name : kDatNames) {
    if (!list.empty()) list += ", ";
    list.append("[").append(name).append("]");
  }
  return list;
}

}  // namespace

Manifest ParseManifest(std::string_view text, const std::string& shown_name,
                       std::vector<Problem>& problems) {
  std::vector<ManifestSection> found;
  // The section the lines go to: an index into `found`, or -1 before the first section and
  // under one that was refused (whose items have had their problem told with it).
  int current = -1;
  const auto problem = [&](int line, std::string message) {
    problems.push_back({Level::kError, shown_name, line, 0, std::move(message)});
  };
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.remove_prefix(3);  // a UTF-8 byte order mark
  int number = 0;
  bool seen_section = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // The last line may have no newline. Then `end` is npos, and `end + 1` would wrap to 0 and
    // remove nothing, so the loop would never end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    // Drops the "\r" of a CRLF line end, then trims again for blanks that stood before it, as in
    // "a = b  \r". A line of only "\r" becomes empty, since npos + 1 is 0.
    const std::string_view trimmed = Trim(line.substr(0, line.find_last_not_of('\r') + 1));
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // The two ends must be different characters, so the line has at least two and `size() - 2`
    // cannot wrap.
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      seen_section = true;
      const std::string name =
          common::AsciiLower(std::string(Trim(trimmed.substr(1, trimmed.size() - 2))));
      // Reset before the checks, so that the items of a refused section do not land in the section
      // before it.
      current = -1;
      if (std::find(std::begin(kDatNames), std::end(kDatNames), name) == std::end(kDatNames)) {
        problem(number,
                "unknown section " + std::string(trimmed) + "; the sections are " + SectionList());
        continue;
      }
      const auto same = std::find_if(found.begin(), found.end(),
                                     [&](const ManifestSection& s) { return s.file_name == name; });
      if (same != found.end()) {
        problem(number, "[" + name + "] comes twice; its first section is on line " +
                            std::to_string(same->line));
        continue;
      }
      found.push_back({name, number, {}});
      current = static_cast<int>(found.size()) - 1;
      continue;
    }
    // The first "=" splits the line: "a = b=c" has the title "a" and the source "b=c". A source
    // may thus hold "=", but a title cannot.
    const size_t eq = trimmed.find('=');
    if (eq == std::string_view::npos) {
      problem(number, "expected TITLE = SOURCE or a [file.dat] section, not \"" +
                          std::string(trimmed) + "\"");
      continue;
    }
    ManifestItem item{std::string(Trim(trimmed.substr(0, eq))),
                      std::string(Trim(trimmed.substr(eq + 1))), number};
    if (item.source.empty()) {
      problem(number, "no SOURCE after the \"=\"");
    } else if (current >= 0) {
      found[static_cast<size_t>(current)].items.push_back(std::move(item));
    } else if (!seen_section) {
      problem(number, "an item before the first section; start with one such as [misc.dat]");
    }
  }
  Manifest manifest;
  for (const std::string_view name : kDatNames) {
    const auto it = std::find_if(found.begin(), found.end(),
                                 [&](const ManifestSection& s) { return s.file_name == name; });
    if (it == found.end()) {
      problem(0, "no [" + std::string(name) + "] section; an issue has all six files");
    } else {
      manifest.sections.push_back(std::move(*it));
    }
  }
  return manifest;
}

}  // namespace emag::issue::build
