#include "tools/emag-dat/site_pages.h"

#include <cctype>
#include <cstdio>

#include "src/art/art.h"
#include "src/art/text.h"
#include "src/common/ascii.h"
#include "src/issue/rule.h"
#include "tools/emag-dat/cell_html.h"
#include "tools/emag-dat/cli.h"
#include "tools/emag-dat/pipe_text.h"
#include "tools/emag-dat/sheet.h"
#include "tools/emag-dat/site_sauce.h"

namespace emag::dat {

namespace {

const char kPageStyles[] = R"(:root {
  color-scheme: dark;
}
body {
  margin: 0 auto;
  padding: 16px;
  max-width: 1400px;
  background: #000;
  color: #aaa;
  font-family: system-ui, sans-serif;
}
a {
  color: #55ffff;
}
h1 {
  color: #fff;
  font-size: 1.5rem;
}
h2 {
  font-size: 1rem;
  font-weight: normal;
  margin: 2rem 0 0.5rem;
}
h2 small, .meta {
  color: #777;
}
.note {
  color: #ff5555;
}
.grid {
  list-style: none;
  margin: 0;
  padding: 0;
  display: flex;
  flex-wrap: wrap;
  gap: 16px;
}
.grid a {
  display: block;
  text-decoration: none;
}
.grid img, .grid .missing {
  display: block;
  border: 1px solid #555;
}
.grid .missing {
  box-sizing: content-box;
  display: flex;
  align-items: center;
  justify-content: center;
  color: #ff5555;
}
.grid .cells {
  display: block;
  margin-top: 4px;
  overflow: hidden;
}
.picture img {
  max-width: 100%;
  height: auto;
}
#search {
  margin: 0 0 16px;
}
.sauce dl {
  display: grid;
  grid-template-columns: max-content 1fr;
  gap: 0 1em;
  margin: 0 0 1rem;
}
.sauce dt {
  color: #777;
}
.sauce dd {
  margin: 0;
  overflow-wrap: anywhere;
}
.issues {
  list-style: none;
  margin: 0;
  padding: 0;
  display: grid;
  grid-template-columns: repeat(auto-fill, minmax(260px, 1fr));
  gap: 16px;
}
.issues img {
  display: block;
  max-width: 100%;
  height: auto;
  border: 1px solid #555;
}
.issues .meta {
  display: block;
  font-size: 0.875rem;
}
/* A phone: one column, and the 80-column screens scale to the width. */
@media (max-width: 600px) {
  body {
    padding: 8px;
  }
  .grid li {
    width: 100% !important;
  }
  .grid img {
    width: 100%;
    height: auto;
  }
  .issues {
    grid-template-columns: 1fr;
  }
}
)";

const char kTail[] = "</body>\n</html>\n";

// A title or heading with pipe codes as the menu screen colours it.
std::string PipeHtml(const std::string& text) {
  const std::vector<uint8_t> cells = PipeTextCells(text);
  const int columns = static_cast<int>(PipeTextPlain(text).size());
  return "<span class=\"cells\">" + CellRunHtml(cells.data(), columns, true) + "</span>";
}

std::string PlainUtf8(const std::string& text) {
  return Cp437ToUtf8(PipeTextPlain(text));
}

// A file name as one segment of a URL's path.
std::string UrlSegment(const std::string& name) {
  return PercentEscaped(name, "-._~");
}

std::string ReaderAnchor(const SitePlan& plan, const std::string& up, const std::string& words) {
  if (plan.reader_link.empty()) return "";
  const std::string href = (plan.reader_link_relative ? up : "") + plan.reader_link;
  return "<a href=\"" + EscapeHtml(href) + "\">" + words + "</a>";
}

std::string IssueTitle(const Issue& issue, const SitePlan& plan) {
  return plan.title.empty() ? issue.name : plan.title;
}

}  // namespace

