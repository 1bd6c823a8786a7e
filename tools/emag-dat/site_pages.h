// The pages of an issue's static site: the index with the menus and their thumbnails, and a
// page for each item with its text as HTML, its picture and a link to the browser reader.
// Every link is relative, so the folder works from any place on any web server.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/emag-dat/issue.h"

namespace emag::dat {

// Where each item's files go, and how the pages reach the browser reader.
struct SitePlan {
  int thumb_width = 240;
  // The reader page, with the query that opens this issue, as the site's top folder reaches
  // it; empty for none. Relative links are prefixed for pages in subfolders.
  std::string reader_link;
  bool reader_link_relative = true;
};

// A name for the item's files, unique in the site: the file's name without ".dat" and the
// record number, in letters, digits and '-' ("int-art-3").
std::string ItemId(const IssueSection& section, const IssueItem& item);

// `text` with every byte that is not an ASCII letter, a digit or one of `kept` %-escaped:
// "-._~" for one segment of a URL's path, "-._~/:" for a URL as a query value.
std::string PercentEscaped(std::string_view text, std::string_view kept);

// The site's style sheet, emag.css.
std::string SiteStyles();

std::string IndexPage(const Issue& issue, const SitePlan& plan);

// `previous` and `next` are the ids of the items around it in the issue's order (empty at the
// ends).
std::string ItemPage(const Issue& issue, const IssueSection& section, const IssueItem& item,
                     const SitePlan& plan, const std::string& previous, const std::string& next);

}  // namespace emag::dat
