// The site of a whole collection: an index of its issues, each issue's site under issues/, a
// report of the issues that could not be made, and the search index over all of them. The
// issues are made on several threads; a manifest of what was written, with a hash of each
// issue's files, lets a run into the same folder remake only the issues that changed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/emag-dat/issue.h"
#include "tools/emag-dat/sheet.h"
#include "tools/emag-dat/site_files.h"
#include "tools/emag-dat/site_pages.h"
#include "tools/emag-dat/site_search.h"

namespace emag::dat {

struct CollectionRun {
  std::filesystem::path root;
  std::filesystem::path out;
  bool force = false;
  SheetOptions sheet;
  int thumb_width = 240;
  bool reader = false;      // a reader page in the site, and links into it
  std::string reader_page;  // the built reader page's folder
  int jobs = 1;
  bool search = true;                   // run Pagefind where it is found
  std::optional<std::string> pagefind;  // --pagefind PATH
  int shard_pages = 0;                  // --shard-pages N; 0 for the square root rule
};

// The manifest's name at the top of a collection's site.
inline constexpr char kManifestName[] = ".emag-site";

// --shard-pages's value: 1 to 1000000.
int ParseShardPages(const std::string& text);

// What the pages call the issue found at `where` (`folder` in a pack): its frame file's name,
// else as the hosts name it.
std::string IssueDisplayName(const Issue& issue, const std::filesystem::path& where,
                             const std::string& folder);

// Every file of one issue's site under `prefix` ("" or "issues/NAME/"): its index page, a page,
// thumbnail and picture per item, the contact sheet, and its DAT and frame files in issue/.
void PutIssueSite(const Issue& issue, const SitePlan& plan, const SheetOptions& sheet_options,
                  const std::string& prefix, SiteFiles& site);

// The files of a built reader page's folder, under reader/; the files read are added to
// `inputs`.
void CopyReader(const std::filesystem::path& from, SiteFiles& site,
                std::vector<std::filesystem::path>& inputs);

// The site of the collection; the exit status says whether an issue was left out.
int RunSiteCollection(const CollectionRun& run);

}  // namespace emag::dat
