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
    "names, removing nothing). Nothing is written before the whole site is made and every\n"
    "argument and file checked; each new or changed file is written whole beside its name,\n"
    "and all are renamed into place at the end, so a run that fails leaves an earlier site\n"
    "as it was. A file that holds the same bytes already is left alone.\n"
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

const char kIssueFolder[] = "issue/";

bool HasScheme(const std::string& url) {
  if (url.rfind("//", 0) == 0) return true;
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    const auto u = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(u) && url[i] != '+' && url[i] != '-' && url[i] != '.') return false;
  }
  return true;
}

// The folders a relative path in the site goes down before its last part, or -1 when it
// climbs out of the site or is not relative.
int DepthInSite(const std::string& url) {
  if (url.empty() || url[0] == '/' || HasScheme(url)) return -1;
  const std::string path = url.substr(0, url.find_first_of("?#"));
  int depth = 0;
  size_t start = 0;
  for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
    const std::string part = path.substr(start, slash - start);
    if (part == "..") return -1;
    if (!part.empty() && part != ".") ++depth;
  }
  if (path.substr(start) == "..") return -1;
  return depth;
}

// The files of the site: made in memory, then checked all together, then written, so that
// nothing is written unless all of it can be, and a site that is there already stays whole
// until the new one is.
class SiteFiles {
 public:
  void Put(const std::string& relative, std::vector<uint8_t> bytes) {
    files_.emplace_back(relative, std::move(bytes));
  }
  void Put(const std::string& relative, const std::string& text) {
    Put(relative, std::vector<uint8_t>(text.begin(), text.end()));
  }

  // Refuses (UsageError) a file whose place holds anything but a regular file, or has anything
  // but a folder on the way to it (a symbolic link is neither), and a file that is one of
  // `inputs`.
  void Check(const fs::path& root, const std::vector<fs::path>& inputs) const {
    std::vector<std::pair<dev_t, ino_t>> input_ids;
    for (const fs::path& input : inputs) {
      struct stat st {};
      if (::stat(input.c_str(), &st) == 0) input_ids.emplace_back(st.st_dev, st.st_ino);
    }
    for (const auto& [relative, bytes] : files_) {
      const fs::path file = root / relative;
      for (fs::path folder = file.parent_path();; folder = folder.parent_path()) {
        struct stat st {};
        if (::lstat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
          throw UsageError(Where(folder) + "is " + common::FileKindName(st.st_mode) +
                           ", not a folder; the site's files go only into folders");
        }
        if (folder == root || !folder.has_relative_path() || folder == folder.parent_path()) break;
      }
      struct stat st {};
      if (::lstat(file.c_str(), &st) != 0) continue;
      if (!S_ISREG(st.st_mode)) {
        throw UsageError(Where(file) + "is " + common::FileKindName(st.st_mode) +
                         ", not a regular file; only a regular file is replaced");
      }
      for (const auto& [device, inode] : input_ids) {
        if (st.st_dev == device && st.st_ino == inode) {
          throw UsageError(Where(file) + "is also an input; the site goes into another folder");
        }
      }
    }
  }

  // Writes each new or changed file whole to a temporary file beside it, then, once all are
  // written, renames them into place; a file that holds the same bytes already is left alone.
  void Write(const fs::path& root) const {
    std::vector<std::unique_ptr<common::AtomicFile>> pending;
    std::vector<fs::path> paths;
    std::vector<fs::path> folders_seen;
    for (const auto& [relative, bytes] : files_) {
      const fs::path file = root / relative;
      const fs::path folder = file.parent_path();
      std::error_code ec;
      fs::create_directories(folder, ec);
      if (ec) throw InputError(Where(folder) + "cannot be made: " + ec.message());
      if (std::find(folders_seen.begin(), folders_seen.end(), folder) == folders_seen.end()) {
        folders_seen.push_back(folder);
        NoteLeftOversIn(folder);
      }
      if (Holds(file, bytes)) continue;
      auto out = std::make_unique<common::AtomicFile>();
      std::optional<std::string> failure = out->Open(file, kTempTag);
      if (!failure && !out->Write(bytes.data(), bytes.size())) failure = out->error();
      if (!failure) failure = out->Finish();
      if (failure) throw InputError(Where(file) + "cannot be written: " + *failure);
      pending.push_back(std::move(out));
      paths.push_back(file);
    }
    for (size_t i = 0; i < pending.size(); ++i) {
      if (std::optional<std::string> failure = pending[i]->Commit()) {
        throw InputError(Where(paths[i]) + "cannot be written: " + *failure);
      }
    }
  }