std::string PageHead(const std::string& title, const std::string& root, bool search,
                     const std::string& extra_head) {
  std::string head =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      EscapeHtml(title) + "</title>\n<link rel=\"icon\" href=\"data:,\">\n" +
      "<link rel=\"stylesheet\" href=\"" + root + "emag.css\">\n";
  if (search) {
    head += "<link rel=\"stylesheet\" href=\"" + root + "pagefind/pagefind-ui.css\">\n";
  }
  head += extra_head + "</head>\n<body>\n";
  if (search) {
    // search.js sets up the box over the index's shards, so that a change to them rewrites it
    // and no page.
    head += "<div id=\"search\" role=\"search\" data-pagefind-ignore=\"\"></div>\n<script src=\"" +
            root + "pagefind/pagefind-ui.js\"></script>\n<script src=\"" + root +
            "pagefind/search.js\"></script>\n";
  }
  return head;
}

std::string PageTail() {
  return kTail;
}

std::string ReaderItem(const IssueSection& section, const IssueItem& item) {
  for (size_t menu = 2; menu < issue::kDatNames.size(); ++menu) {
    if (section.file_name == issue::kDatNames[menu]) {
      return std::to_string(menu - 1) + "/" + std::to_string(item.record);
    }
  }
  return "";
}

std::string PercentEscaped(std::string_view text, std::string_view kept) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((std::isalnum(u) && u < 0x80) || kept.find(c) != std::string_view::npos) {
      out += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      out += hex;
    }
  }
  return out;
}

std::string ItemId(const IssueSection& section, const IssueItem& item) {
  std::string stem = common::AsciiLower(section.file_name);
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".dat") == 0)
    stem.resize(stem.size() - 4);
  for (char& c : stem) {
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) && u < 0x80) && c != '-') c = '-';
  }
  return stem + "-" + std::to_string(item.record);
}

std::string SiteStyles() {
  return std::string(kPageStyles) + CellStyles();
}

std::string IndexPage(const Issue& issue, const SitePlan& plan) {
  const std::string name = EscapeHtml(IssueTitle(issue, plan));
  std::string page = PageHead(IssueTitle(issue, plan), plan.site_root, plan.search);
  if (!plan.collection_index.empty()) {
    page += "<nav><a href=\"" + plan.collection_index + "\">all issues</a></nav>\n";
  }
  page += "<header>\n<h1>" + name + "</h1>\n<p>";
  const std::string reader = ReaderAnchor(plan, "", "Read the issue in the browser reader");
  if (!reader.empty()) page += reader + " &middot; ";
  if (!plan.download.empty()) {
    page += "<a href=\"" + EscapeHtml(plan.download) + "\" download=\"\">download " +
            EscapeHtml(plan.download_name) + "</a> &middot; ";
  }
  page += "<a href=\"sheet.png\">the contact sheet</a> &middot; the DAT files:";
  for (const IssueSection& section : issue.sections) {
    if (section.path.empty() || !section.problem.empty()) continue;
    page += " <a href=\"issue/" + UrlSegment(section.file_name) + "\">" +
            EscapeHtml(section.file_name) + "</a>";
  }
  page += "</p>\n</header>\n<main>\n";
  const int height = ThumbHeight(plan.thumb_width);
  const std::string size = "width=\"" + std::to_string(plan.thumb_width) + "\" height=\"" +
                           std::to_string(height) + "\"";
  for (const IssueSection& section : issue.sections) {
    page += "<section>\n<h2>" + PipeHtml(section.heading) + " <small>" +
            EscapeHtml(section.file_name) + "</small></h2>\n";
    if (!section.problem.empty()) {
      page += "<p class=\"note\">" +
              EscapeHtml(section.path.empty() ? section.file_name + " is not in this issue"
                                              : section.problem) +
              "</p>\n";
    }
    if (section.items.empty()) {
      page += "</section>\n";
      continue;
    }
    page += "<ul class=\"grid\">\n";
    for (const IssueItem& item : section.items) {
      const std::string id = ItemId(section, item);
      page += "<li style=\"width:" + std::to_string(plan.thumb_width + 2) +
              "px\"><a href=\"items/" + id + ".html\">";
      if (item.payload) {
        page += "<img src=\"thumbs/" + id + ".png\" " + size + " alt=\"\">";
      } else {
        page += "<span class=\"missing\" style=\"width:" + std::to_string(plan.thumb_width) +
                "px;height:" + std::to_string(height) + "px\">cannot be read</span>";
      }
      page += PipeHtml(item.label) + "</a></li>\n";
    }
    page += "</ul>\n</section>\n";
  }
  page += "</main>\n";
  return page + kTail;
}

