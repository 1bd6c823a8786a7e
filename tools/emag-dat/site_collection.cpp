/*
 * Turns a collection of issues into one site, remaking only what changed since the run before.
 * RunSiteCollection reads the old manifest, lists the collection and gives each issue a Work with
 * its folder name. One threaded pass hashes the issues and compares them with the manifest, and a
 * second builds those that differ. Only then come the steps that need every issue's result:
 * removing old folders, counting item pages, and writing the index pages and the new manifest.
 * Each thread changes only its own Work, and an issue that fails carries its error in its
 * listing's problem instead of stopping the run.
 */
#include "tools/emag-dat/site_collection.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <system_error>

#include "src/common/ascii.h"
#include "src/common/visible_text.h"
#include "src/issue/collection.h"
#include "src/issue/frame_file.h"
#include "src/issue/rule.h"
#include "tools/emag-dat/cell_html.h"
#include "tools/emag-dat/cli.h"
#include "tools/emag-dat/content_hash.h"
#include "tools/emag-dat/files.h"
#include "tools/emag-dat/jobs.h"
#include "tools/emag-dat/site_index.h"
#include "tools/emag-dat/site_sauce.h"
#include "tools/emag-dat/site_search.h"
#include "tools/emag-dat/zip_write.h"

namespace emag::dat {

namespace fs = std::filesystem;

namespace {

constexpr char kManifestMagic[] = "emag-dat site manifest 1";
// The manifest's line of the search index's count of shards.
constexpr char kShardsKey[] = "search-shards";
// Part of every issue's hash: a change to what the pages show makes every issue again.
constexpr char kPagesVersion[] = "pages 2";

// What an earlier run wrote: its issues by folder, and its search index's count of shards (0
// for none).
struct Manifest {
  std::map<std::string, IssueListing> issues;
  int shards = 0;
};

// A part of a path as a folder's name in the site: letters, digits and '-'.
std::string Slug(const std::string& text) {
  // Each run of other bytes, those above 0x7F included, becomes one '-', with none at either end:
  // "Packs/No. 1.zip" gives "packs-no-1-zip". A text with no letter or digit in it gives "issue",
  // so the result is never empty. The cast to unsigned char is needed because isalnum is undefined
  // for negative values.
  std::string slug;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) && u < 0x80) {
      slug += static_cast<char>(std::tolower(u));
    } else if (!slug.empty() && slug.back() != '-') {
      slug += '-';
    }
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? "issue" : slug;
}

// Where the issue was found, as the pages show it: its path in the collection, ":FOLDER" for
// an issue of a pack.
std::string WhereFound(const fs::path& root, const issue::CollectionEntry& entry) {
  // When the root is itself the issue, the relative path is "." and the last part of a path stands
  // in for it. The root is tried second, for an entry whose path ends without a name.
  std::string where = entry.path.lexically_relative(root).generic_string();
  if (where.empty() || where == ".") where = entry.path.filename().string();
  if (where.empty() || where == ".") where = root.filename().string();
  if (!entry.folder.empty()) where += ":" + entry.folder;
  return common::VisibleText(where);
}

// The files directly in an issue's folder, which its hash covers.
std::vector<fs::path> FolderFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  // An error ends the loop without an exception, and the files found so far are returned.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (it->is_regular_file(kind)) files.push_back(it->path());
  }
  // A folder is listed in no fixed order; without the sort an unchanged issue could hash
  // differently on the next run.
  std::sort(files.begin(), files.end());
  return files;
}

// Covers the options, the pack folder and the name and bytes of each file, so a rename counts as a
// change as much as an edit does. For an archive the one file is the archive itself, so a change
// to it remakes every issue found in it.
std::string IssueHash(const std::string& options, const issue::CollectionEntry& entry) {
  ContentHash hash;
  hash.Add(options);
  hash.Add(entry.folder);
  std::error_code ec;
  const bool in_folder = fs::is_directory(entry.path, ec);
  const std::vector<fs::path> files =
      in_folder ? FolderFiles(entry.path) : std::vector<fs::path>{entry.path};
  for (const fs::path& file : files) {
    hash.Add(file.filename().string());
    try {
      const std::vector<uint8_t> bytes = ReadInputFile(file);
      hash.Add(bytes.data(), bytes.size());
    } catch (const InputError& e) {
      // The error's text stands in for the bytes, so the issue still gets a hash, and a file that
      // becomes readable later changes it.
      hash.Add(std::string(e.what()));
    }
  }
  // A folder's sources lie in its subfolders: their SAUCE data is shown on its pages.
  if (in_folder) {
    emag::issue::Issue folder;
    folder.name = entry.path.string();
    folder.directory = entry.path;
    hash.Add(SourceSauceBytes(folder));
  }
  return hash.Hex();
}

