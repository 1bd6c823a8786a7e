// The search index of a collection's site, in shards: Pagefind's index of the item pages split
// into bundles under pagefind/, each holding the issues whose folder's name hashes to it, and
// merged in the browser by pagefind/search.js. A shard's folder is named by the hash of what it
// holds, so that a rerun makes again only the shards whose issues changed, came or went; a
// shard is made in a temporary folder and renamed into place whole, and search.js, written
// last, names the shards of the run that made them all.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace emag::dat {

// Without --shard-pages, a shard holds on average at most sqrt(kShardPagesScale x the site's
// item pages): a rerun after one change indexes one shard again and a search reads a little of
// every shard, so both grow alike with the collection (2,600 pages a shard for 7,000 pages,
// 5,900 for 35,000).
inline constexpr double kShardPagesScale = 1000;
inline constexpr int kMaxShards = 1024;

// The Pagefind program: `named` (--pagefind PATH), else pagefind on PATH, else
// node_modules/.bin/pagefind in a folder above this program (the project's own, where the
// program runs from its build). A named path that is no program is a UsageError.
std::optional<std::filesystem::path> FindPagefind(const std::optional<std::string>& named);

// One issue as the search index sees it: its folder under issues/ and its hash.
struct SearchIssue {
  std::string slug;
  std::string hash;
  int pages = 0;  // its item pages
};

// The item pages (items/*.html) of the issue in `out`/issues/`slug`.
int CountItemPages(const std::filesystem::path& out, const std::string& slug);

// How many shards hold `pages` item pages: the smallest power of two that keeps a shard at or
// under `shard_pages` on average (0: the square root above). The count of the run before (`before`,
// 0 for none) stays while it is at most twice that, so that a collection near a boundary does not
// make every shard again on each run.
int ShardCount(long long pages, int shard_pages, int before);

// The shard of `shards` that holds the issue in issues/`slug`.
int ShardOf(const std::string& slug, int shards);

// Makes the shards that are not in `out`/pagefind/ already (up to `jobs` runs of Pagefind at
// once), then search.js and Pagefind's UI files beside them, then removes what an earlier run
// left there. False, with the reason on standard error, when Pagefind did not make a shard: the
// search stays as the run before left it.
bool MakeSearchIndex(const std::filesystem::path& pagefind, const std::filesystem::path& out,
                     const std::vector<SearchIssue>& issues, int shards, int jobs);

}  // namespace emag::dat
