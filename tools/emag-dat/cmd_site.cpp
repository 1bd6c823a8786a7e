/*
 * Builds a static web site from one issue, or passes a folder of issues on to RunSiteCollection.
 * RunSite settles the options and the reader link first, then loads the issue, gathers pages,
 * pictures and DAT files in a SiteFiles under paths relative to the site, and only at the end
 * checks and writes them. SitePlan carries the choices that the pages share, while a list of input
 * paths grows beside the site for the final check. PutIssueSite and CopyReader only add to the
 * SiteFiles they are given, which lets them serve any caller that has one.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "src/common/bounded_file.h"
#include "src/common/file_write.h"
#include "src/common/png/png_file.h"
#include "src/common/visible_text.h"
#include "src/issue/issue.h"
#include "tools/emag-dat/commands.h"
#include "tools/emag-dat/files.h"
#include "tools/emag-dat/issue.h"
#include "tools/emag-dat/jobs.h"
#include "tools/emag-dat/render.h"
#include "tools/emag-dat/sheet.h"
#include "tools/emag-dat/site_collection.h"
#include "tools/emag-dat/site_files.h"
#include "tools/emag-dat/site_pages.h"
#include "tools/emag-dat/site_sauce.h"

namespace emag::dat {

namespace fs = std::filesystem;

const char kSiteHelp[] =
    "usage: emag-dat site PATH [ISSUE] -o DIR [options]\n"
    "       emag-dat site COLLECTION -o DIR [options]\n"
    "\n"
    "Makes a folder that a web server can serve as it is: index.html with the issue's menus\n"
    "and the contact sheet's thumbnails, and a page for each item with its text as HTML\n"
    "(code page 437 mapped, the 16 colours as CSS classes, bright backgrounds and blinking\n"
    "as the reader shows them, a monospace grid without a web font), its picture as the\n"
    "reader draws it, and a link that opens the issue in the browser reader where the site\n"
    "has one (--with-reader) or is told of one (--reader). The issue's DAT files are copied\n"
    "into DIR/issue/, with its frame.ini and header picture. Every link is relative and nothing is "
    "fetched from elsewhere. PATH is\n"
    "an issue's folder or archive, opened as emag opens it (ISSUE names one issue of a pack\n"
    "of several), or one DAT file, an archive's member among them (PACK.zip:int-art.dat).\n"
    "DIR must be new or empty, or --force writes into it (replacing the files of the same\n"
    "names, removing nothing). Nothing is written before the whole site is made and every\n"
    "argument and file checked; each new or changed file is written whole beside its name,\n"
    "and all are renamed into place at the end, so a run that fails leaves an earlier site\n"
    "as it was. A file that holds the same bytes already is left alone.\n"
    "\n"
    "An issue that keeps its manifest (issue.txt, as 'emag-dat issue build' reads it) beside\n"
    "its DAT files, with the art files it names, has each item's SAUCE data on its page: the\n"
    "title, author, group, date, type, font and comments that the source's SAUCE record sets.\n"
    "Only that record is read; a source that is missing or lies outside the issue's folder\n"
    "gives its item none, and a manifest that does not match the DAT files (each file's\n"
    "records and their titles) is not used at all, with a note on standard error.\n"
    "\n"
    "  --reader URL       the browser reader's page (with --with-reader: reader/index.html); the\n"
    "                     link adds ?issue= with the issue folder's URL as seen from it\n"
    "  --issue-url URL    that URL, where --reader is not a relative path in the site\n"
    "  --with-reader [DIR]  copy a built reader page's folder (build-web/site) to DIR/reader/\n"
    "  --no-reader        no link to a reader (without --reader and --with-reader: none)\n"
    "  --thumb-width W    pixels across each thumbnail, 16 to 720 (240)\n"
    "  --columns N        items in a row of the contact sheet, 1 to 20 (5)\n"
    "  --force            write into a folder that is not empty\n"
    "\n"
    "COLLECTION is a folder of issues in every form emag opens (folders, archives, packs of\n"
    "several issues) at any depth. Its site has index.html listing every issue by name (its\n"
    "frame file's name, or its folder's or archive's), newest.html listing them newest first\n"
    "(by the latest SAUCE date of their items; those without one after them), a folder per\n"
    "issue under issues/ with the pages above and a download of the issue as it was found,\n"
    "and problems.html naming each issue that was left out (also said on standard error; the\n"
    "exit status is then 1) and each manifest that was not used (a note only). The\n"
    "search index is made by Pagefind into pagefind/ when it is found, and every page has a\n"
    "search box. DIR/.emag-site records what was written, with a hash of each issue's files:\n"
    "a run into the same DIR remakes only the issues that changed (no --force needed).\n"
    "\n"
    "  --with-reader [DIR]  copy the reader page to DIR/reader/ and link each item into it;\n"
    "                     without DIR, the page installed with emag (share/emag/web)\n"
    "  -j N               issues made at once (the machine's cores)\n"
    "  --pagefind PATH    the Pagefind program (else pagefind on PATH, or node_modules/.bin\n"
    "                     in a folder above emag-dat)\n"
    "  --no-search        no search index\n"
    "  --shard-pages N    item pages in each shard of the search index at most, on\n"
    "                     average, 1 to 1000000 (the square root of 1000 times the site's\n"
    "                     item pages); a rerun indexes again only the shards of the issues\n"
    "                     that changed, came or went\n";

namespace {

// Ends in a slash because file names are appended to it directly, and because it also closes the
// relative issue URL in the reader link.
const char kIssueFolder[] = "issue/";

bool HasScheme(const std::string& url) {
  if (url.rfind("//", 0) == 0) return true;
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    // isalnum is undefined for negative values, which a plain char holding a byte above 7Fh can
    // have.
    const auto u = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(u) && url[i] != '+' && url[i] != '-' && url[i] != '.') return false;
  }
  return true;
}

// The folders a relative path in the site goes down before its last part, or -1 when it
// climbs out of the site or is not relative.
int DepthInSite(const std::string& url) {
  if (url.empty() || url[0] == '/' || HasScheme(url)) return -1;
  // The query and the fragment are cut off first, since a slash in them is not a folder:
  // "a/b.html?p=x/y" has depth 1.
  const std::string path = url.substr(0, url.find_first_of("?#"));
  int depth = 0;
  size_t start = 0;
  // Walks the parts that end in a slash; what remains after the last one is the page's own name
  // and adds no depth. "a/./b//c.html" gives 2, because "." and empty parts stay in the same
  // folder.
  for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
    const std::string part = path.substr(start, slash - start);
    // Any ".." is refused, even where the path would stay inside the site, as in "a/../x.html".
    // The depth therefore only grows and equals the number of "../" steps back to the site's root.
    if (part == "..") return -1;
    if (!part.empty() && part != ".") ++depth;
  }
  // The last part has no slash after it, so the loop has not seen it; a bare ".." or "a/.." is
  // caught here.
  if (path.substr(start) == "..") return -1;
  return depth;
}

// Lets a missing folder pass, since it can be made later. An existing folder must be empty unless
// force is set, and anything that is not a folder is refused even with force.
void CheckOutputFolder(const fs::path& dir, bool force) {
  std::error_code ec;
  // symlink_status does not follow a link, so a link to a folder is refused as not being a folder.
  const fs::file_status status = fs::symlink_status(dir, ec);
  if (!fs::exists(status)) return;
  if (!fs::is_directory(status)) throw UsageError(dir.string() + " exists and is not a folder");
  // is_empty returns false when the folder cannot be read, so such a folder counts as not empty
  // and needs force.
  if (!fs::is_empty(dir, ec) && !force) {
    throw UsageError(dir.string() + " is not empty (--force writes into it)");
  }
}

}  // namespace

// Adds the files of a built reader page under reader/ in the site and appends each source path to
// inputs, so the caller's later check knows them too. Throws InputError when the folder has no
// index.html or cannot be listed.
void CopyReader(const fs::path& from, SiteFiles& site, std::vector<fs::path>& inputs) {
  std::error_code ec;
  if (!fs::is_regular_file(from / "index.html", ec)) {
    throw InputError(Where(from) + "holds no index.html: not a built reader page");
  }
  // The listing is finished before any file is read, so a folder that fails halfway adds nothing
  // to the site.
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    // is_regular_file follows links, so the second test is what leaves linked files out.
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path());
  }
  if (ec) throw InputError(Where(from) + "cannot be listed: " + ec.message());
  for (const fs::path& file : files) {
    // The path below the folder is kept, with forward slashes on any platform: js/app.js in the
    // source becomes reader/js/app.js in the site.
    site.Put("reader/" + fs::relative(file, from).generic_string(), ReadInputFile(file));
    inputs.push_back(file);
  }
}

namespace {

// The built page installed with emag, in ../share/emag/web from the program's folder.
fs::path InstalledReader() {
  // The link leads to the running program itself, so the result depends neither on the current
  // folder nor on how the program was called.
  std::error_code link_error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", link_error);
  if (link_error || exe.empty())
    throw UsageError("--with-reader without a folder: the program's place is unknown");
  // A program at /usr/bin/emag-dat gives /usr/bin/../share/emag/web, which lexically_normal
  // shortens to /usr/share/emag/web for the message and the result.
  const fs::path installed = exe.parent_path() / ".." / "share" / "emag" / "web";
  std::error_code ec;
  if (!fs::is_regular_file(installed / "index.html", ec)) {
    throw UsageError(
        "--with-reader without a folder takes the browser reader installed with "
        "emag, and there is none at " +
        common::VisibleText(installed.lexically_normal().string()) +
        "; name a built reader page's folder");
  }
  return installed.lexically_normal();
}

}  // namespace

// Adds one issue's files to the site, each path starting with prefix. RunSite passes an empty
// prefix, which puts the issue at the site's root; any other prefix must end in a slash, because
// names are appended to it as it stands.
void PutIssueSite(const Issue& issue, const SitePlan& plan, const SheetOptions& sheet_options,
                  const std::string& prefix, SiteFiles& site) {
  const Image sheet = DrawSheet(issue, sheet_options);
  const std::vector<uint8_t> sheet_png =
      common::EncodePng(sheet.pixels.data(), sheet.width, sheet.height);
  // An empty result is how the encoder reports failure; throwing here ends the run before anything
  // of this site is written.
  if (sheet_png.empty()) throw InputError("the PNG encoder failed");
  site.Put(prefix + "sheet.png", sheet_png);

  // The frame file and its picture go beside the DAT files, where the browser reader looks;
  // the parser takes a picture's name only as a plain file name beside the frame file.
  for (const auto& [name, bytes] : issue.frame_files) site.Put(prefix + kIssueFolder + name, bytes);
  // The items of the readable sections in one flat list, so the previous and next links run on
  // from the last item of one section to the first of the following one. The pointers lead into
  // issue, which stays unchanged throughout.
  std::vector<std::pair<const IssueSection*, const IssueItem*>> order;
  for (const IssueSection& section : issue.sections) {
    // A section with a problem has neither its DAT file copied nor its items given pages; leaving
    // it out of the list also keeps the neighbours' links from pointing at pages that do not
    // exist.
    if (!section.problem.empty()) continue;
    site.Put(prefix + kIssueFolder + section.file_name, section.bytes);
    for (const IssueItem& item : section.items) order.emplace_back(&section, &item);
  }
  for (size_t i = 0; i < order.size(); ++i) {
    const IssueSection& section = *order[i].first;
    const IssueItem& item = *order[i].second;
    const std::string id = ItemId(section, item);
    // The ends of the list get an empty id, which tells ItemPage that there is no neighbour. With
    // three items, the middle one gets the ids of the first and the third.
    const std::string previous = i > 0 ? ItemId(*order[i - 1].first, *order[i - 1].second) : "";
    const std::string next =
        i + 1 < order.size() ? ItemId(*order[i + 1].first, *order[i + 1].second) : "";
    site.Put(prefix + "items/" + id + ".html",
             ItemPage(issue, section, item, plan, previous, next));
    // An item without a payload, one whose record could not be read, still has its page but no
    // pictures, as there are no cells to draw.
    if (!item.payload) continue;
    const Image thumb = Thumbnail(item, section.role, plan.thumb_width);
    site.Put(prefix + "thumbs/" + id + ".png",
             common::EncodePng(thumb.pixels.data(), thumb.width, thumb.height));
    // A record with an empty payload has no rows and so no full-size picture, though its thumbnail
    // has been made above.
    if (item.payload->rows() > 0) {
      site.Put(
          prefix + "pictures/" + id + ".png",
          RenderPng(item.payload->cells.data(), item.payload->rows(), ReaderLook(section.role)));
    }
  }
  site.Put(prefix + "index.html", IndexPage(issue, plan));
}

// Runs in three stages: options are taken and checked against each other, then a folder of issues
// branches off to RunSiteCollection, and otherwise one issue's site is made. The option conflicts
// that hold for both kinds are tested before the operand is opened.
int RunSite(Args& args) {
  const bool force = args.Flag("--force");
  const bool no_reader = args.Flag("--no-reader");
  const std::optional<std::string> reader_arg = args.Option("--reader");
  const std::optional<std::string> issue_url_arg = args.Option("--issue-url");
  std::optional<std::string> with_reader =
      args.OptionalValue("--with-reader", [](const std::string& next) {
        // The next argument is the folder unless it is an option, or an issue or collection
        // that is there and holds no page.
        std::error_code ec;
        // An existing path without index.html is left as an operand, so "--with-reader ISSUE" uses
        // the installed page for that issue. A name that does not exist is taken as the folder,
        // and CopyReader then refuses it by name.
        return next.rfind('-', 0) != 0 && (fs::is_regular_file(fs::path(next) / "index.html", ec) ||
                                           !fs::exists(fs::path(next), ec));
      });
  // An empty value means that no folder followed the option, so the installed page stands in. From
  // here on with_reader, if set, holds a real folder.
  if (with_reader && with_reader->empty()) with_reader = InstalledReader().string();
  const std::optional<std::string> jobs_arg = args.Option("-j");
  const std::optional<std::string> pagefind_arg = args.Option("--pagefind");
  const bool no_search = args.Flag("--no-search");
  const std::optional<std::string> shard_pages_arg = args.Option("--shard-pages");
  const SheetOptions sheet_options = TakeSheetOptions(args);
  const std::optional<std::string> out_arg = args.Option("-o");
  const std::vector<std::string> operands = args.Operands(1, 2);
  if (!out_arg) throw UsageError("-o DIR is needed");
  if (*out_arg == "-") throw UsageError("a site is a folder; -o - cannot hold it");

  SitePlan plan;
  plan.thumb_width = sheet_options.thumb_width;
  if (no_reader && (reader_arg || issue_url_arg || with_reader)) {
    throw UsageError("--no-reader leaves no reader to name");
  }
  if (issue_url_arg && !reader_arg && !with_reader) {
    throw UsageError("--issue-url is where a --reader finds the issue; name the reader too");
  }
  // Without a reader in the site or named, a link would lead nowhere.
  if (!no_reader && (reader_arg || with_reader)) {
    // With --with-reader alone the link leads to the place where CopyReader puts the page.
    const std::string reader = reader_arg.value_or("reader/index.html");
    const int depth = DepthInSite(reader);
    std::string issue_url;
    if (issue_url_arg) {
      issue_url = *issue_url_arg;
    } else if (depth >= 0) {
      // The reader resolves the issue's URL from its own folder, so each folder it lies in needs
      // one step up. For reader/index.html the depth is 1 and the URL becomes ../issue/.
      for (int i = 0; i < depth; ++i) issue_url += "../";
      issue_url += kIssueFolder;
    } else {
      throw UsageError("--reader " + reader +
                       " lies outside the site: --issue-url says where it finds the issue");
    }
    // Gives reader/index.html?issue=../issue/ in the default case. A reader address that already
    // has a query is extended with "&" instead of starting a second one.
    plan.reader_link = reader + (reader.find('?') == std::string::npos ? "?" : "&") +
                       "issue=" + PercentEscaped(issue_url, "-._~/:");
    plan.reader_link_relative = depth >= 0;
  }

  const fs::path dir = *out_arg;
  std::error_code kind_error;
  // A folder that is no issue of its own (none in it, or several: a pack) is a collection.
  if (operands.size() == 1 && fs::is_directory(operands[0], kind_error) &&
      !issue::OpenIssue(operands[0]).issue) {
    CollectionRun run;
    run.root = operands[0];
    run.out = dir;
    run.force = force;
    run.sheet = sheet_options;
    run.thumb_width = plan.thumb_width;
    run.reader = !no_reader && (with_reader || reader_arg);
    // The link built above assumes one issue folder at the root, while a collection has many
    // issues, so an address named by hand cannot serve them.
    if (reader_arg || issue_url_arg) {
      throw UsageError(
          "a collection's site links the reader it holds: --with-reader, not "
          "--reader or --issue-url");
    }
    if (with_reader) run.reader_page = *with_reader;
    // Without -j the number of parallel jobs comes from DefaultJobs.
    run.jobs = jobs_arg ? ParseJobs(*jobs_arg) : DefaultJobs();
    run.search = !no_search;
    if (pagefind_arg) run.pagefind = *pagefind_arg;
    if (shard_pages_arg) run.shard_pages = ParseShardPages(*shard_pages_arg);
    return RunSiteCollection(run);
  }
  // Only reached for a single issue, as the collection branch has returned; these options would
  // have nothing to act on.
  if (jobs_arg) throw UsageError("-j is for a collection's site");
  if (shard_pages_arg) throw UsageError("--shard-pages is for a collection's site");
  (void)pagefind_arg;
  // Comes before the issue is loaded, so a folder that may not be written costs no reading or
  // drawing. A collection does not pass here: it gets force in its CollectionRun and decides for
  // itself.
  CheckOutputFolder(dir, force);
  const Issue issue = LoadIssue(operands[0], operands.size() > 1 ? operands[1] : "",
                                "emag-dat site PATH ISSUE", issue::build::kManifestName);
  ReportUnreadable(issue);
  const IssueSauce sauce = ReadIssueSauce(issue);
  if (!sauce.note.empty()) PrintLine(stderr, "emag-dat site: note: %s", sauce.note.c_str());
  // The plan keeps only a pointer, so sauce must live until PutIssueSite has returned.
  plan.sauce = &sauce;
  // The reader opens only the six files of an issue; a DAT file of another name gets no link.
  const bool readable =
      std::any_of(issue.sections.begin(), issue.sections.end(),
                  [](const IssueSection& s) { return s.role != DatRole::kOther; });
  // An empty link is how the plan says that the pages have no reader to point to, the same state
  // as when no reader was asked for.
  if (!readable) plan.reader_link.clear();
  SiteFiles site;
  std::vector<fs::path> inputs = issue.Files();
  // The reader's folder is read first: a folder that is no built reader stops the site before
  // any of it is made.
  if (with_reader) CopyReader(*with_reader, site, inputs);

  site.Put("emag.css", SiteStyles());
  plan.title = IssueDisplayName(issue, operands[0], operands.size() > 1 ? operands[1] : "");
  PutIssueSite(issue, plan, sheet_options, "", site);
  // Must follow the last Put, so that the check sees the complete set of files, and precede Write,
  // so that a refusal leaves the folder as it was. inputs holds the issue's files and the copied
  // reader's.
  site.Check(dir, inputs);
  site.Write(dir);
  return kExitOk;
}

}  // namespace emag::dat