// Tabs and line ends divide the manifest, so a name or note that holds one must lose it here, or
// its line would be read back with the wrong fields.
std::string Field(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// Empty fields are kept, the last one too: "a\t\tb\t" gives four. An issue without a thumbnail,
// date or note therefore still reads back as eight fields.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// One line per issue, its fields in the order ReadManifest takes them. An issue with a problem
// gets no line, so the next run finds no hash to match and tries it again.
std::string ManifestText(const std::vector<IssueListing>& issues, int shards) {
  std::string text = std::string(kManifestMagic) + "\n";
  for (const IssueListing& listing : issues) {
    if (!listing.problem.empty()) continue;
    text += Field(listing.slug) + "\t" + listing.hash + "\t" + Field(listing.name) + "\t" +
            Field(listing.where) + "\t" + std::to_string(listing.items) + "\t" +
            Field(listing.thumb) + "\t" + Field(listing.date) + "\t" + Field(listing.note) + "\n";
  }
  // A line of two fields, which the issues' lines of six or eight never are.
  if (shards > 0) text += std::string(kShardsKey) + "\t" + std::to_string(shards) + "\n";
  return text;
}

// The issues an earlier run wrote, by folder; nothing when `out` holds no manifest of ours.
std::optional<Manifest> ReadManifest(const fs::path& out) {
  std::error_code ec;
  // The status is taken without following links, so a symbolic link of this name does not count as
  // a manifest.
  if (!fs::is_regular_file(fs::symlink_status(out / kManifestName, ec))) return std::nullopt;
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadInputFile(out / kManifestName);
  } catch (const InputError&) {
    return std::nullopt;
  }
  const std::string text(bytes.begin(), bytes.end());
  if (text.rfind(std::string(kManifestMagic) + "\n", 0) != 0) return std::nullopt;
  Manifest manifest;
  size_t start = text.find('\n') + 1;
  // Only lines that end in a newline are read; a last line cut short is dropped.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::vector<std::string> f = SplitTabs(text.substr(start, end - start));
    if (f.size() == 2 && f[0] == kShardsKey) manifest.shards = std::atoi(f[1].c_str());
    // A manifest of an earlier version has no dates or notes.
    if (f.size() != 6 && f.size() != 8) continue;
    IssueListing listing;
    listing.slug = f[0];
    listing.hash = f[1];
    listing.name = f[2];
    listing.where = f[3];
    listing.items = std::atoi(f[4].c_str());
    listing.thumb = f[5];
    if (f.size() == 8) {
      listing.date = f[6];
      listing.note = f[7];
    }
    manifest.issues[listing.slug] = listing;
  }
  return manifest;
}

// One issue on its way through the run: set up in order on the main thread, hashed in the first
// threaded pass and, if `build` was set there, made in the second.
struct Work {
  issue::CollectionEntry entry;
  IssueListing listing;
  bool build = false;
  // The archive as found goes into the site with the first of its issues.
  bool puts_archive = false;
  std::string archive_link;  // from the site's top
};

// Counts only the items for which ReaderItem gives a name, so the total can be lower than the
// number of items in the sections.
std::string MenuItemCount(const Issue& issue) {
  int items = 0;
  for (const IssueSection& section : issue.sections) {
    for (const IssueItem& item : section.items) {
      if (!ReaderItem(section, item).empty()) ++items;
    }
  }
  return std::to_string(items);
}