std::string ItemPage(const Issue& issue, const IssueSection& section, const IssueItem& item,
                     const SitePlan& plan, const std::string& previous, const std::string& next) {
  const std::string id = ItemId(section, item);
  const std::string title = IssueTitle(issue, plan);
  const std::string page_title = PlainUtf8(item.label) + " - " + title;
  std::string page = PageHead(
      page_title, "../" + plan.site_root, plan.search,
      "<meta data-pagefind-meta=\"title[content]\" content=\"" + EscapeHtml(page_title) + "\">\n");
  page += "<nav data-pagefind-ignore=\"\">";
  if (!plan.collection_index.empty()) {
    page += "<a href=\"../" + plan.collection_index + "\">all issues</a> &middot; ";
  }
  page += "<a href=\"../index.html\">" + EscapeHtml(title) + "</a>";
  if (!previous.empty())
    page += " &middot; <a href=\"" + previous + ".html\" rel=\"prev\">previous</a>";
  if (!next.empty()) page += " &middot; <a href=\"" + next + ".html\" rel=\"next\">next</a>";
  page += "</nav>\n<main data-pagefind-body=\"\">\n<h1>" + PipeHtml(item.label) +
          "</h1>\n<p class=\"meta\" data-pagefind-ignore=\"\">" +
          EscapeHtml(PlainUtf8(section.heading)) + ": " + EscapeHtml(section.file_name) +
          ", record " + std::to_string(item.record);
  if (item.payload) {
    const int rows = item.payload->rows();
    page += ", " + std::to_string(rows) + (rows == 1 ? " row" : " rows");
  }
  std::string reader;
  if (!plan.reader_link.empty()) {
    SitePlan at_item = plan;
    const std::string where = ReaderItem(section, item);
    if (!where.empty()) at_item.reader_link += "&item=" + where;
    reader = ReaderAnchor(
        at_item, "../",
        where.empty() ? "open the issue in the browser reader" : "open it in the browser reader");
  }
  if (!reader.empty()) page += " &middot; " + reader;
  if (!section.path.empty()) {
    page += " &middot; <a href=\"../issue/" + UrlSegment(section.file_name) + "\">" +
            EscapeHtml(section.file_name) + "</a>";
  }
  page += "</p>\n";
  if (!item.payload) {
    page += "<p class=\"note\">This record cannot be read: " + EscapeHtml(item.problem) +
            "</p>\n</main>\n";
    return page + kTail;
  }
  if (plan.sauce != nullptr) {
    if (const Sauce* sauce = plan.sauce->Of(section.file_name, item.record))
      page += SauceHtml(*sauce);
  }
  const RecordPayload& record = *item.payload;
  // The line break after <pre> is not part of its text, so a first row without text keeps its
  // place.
  page += "<pre class=\"screen art\">\n" +
          CellsHtml(record.cells.data(), record.rows(), section.role == DatRole::kInterface) +
          "</pre>\n";
  if (record.rows() > 0) {
    page += "<h2>As the reader draws it</h2>\n<p class=\"picture\"><img src=\"../pictures/" + id +
            ".png\" width=\"720\" height=\"" + std::to_string(record.rows() * 16) +
            "\" alt=\"the record drawn as the reader shows it\"></p>\n";
  }
  return page + "</main>\n" + kTail;
}

}  // namespace emag::dat
