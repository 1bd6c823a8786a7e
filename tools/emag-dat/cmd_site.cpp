/*
 * Builds a static site from an issue: style sheet, contact sheet, copies of the issue's files, a
 * page with pictures for each item, an index and, if asked, a browser reader. RunSite first
 * settles the reader's link from the options alone, then checks the output folder and loads the
 * issue, and only then starts to write. Each file goes through SiteFolder, which makes the folders
 * it needs. Items of all readable sections are put in one list, so that the previous and next
 * links run across section borders.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "src/common/png/png_file.h"
#include "tools/emag-dat/commands.h"
#include "tools/emag-dat/files.h"
#include "tools/emag-dat/issue.h"
#include "tools/emag-dat/render.h"
#include "tools/emag-dat/sheet.h"
#include "tools/emag-dat/site_pages.h"

namespace emag::dat {

namespace fs = std::filesystem;

const char kSiteHelp[] =
    "usage: emag-dat site PATH [ISSUE] -o DIR [options]\n"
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
    "names, removing nothing).\n"
    "\n"
    "  --reader URL       the browser reader's page (with --with-reader: reader/index.html); the\n"
    "                     link adds ?issue= with the issue folder's URL as seen from it\n"
    "  --issue-url URL    that URL, where --reader is not a relative path in the site\n"
    "  --with-reader DIR  copy a built reader page's folder (build-web/site) to DIR/reader/\n"
    "  --no-reader        no link to a reader (without --reader and --with-reader: none)\n"
    "  --thumb-width W    pixels across each thumbnail, 16 to 720 (240)\n"
    "  --columns N        items in a row of the contact sheet, 1 to 20 (5)\n"
    "  --force            write into a folder that is not empty\n";

namespace {

// Serves both as the folder's path in the site and as the end of a URL, so the slash at its end is
// needed.
const char kIssueFolder[] = "issue/";

// True for "//host/x" and for a colon that has only letters, digits, '+', '-' or '.' before it. In
// "a/b:c" the slash comes first, so that is a path.
bool HasScheme(const std::string& url) {
  if (url.rfind("//", 0) == 0) return true;
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    // isalnum takes only values of unsigned char or EOF; a negative char would be undefined
    // behaviour.
    const auto u = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(u) && url[i] != '+' && url[i] != '-' && url[i] != '.') return false;
  }
  return true;
}

// The folders a relative path in the site goes down before its last part, or -1 when it
// climbs out of the site or is not relative.
int DepthInSite(const std::string& url) {
  if (url.empty() || url[0] == '/' || HasScheme(url)) return -1;
  // The query and fragment are cut off first, so that slashes in them are not counted as folders.
  const std::string path = url.substr(0, url.find_first_of("?#"));
  int depth = 0;
  size_t start = 0;
  // Looks only at parts that end in a slash, so the file name is not counted: "reader/index.html"
  // gives 1 and "./a//b.html" also 1, since "." and empty parts go nowhere.
  for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
    const std::string part = path.substr(start, slash - start);
    // Refused even where the path would come back into the site, as in "a/../b.html", so depth
    // never has to go down.
    if (part == "..") return -1;
    if (!part.empty() && part != ".") ++depth;
  }
  // The loop has not seen the part after the last slash, which can climb as well.
  if (path.substr(start) == "..") return -1;
  return depth;
}

// Writes the files of the site under its folder, making the folders on the way.
class SiteFolder {
 public:
  SiteFolder(fs::path root, std::vector<fs::path> inputs)
      : root_(std::move(root)), inputs_(std::move(inputs)) {}

  void Put(const std::string& relative, const std::vector<uint8_t>& bytes) {
    const fs::path file = root_ / relative;
    std::error_code ec;
    // Folders that already exist are not an error here, so this can run for each file without a
    // test.
    fs::create_directories(file.parent_path(), ec);
    if (ec) throw InputError(Where(file.parent_path()) + "cannot be made: " + ec.message());
    // The folder was new or empty, or --force said to write into it.
    WriteOutputFile(file, bytes, true, inputs_, StandardStream::kRefused);
  }
  void Put(const std::string& relative, const std::string& text) {
    Put(relative, std::vector<uint8_t>(text.begin(), text.end()));
  }

 private:
  fs::path root_;
  std::vector<fs::path> inputs_;
};

void CheckOutputFolder(const fs::path& dir, bool force) {
  std::error_code ec;
  // Does not follow a symbolic link, so a link to a folder counts as something other than a folder
  // and is refused, with --force too.
  const fs::file_status status = fs::symlink_status(dir, ec);
  // A folder that does not exist yet is fine; the first Put makes it.
  if (!fs::exists(status)) return;
  if (!fs::is_directory(status)) throw UsageError(dir.string() + " exists and is not a folder");
  if (!fs::is_empty(dir, ec) && !force) {
    throw UsageError(dir.string() + " is not empty (--force writes into it)");
  }
}

void CopyReader(const fs::path& from, SiteFolder& site) {
  std::error_code ec;
  if (!fs::is_regular_file(from / "index.html", ec)) {
    throw InputError(Where(from) + "holds no index.html: not a built reader page");
  }
  // The list is finished before the first copy, so the walk does not meet files that the copying
  // itself writes, even if the site lies below this folder.
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    // Symbolic links are passed over, as is_regular_file alone would accept a link to a file.
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path());
  }
  if (ec) throw InputError(Where(from) + "cannot be listed: " + ec.message());
  for (const fs::path& file : files) {
    // Keeps the subfolders, with forward slashes on every platform: js/app.js under the source
    // becomes reader/js/app.js.
    site.Put("reader/" + fs::relative(file, from).generic_string(), ReadInputFile(file));
  }
}

}  // namespace

int RunSite(Args& args) {
  const bool force = args.Flag("--force");
  const bool no_reader = args.Flag("--no-reader");
  const std::optional<std::string> reader_arg = args.Option("--reader");
  const std::optional<std::string> issue_url_arg = args.Option("--issue-url");
  const std::optional<std::string> with_reader = args.Option("--with-reader");
  const SheetOptions sheet_options = TakeSheetOptions(args);
  const std::optional<std::string> out_arg = args.Option("-o");
  const std::vector<std::string> operands = args.Operands(1, 2);
  if (!out_arg) throw UsageError("-o DIR is needed");
  if (*out_arg == "-") throw UsageError("a site is a folder; -o - cannot hold it");

  SitePlan plan;
  plan.thumb_width = sheet_options.thumb_width;
  // Each of these options names or feeds a reader, so together with --no-reader they contradict
  // each other.
  if (no_reader && (reader_arg || issue_url_arg || with_reader)) {
    throw UsageError("--no-reader leaves no reader to name");
  }
  if (issue_url_arg && !reader_arg && !with_reader) {
    throw UsageError("--issue-url is where a --reader finds the issue; name the reader too");
  }
  // Without a reader in the site or named, a link would lead nowhere.
  if (!no_reader && (reader_arg || with_reader)) {
    const std::string reader = reader_arg.value_or("reader/index.html");
    const int depth = DepthInSite(reader);
    std::string issue_url;
    if (issue_url_arg) {
      // A URL given on the command line wins, even if the reader lies inside the site and one
      // could be worked out.
      issue_url = *issue_url_arg;
    } else if (depth >= 0) {
      // Climbs from the reader's page back to the site's root: for "reader/index.html" the depth
      // is 1 and the URL "../issue/"; a page in the root gets "issue/".
      for (int i = 0; i < depth; ++i) issue_url += "../";
      issue_url += kIssueFolder;
    } else {
      throw UsageError("--reader " + reader +
                       " lies outside the site: --issue-url says where it finds the issue");
    }
    // A reader URL that already has a query is continued with '&', so "r.html?x=1" becomes
    // "r.html?x=1&issue=..." and not a second query.
    plan.reader_link = reader + (reader.find('?') == std::string::npos ? "?" : "&") +
                       "issue=" + PercentEscaped(issue_url, "-._~/:");
    plan.reader_link_relative = depth >= 0;
  }

  const fs::path dir = *out_arg;
  // Comes before the issue is loaded, so an unsuitable folder is refused before the longer work
  // starts.
  CheckOutputFolder(dir, force);
  const Issue issue =
      LoadIssue(operands[0], operands.size() > 1 ? operands[1] : "", "emag-dat site PATH ISSUE");
  ReportUnreadable(issue);
  // The reader opens only the six files of an issue; a DAT file of another name gets no link.
  const bool readable =
      std::any_of(issue.sections.begin(), issue.sections.end(),
                  [](const IssueSection& s) { return s.role != DatRole::kOther; });
  // An empty link stands for no reader, the same state as when none was asked for.
  if (!readable) plan.reader_link.clear();
  SiteFolder site(dir, issue.Files());

  site.Put("emag.css", SiteStyles());
  const Image sheet = DrawSheet(issue, sheet_options);
  const std::vector<uint8_t> sheet_png =
      common::EncodePng(sheet.pixels.data(), sheet.width, sheet.height);
  if (sheet_png.empty()) throw InputError("the PNG encoder failed");
  site.Put("sheet.png", sheet_png);

  // The frame file and its picture go beside the DAT files, where the browser reader looks;
  // the parser takes a picture's name only as a plain file name beside the frame file.
  for (const auto& [name, bytes] : issue.frame_files) site.Put(kIssueFolder + name, bytes);
  // Holds pointers into the issue, which is const and lives until the function returns, so they
  // stay valid.
  std::vector<std::pair<const IssueSection*, const IssueItem*>> order;
  for (const IssueSection& section : issue.sections) {
    // A section with a problem is neither copied nor given item pages, and the neighbours on each
    // side of it are linked to each other.
    if (!section.problem.empty()) continue;
    site.Put(kIssueFolder + section.file_name, section.bytes);
    for (const IssueItem& item : section.items) order.emplace_back(&section, &item);
  }
  for (size_t i = 0; i < order.size(); ++i) {
    const IssueSection& section = *order[i].first;
    const IssueItem& item = *order[i].second;
    const std::string id = ItemId(section, item);
    // Empty for the first item, as next is for the last: there is nothing to link to.
    const std::string previous = i > 0 ? ItemId(*order[i - 1].first, *order[i - 1].second) : "";
    const std::string next =
        i + 1 < order.size() ? ItemId(*order[i + 1].first, *order[i + 1].second) : "";
    site.Put("items/" + id + ".html", ItemPage(issue, section, item, plan, previous, next));
    // An item without a payload keeps its page, and with it its place in the chain of links, but
    // gets no image files.
    if (!item.payload) continue;
    const Image thumb = Thumbnail(item, section.role, plan.thumb_width);
    site.Put("thumbs/" + id + ".png",
             common::EncodePng(thumb.pixels.data(), thumb.width, thumb.height));
    // A payload of 0 rows has a thumbnail but no full picture, as there are no cells to draw.
    if (item.payload->rows() > 0) {
      site.Put(
          "pictures/" + id + ".png",
          RenderPng(item.payload->cells.data(), item.payload->rows(), ReaderLook(section.role)));
    }
  }
  site.Put("index.html", IndexPage(issue, plan));
  if (with_reader) CopyReader(*with_reader, site);
  return kExitOk;
}

}  // namespace emag::dat