 private:
  // Whether the regular file `file` holds exactly `bytes`.
  static bool Holds(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file, ec)) ||
        fs::file_size(file, ec) != bytes.size() || ec) {
      return false;
    }
    const common::BoundedFile held = common::ReadBoundedFile(file.string(), bytes.size());
    return held.content && held.content->size() == bytes.size() &&
           std::equal(bytes.begin(), bytes.end(), held.content->begin(),
                      [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
  }

  static void NoteLeftOversIn(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (common::IsLeftOverTemporary(it->path().filename().string(), kTempTag)) {
        PrintLine(stderr,
                  "%snote: a temporary file left by an emag-dat run that was killed; it can be "
                  "removed",
                  Where(it->path()).c_str());
      }
    }
  }

  std::vector<std::pair<std::string, std::vector<uint8_t>>> files_;
};

void CheckOutputFolder(const fs::path& dir, bool force) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(dir, ec);
  if (!fs::exists(status)) return;
  if (!fs::is_directory(status)) throw UsageError(dir.string() + " exists and is not a folder");
  if (!fs::is_empty(dir, ec) && !force) {
    throw UsageError(dir.string() + " is not empty (--force writes into it)");
  }
}

// The files of a built reader page's folder, under reader/; the files read are added to
// `inputs`.
void CopyReader(const fs::path& from, SiteFiles& site, std::vector<fs::path>& inputs) {
  std::error_code ec;
  if (!fs::is_regular_file(from / "index.html", ec)) {
    throw InputError(Where(from) + "holds no index.html: not a built reader page");
  }
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path());
  }
  if (ec) throw InputError(Where(from) + "cannot be listed: " + ec.message());
  for (const fs::path& file : files) {
    site.Put("reader/" + fs::relative(file, from).generic_string(), ReadInputFile(file));
    inputs.push_back(file);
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
      issue_url = *issue_url_arg;
    } else if (depth >= 0) {
      for (int i = 0; i < depth; ++i) issue_url += "../";
      issue_url += kIssueFolder;
    } else {
      throw UsageError("--reader " + reader +
                       " lies outside the site: --issue-url says where it finds the issue");
    }
    plan.reader_link = reader + (reader.find('?') == std::string::npos ? "?" : "&") +
                       "issue=" + PercentEscaped(issue_url, "-._~/:");
    plan.reader_link_relative = depth >= 0;
  }

  const fs::path dir = *out_arg;
  CheckOutputFolder(dir, force);
  const Issue issue =
      LoadIssue(operands[0], operands.size() > 1 ? operands[1] : "", "emag-dat site PATH ISSUE");
  ReportUnreadable(issue);
  // The reader opens only the six files of an issue; a DAT file of another name gets no link.
  const bool readable =
      std::any_of(issue.sections.begin(), issue.sections.end(),
                  [](const IssueSection& s) { return s.role != DatRole::kOther; });
  if (!readable) plan.reader_link.clear();
  SiteFiles site;
  std::vector<fs::path> inputs = issue.Files();
  // The reader's folder is read first: a folder that is no built reader stops the site before
  // any of it is made.
  if (with_reader) CopyReader(*with_reader, site, inputs);

  site.Put("emag.css", SiteStyles());
  const Image sheet = DrawSheet(issue, sheet_options);
  const std::vector<uint8_t> sheet_png =
      common::EncodePng(sheet.pixels.data(), sheet.width, sheet.height);
  if (sheet_png.empty()) throw InputError("the PNG encoder failed");
  site.Put("sheet.png", sheet_png);

  // The frame file and its picture go beside the DAT files, where the browser reader looks;
  // the parser takes a picture's name only as a plain file name beside the frame file.
  for (const auto& [name, bytes] : issue.frame_files) site.Put(kIssueFolder + name, bytes);
  std::vector<std::pair<const IssueSection*, const IssueItem*>> order;
  for (const IssueSection& section : issue.sections) {
    if (!section.problem.empty()) continue;
    site.Put(kIssueFolder + section.file_name, section.bytes);
    for (const IssueItem& item : section.items) order.emplace_back(&section, &item);
  }
  for (size_t i = 0; i < order.size(); ++i) {
    const IssueSection& section = *order[i].first;
    const IssueItem& item = *order[i].second;
    const std::string id = ItemId(section, item);
    const std::string previous = i > 0 ? ItemId(*order[i - 1].first, *order[i - 1].second) : "";
    const std::string next =
        i + 1 < order.size() ? ItemId(*order[i + 1].first, *order[i + 1].second) : "";
    site.Put("items/" + id + ".html", ItemPage(issue, section, item, plan, previous, next));
    if (!item.payload) continue;
    const Image thumb = Thumbnail(item, section.role, plan.thumb_width);
    site.Put("thumbs/" + id + ".png",
             common::EncodePng(thumb.pixels.data(), thumb.width, thumb.height));
    if (item.payload->rows() > 0) {
      site.Put(
          "pictures/" + id + ".png",
          RenderPng(item.payload->cells.data(), item.payload->rows(), ReaderLook(section.role)));
    }
  }
  site.Put("index.html", IndexPage(issue, plan));
  site.Check(dir, inputs);
  site.Write(dir);
  return kExitOk;
}

}  // namespace emag::dat
