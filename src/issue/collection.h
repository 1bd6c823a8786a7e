// The issues of a collection: a folder holding issues in every form emag opens (folders,
// archives, packs of several issues), at any depth, as an archive publishes them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace emag::issue {

struct CollectionEntry {
  // The folder or archive that holds the issue.
  std::filesystem::path path;
  // The issue's folder in a pack ("" for the one issue of `path`), as OpenIssue takes it.
  std::string folder;
  // Why `path` gives no issue (a damaged archive, one without DAT files); empty for an issue.
  std::string problem;
};

// Every issue under `root`, in the order of their paths: a folder that holds DAT files is an
// issue (its subfolders are looked into too); an archive is opened by the one rule that finds
// issues (one issue, or each issue of a pack); an archive that cannot be read or holds no DAT
// file is an entry with its problem. A file of another kind is no part of the collection.
std::vector<CollectionEntry> ListCollection(const std::filesystem::path& root);

}  // namespace emag::issue
