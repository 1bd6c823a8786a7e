// The collection's own pages: the index of its issues and the report of those left out.
#pragma once

#include <string>
#include <vector>

#include "tools/emag-dat/site_files.h"

namespace emag::dat {

// One issue of the collection as its index lists it.
struct IssueListing {
  std::string slug;     // its folder under issues/
  std::string hash;     // of its files and the options that shaped its pages
  std::string name;     // UTF-8, as its frame file names it or its folder's or archive's name
  std::string where;    // where it was found in the collection, visible text
  int items = 0;        // the items of its four menus
  std::string thumb;    // its title screen's thumbnail from the site's top; empty for none
  std::string date;     // the latest SAUCE date of its records, YYYY-MM-DD; empty for none
  std::string note;     // what the report says of an issue that is in (its manifest unused)
  std::string problem;  // why it was left out; empty for an issue that is in the site
};

// index.html (the issues by name, those of one name in the order they were found, each with
// where it was found), newest.html (the same issues by their dates, the latest first, those
// without one after them by name), and problems.html when any issue was left out or has a
// note.
void PutCollectionPages(const std::vector<IssueListing>& issues, const std::string& title,
                        bool search, SiteFiles& site);

}  // namespace emag::dat
