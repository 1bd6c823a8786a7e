#include "tools/emag-dat/site_index.h"

#include <algorithm>

#include "tools/emag-dat/cell_html.h"
#include "tools/emag-dat/sheet.h"
#include "tools/emag-dat/site_pages.h"

namespace emag::dat {

namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

void PutCollectionPages(const std::vector<IssueListing>& issues, const std::string& title,
                        bool search, SiteFiles& site) {
  std::vector<const IssueListing*> shown;
  std::vector<const IssueListing*> left_out;
  for (const IssueListing& listing : issues) {
    (listing.problem.empty() ? shown : left_out).push_back(&listing);
  }
  std::stable_sort(shown.begin(), shown.end(), [](const IssueListing* a, const IssueListing* b) {
    return Lower(a->name) < Lower(b->name);
  });
  const std::string name = title.empty() ? "The collection" : title;
  std::string page = PageHead(name, "", search);
  page += "<header>\n<h1>" + EscapeHtml(name) + "</h1>\n<p>" + std::to_string(shown.size()) +
          (shown.size() == 1 ? " issue" : " issues") + ", by name";
  if (!left_out.empty()) {
    page += " &middot; <a href=\"problems.html\">" + std::to_string(left_out.size()) +
            (left_out.size() == 1 ? " left out" : " left out") + "</a>";
  }
  page += "</p>\n</header>\n<main>\n<ul class=\"issues\">\n";
  const int height = ThumbHeight(240);
  for (const IssueListing* listing : shown) {
    const std::string link = "issues/" + listing->slug + "/index.html";
    page += "<li><a href=\"" + link + "\">";
    if (!listing->thumb.empty()) {
      page += "<img src=\"" + EscapeHtml(listing->thumb) + "\" width=\"240\" height=\"" +
              std::to_string(height) + "\" alt=\"\" loading=\"lazy\">";
    }
    page += EscapeHtml(listing->name) + "</a><span class=\"meta\">" +
            std::to_string(listing->items) + (listing->items == 1 ? " article" : " articles") +
            " &middot; " + EscapeHtml(listing->where) + "</span></li>\n";
  }
  page += "</ul>\n</main>\n" + PageTail();
  site.Put("index.html", page);
  if (left_out.empty()) return;
  std::string report = PageHead("Left out - " + name, "", search);
  report +=
      "<nav><a href=\"index.html\">all issues</a></nav>\n<h1>Left out of the site</h1>\n"
      "<main>\n<ul>\n";
  for (const IssueListing* listing : left_out) {
    report += "<li>" + EscapeHtml(listing->problem) + "</li>\n";
  }
  report += "</ul>\n</main>\n" + PageTail();
  site.Put("problems.html", report);
}

}  // namespace emag::dat
