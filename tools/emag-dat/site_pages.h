// The pages of an issue's static site: the index with the menus and their thumbnails, and a
// page for each item with its text as HTML, its picture and a link to the browser reader.
// Every link is relative, so the folder works from any place on any web server.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/emag-dat/issue.h"

namespace emag::dat {

class IssueSauce;

// Where each item's files go, and how the pages reach the browser reader.
struct SitePlan {
  int thumb_width = 240;
  // The reader page, with the query that opens this issue, as the site's top folder reaches
  // it; empty for none. Relative links are prefixed for pages in subfolders.
  std::string reader_link;
  bool reader_link_relative = true;
  // What the pages call the issue: its frame file's name, else its folder's or archive's.
  std::string title;
  // From the issue's top folder to the site's ("" for the site of one issue, "../../" for an
  // issue of a collection): the style sheet and the search index are there.
  std::string site_root;
  // The collection's index, from the issue's top folder; empty for the site of one issue.
  std::string collection_index;
  // The issue as it was found, from the issue's top folder: the archive, or a zip of the folder.
  std::string download;
  std::string download_name;
  // Whether the site has a search index (pagefind/ at its top): a search box on every page.
  bool search = false;
  // The SAUCE data of the issue's records, shown on their pages; null for none.
  const IssueSauce* sauce = nullptr;
};

// The start of a page: its title, the style sheet, no icon asked for (a request that would
// fail), the search box where the site has one. `root` leads from the page to the site's top.
std::string PageHead(const std::string& title, const std::string& root, bool search,
                     const std::string& extra_head = "");

// The end of a page.
std::string PageTail();

// The reader's item for an item of a menu file: "M/I", menus and items from 1; empty for a
// record of another file, which the reader shows as no menu's item.
std::string ReaderItem(const IssueSection& section, const IssueItem& item);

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