// Loads one issue, plans its links, gathers its files in memory and writes them, filling in the
// listing on the way. It throws on failure, and the caller turns that into the listing's problem.
// The links climb two folders because the pages lie in issues/NAME/.
void BuildIssue(const CollectionRun& run, Work& work) {
  IssueListing& listing = work.listing;
  const Issue issue =
      LoadIssue(work.entry.path, work.entry.folder, "", issue::build::kManifestName);
  const IssueSauce sauce = ReadIssueSauce(issue);
  SitePlan plan;
  plan.thumb_width = run.thumb_width;
  plan.title = IssueDisplayName(issue, work.entry.path, work.entry.folder);
  plan.site_root = "../../";
  plan.collection_index = "../../index.html";
  plan.search = run.search;
  plan.sauce = &sauce;
  // The reader is linked only if at least one section has a role other than kOther.
  const bool readable =
      std::any_of(issue.sections.begin(), issue.sections.end(),
                  [](const IssueSection& s) { return s.role != DatRole::kOther; });
  if (run.reader && readable) {
    // The address in the query is relative to the reader's page, not to this one: from reader/,
    // the issue "no-1" is "../issues/no-1/issue/".
    plan.reader_link = "../../reader/index.html?issue=" +
                       PercentEscaped("../issues/" + listing.slug + "/issue/", "-._~/:");
  }
  const std::string prefix = "issues/" + listing.slug + "/";
  SiteFiles site;
  if (!work.archive_link.empty()) {
    // All issues of one archive link the same copy, but only the Work with puts_archive set reads
    // it and puts it in the site.
    plan.download = "../../" + work.archive_link;
    plan.download_name = work.entry.path.filename().string();
    if (work.puts_archive) site.Put(work.archive_link, ReadInputFile(work.entry.path));
  } else {
    // An issue that lies in a folder has no archive to offer, so one is made of its DAT files and
    // frame file, under the folder's own name, and of the other files the frame brought in.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> members;
    const std::string folder = work.entry.path.filename().string();
    for (const fs::path& file : FolderFiles(work.entry.path)) {
      const std::string name = file.filename().string();
      if (!issue::IsDatName(name) && common::AsciiLower(name) != issue::kFrameFileName) continue;
      members.emplace_back(folder + "/" + name, ReadInputFile(file));
    }
    for (const auto& [name, bytes] : issue.frame_files) {
      // The frame file itself was already taken from the folder above; adding it here would put it
      // in the zip twice.
      if (common::AsciiLower(name) == issue::kFrameFileName) continue;
      members.emplace_back(folder + "/" + name, bytes);
    }
    plan.download = listing.slug + ".zip";
    plan.download_name = common::VisibleText(folder) + ".zip";
    site.Put(prefix + listing.slug + ".zip", StoredZip(members));
  }
  PutIssueSite(issue, plan, run.sheet, prefix, site);
  listing.name = plan.title;
  listing.items = std::atoi(MenuItemCount(issue).c_str());
  listing.date = sauce.LatestDate();
  listing.note = sauce.note;
  listing.thumb.clear();
  for (const IssueSection& section : issue.sections) {
    // Only the first item of each section is tried, so the picture comes from the first section
    // that was read and whose first item has its payload.
    if (section.problem.empty() && !section.items.empty() && section.items[0].payload) {
      listing.thumb = prefix + "thumbs/" + ItemId(section, section.items[0]) + ".png";
      break;
    }
  }
  // Check must come before Write: it throws before anything is written if a place is taken or a
  // file would replace one of the issue's own inputs.
  site.Check(run.out, issue.Files());
  site.Write(run.out);
}

}  // namespace

int ParseShardPages(const std::string& text) {
  return ParseWholeNumber(text, 1, 1000000, "--shard-pages takes 1 to 1000000 pages");
}

// Looks for the frame file without regard to case and parses it only for its name, which is why
// the callback supplies no bytes. If no frame file is found the name stays empty, and IssueName
// gets the path, the folder and whether the issue is in an archive to work from.
std::string IssueDisplayName(const Issue& issue, const fs::path& where, const std::string& folder) {
  std::string frame_name;
  for (const auto& [name, bytes] : issue.frame_files) {
    if (common::AsciiLower(name) != issue::kFrameFileName) continue;
    frame_name =
        issue::ParseFrameFile(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            [](const std::string&, std::string&) { return std::optional<std::vector<uint8_t>>(); },
            name)
            .name;
  }
  return issue::IssueName(frame_name, where, !issue.archive.empty(), folder);
}

int RunSiteCollection(const CollectionRun& run) {
  std::error_code ec;
  const std::optional<Manifest> manifest = ReadManifest(run.out);
  // Null when the folder holds no manifest. Every later use tests it, since it also tells a folder
  // that is ours from one taken over with --force.
  const std::map<std::string, IssueListing>* before = manifest ? &manifest->issues : nullptr;
  if (fs::exists(fs::symlink_status(run.out, ec))) {
    // A symbolic link is refused here even when it points to a folder, as the status does not
    // follow it.
    if (!fs::is_directory(fs::symlink_status(run.out, ec))) {
      throw UsageError(run.out.string() + " exists and is not a folder");
    }
    if (!before && !run.force && !fs::is_empty(run.out, ec)) {
      throw UsageError(run.out.string() +
                       " is not empty and holds no site of a collection (--force writes into it)");
    }
  }
  std::optional<fs::path> pagefind;
  if (run.search) {
    pagefind = FindPagefind(run.pagefind);
    if (!pagefind) {
      PrintLine(stderr,
                "emag-dat site: note: Pagefind is not installed (npm pagefind, or --pagefind "
                "PATH); the site is made without search");
    }
  }
  // From here on `search` says whether Pagefind was found, not just whether it was wanted. It is
  // part of the options below, so installing Pagefind remakes every issue with a search box. The
  // counts of jobs and of shard pages are left out of the options, so changing them remakes no
  // issue.
  CollectionRun plan_run = run;
  plan_run.search = pagefind.has_value();

  // Everything that shapes an issue's pages is part of its hash.
  const std::string options =
      std::to_string(run.thumb_width) + "/" + std::to_string(run.sheet.columns) + "/" +
      std::to_string(run.sheet.four_by_three) + "/" + std::to_string(plan_run.reader) + "/" +
      // The pages' search box loads the shards through pagefind/search.js.
      (plan_run.search ? "search.js" : "0") + "/" + kPagesVersion;

  const std::vector<issue::CollectionEntry> entries = issue::ListCollection(run.root);
  std::vector<Work> works(entries.size());
  std::map<std::string, int> slugs_taken;
  std::map<std::string, std::string> archive_links;
  for (size_t i = 0; i < entries.size(); ++i) {
    Work& work = works[i];
    work.entry = entries[i];
    work.listing.where = WhereFound(run.root, entries[i]);
    // An entry that could not be listed gets no slug and is neither hashed nor built; it stays in
    // `works` only to be reported.
    if (!entries[i].problem.empty()) {
      work.listing.problem = common::VisibleText(entries[i].problem);
      continue;
    }
    // Different paths can give one slug, as "No 1" and "No-1" do. The first keeps "no-1" and the
    // second becomes "no-1-2". The numbers follow the order of the entries, so this is done before
    // the threads start.
    std::string slug = Slug(work.listing.where);
    if (int& taken = slugs_taken[slug]; taken++ > 0) slug += "-" + std::to_string(taken);
    work.listing.slug = slug;
    if (!fs::is_directory(entries[i].path, ec)) {
      // The first issue of an archive adds the link and is marked to bring the file; later ones
      // find the link there. The extension is put back after the slug: "a/b.zip" becomes
      // "files/a-b-zip.zip".
      auto [found, added] = archive_links.emplace(entries[i].path.string(), "");
      if (added) {
        const std::string rel = entries[i].path.lexically_relative(run.root).generic_string();
        found->second =
            "files/" + Slug(rel) + common::AsciiLower(entries[i].path.extension().string());
        work.puts_archive = true;
      }
      work.archive_link = found->second;
    }
  }

  // The hashes read every issue's files: on the threads too.
  const int jobs = std::max(1, std::min<int>(run.jobs, static_cast<int>(works.size())));
  const auto on_threads = [&](const std::function<void(Work&)>& task) {
    OnThreads(works.size(), jobs, [&](int, size_t i) { task(works[i]); });
  };
  on_threads([&](Work& work) {
    if (!work.listing.problem.empty()) return;
    work.listing.hash = IssueHash(options, work.entry);
    // Without a manifest this is an empty iterator, which must not be compared; the test below
    // therefore asks for `before` first.
    const auto old = before ? before->find(work.listing.slug) : decltype(before->end()){};
    std::error_code exists_error;
    // The hash alone is not enough: an issue whose index page has been deleted is made again.
    if (before && old != before->end() && old->second.hash == work.listing.hash &&
        fs::is_regular_file(run.out / "issues" / work.listing.slug / "index.html", exists_error)) {
      // The old listing brings back the name, thumbnail, date and note without loading the issue.
      // The path is kept from this run, because an archive moved from "Old Issues" to "old-issues"
      // has the same slug and hash.
      const std::string where = work.listing.where;
      work.listing = old->second;
      work.listing.where = where;
      return;
    }
    work.build = true;
  });
  // An archive's file goes in with the first of its issues that is made.
  for (Work& work : works) {
    // When the marked issue is unchanged, the mark passes to the first issue of the archive that
    // will be built. If none will be, no issue puts the archive in again.
    if (!work.puts_archive || work.build) continue;
    for (Work& other : works) {
      if (other.archive_link == work.archive_link && other.build) {
        other.puts_archive = true;
        break;
      }
    }
    work.puts_archive = false;
  }
  on_threads([&](Work& work) {
    if (!work.build) return;
    try {
      BuildIssue(plan_run, work);
    } catch (const std::exception& e) {
      work.listing.problem = common::VisibleText(e.what());
    }
  });

  std::vector<IssueListing> listings;
  for (const Work& work : works) listings.push_back(work.listing);
  // The folders of issues an earlier run made that are gone or failed now.
  if (before) {
    for (const auto& old : *before) {
      // A name of its own: clang 14 takes no structured binding into a lambda.
      const std::string& slug = old.first;
      // An issue that failed this time does not count as kept, so its pages from an earlier run go
      // too and the site does not show old content for it.
      const bool kept = std::any_of(listings.begin(), listings.end(), [&](const IssueListing& l) {
        return l.slug == slug && l.problem.empty();
      });
      // These names are read from a file and end in a recursive delete. An empty one would mean
      // the whole issues/ folder, and ".." or a '/' could lead out of it.
      if (!kept && !slug.empty() && slug.find('/') == std::string::npos && slug[0] != '.') {
        fs::remove_all(run.out / "issues" / slug, ec);
      }
    }
  }

  // The search index's shards, counted by the item pages now in the site.
  std::vector<SearchIssue> search_issues;
  int shards = 0;
  if (pagefind) {
    long long pages = 0;
    for (const IssueListing& listing : listings) {
      if (!listing.problem.empty()) continue;
      // Counts pages on disk, built now or kept from before, so it must follow both the build and
      // the removal above.
      search_issues.push_back({listing.slug, listing.hash, CountItemPages(run.out, listing.slug)});
      pages += search_issues.back().pages;
    }
    shards = ShardCount(pages, run.shard_pages, manifest ? manifest->shards : 0);
  }

  SiteFiles site;
  std::vector<fs::path> inputs;
  if (plan_run.reader) CopyReader(run.reader_page, site, inputs);
  site.Put("emag.css", SiteStyles());
  PutCollectionPages(listings, run.root.filename().string(), plan_run.search, site);
  // Put in last, and Write renames in that order, so the new hashes take their place after the
  // issues and the index pages they speak for.
  site.Put(kManifestName, ManifestText(listings, shards));
  site.Check(run.out, inputs);
  site.Write(run.out);
  // A report an earlier run wrote goes once every issue is in and none has a note.
  if (before && std::all_of(listings.begin(), listings.end(), [](const IssueListing& l) {
        return l.problem.empty() && l.note.empty();
      })) {
    // Asked only where an earlier manifest was found: in a folder taken over with --force, a file
    // of this name may be someone else's.
    fs::remove(run.out / "problems.html", ec);
  }
  if (pagefind) MakeSearchIndex(*pagefind, run.out, search_issues, shards, run.jobs);
  // Notes of unchanged issues come from the manifest, so they are printed on every run, not only
  // when the issue is made.
  for (const IssueListing& listing : listings) {
    if (listing.problem.empty() && !listing.note.empty()) {
      PrintLine(stderr, "emag-dat site: note: %s: %s", listing.where.c_str(), listing.note.c_str());
    }
  }
  bool skipped = false;
  for (const IssueListing& listing : listings) {
    if (listing.problem.empty()) continue;
    skipped = true;
    PrintLine(stderr, "emag-dat site: left out: %s", listing.problem.c_str());
  }
  return skipped ? kExitInput : kExitOk;
}

}  // namespace emag::dat
