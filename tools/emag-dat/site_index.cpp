/*
 * Builds the collection's two lists of issues and, when there is something to tell, a report.
 * PutCollectionPages sorts pointers to the listings into shown, left out and noted, and ListPage
 * draws the shown ones twice, by name and by date. Text from the listings is escaped as it goes
 * into the HTML, while slugs go in as they are, being made only of letters, digits and '-'.
 */
#include "tools/emag-dat/site_index.h"

#include <algorithm>

#include "tools/emag-dat/cell_html.h"
#include "tools/emag-dat/sheet.h"
#include "tools/emag-dat/site_pages.h"

namespace emag::dat {

namespace {

// Changes ASCII letters only, whatever the locale; the bytes of other characters stay as they are.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Names that differ only in case are equal here, and the stable sort then leaves them in the order
// the listings came in.
bool ByName(const IssueListing* a, const IssueListing* b) {
  return Lower(a->name) < Lower(b->name);
}

// The issues with a date, the latest first, then those without one; by name within a date.
bool Newest(const IssueListing* a, const IssueListing* b) {
  // If just one of the two has a date, that one goes first.
  if (a->date.empty() != b->date.empty()) return b->date.empty();
  // Dates are compared as text, which gives the order in time when they are written year first:
  // "1997-01" is greater than "1996-12".
  if (a->date != b->date) return a->date > b->date;
  return ByName(a, b);
}

std::string Plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A page of the collection's index: the issues in the order given, `order` saying which it is
// and `other` linking the other order.
std::string ListPage(const std::vector<const IssueListing*>& shown, const std::string& name,
                     bool search, const std::string& order, const std::string& other,
                     const std::string& report) {
  std::string page = PageHead(name, "", search);
  page += "<header>\n<h1>" + EscapeHtml(name) + "</h1>\n<p>" +
          Plural(shown.size(), "issue", "issues") + ", " + order + " &middot; " + other + report +
          "</p>\n</header>\n<main>\n<ul class=\"issues\">\n";
  // The size is fixed at 240 pixels wide, in the proportion of a 720x400 screen, so about 133
  // high. With both given in the tag, the browser can keep the space free before a lazily loaded
  // picture arrives.
  const int height = ThumbHeight(240);
  for (const IssueListing* listing : shown) {
    const std::string link = "issues/" + listing->slug + "/index.html";
    page += "<li><a href=\"" + link + "\">";
    // An issue with no thumbnail is still listed, with its name as the link.
    if (!listing->thumb.empty()) {
      page += "<img src=\"" + EscapeHtml(listing->thumb) + "\" width=\"240\" height=\"" +
              std::to_string(height) + "\" alt=\"\" loading=\"lazy\">";
    }
    page += EscapeHtml(listing->name) + "</a><span class=\"meta\">" +
            Plural(static_cast<size_t>(listing->items), "article", "articles");
    if (!listing->date.empty()) {
      const std::string date = EscapeHtml(listing->date);
      page += " &middot; <time datetime=\"" + date + "\">" + date + "</time>";
    }
    page += " &middot; " + EscapeHtml(listing->where) + "</span></li>\n";
  }
  return page + "</ul>\n</main>\n" + PageTail();
}

}  // namespace

// The lists hold pointers into `issues`, so the vector must not change while the pages are made. A
// noted issue is in two lists, as it is also shown; one that was left out appears only in the
// report.
void PutCollectionPages(const std::vector<IssueListing>& issues, const std::string& title,
                        bool search, SiteFiles& site) {
  std::vector<const IssueListing*> shown;
  std::vector<const IssueListing*> left_out;
  std::vector<const IssueListing*> noted;
  for (const IssueListing& listing : issues) {
    (listing.problem.empty() ? shown : left_out).push_back(&listing);
    if (listing.problem.empty() && !listing.note.empty()) noted.push_back(&listing);
  }
  std::stable_sort(shown.begin(), shown.end(), ByName);
  std::stable_sort(noted.begin(), noted.end(), ByName);
  const std::string name = title.empty() ? "The collection" : title;
  // Both list pages carry these links, and each link is added under the same condition that writes
  // its part of the report, so neither leads nowhere.
  std::string report;
  if (!left_out.empty()) {
    report +=
        " &middot; <a href=\"problems.html\">" + std::to_string(left_out.size()) + " left out</a>";
  }
  if (!noted.empty()) {
    report += " &middot; <a href=\"problems.html#notes\">" + Plural(noted.size(), "note", "notes") +
              "</a>";
  }
  site.Put("index.html", ListPage(shown, name, search, "by name",
                                  "<a href=\"newest.html\">newest first</a>", report));
  // Starts from the list already sorted by name and leaves that one untouched.
  std::vector<const IssueListing*> newest = shown;
  std::stable_sort(newest.begin(), newest.end(), Newest);
  site.Put("newest.html", ListPage(newest, name, search, "newest first",
                                   "<a href=\"index.html\">by name</a>", report));
  // No report is written when there is nothing in it; removing one from an earlier run is left to
  // RunSiteCollection.
  if (left_out.empty() && noted.empty()) return;
  std::string page = PageHead((left_out.empty() ? "Notes - " : "Left out - ") + name, "", search);
  page += "<nav><a href=\"index.html\">all issues</a></nav>\n<h1>" +
          std::string(left_out.empty() ? "Notes on the issues" : "Left out of the site") +
          "</h1>\n<main>\n";
  if (!left_out.empty()) {
    page += "<ul>\n";
    for (const IssueListing* listing : left_out) {
      // No link here, as an issue that was left out has no pages; its problem text is all that is
      // shown.
      page += "<li>" + EscapeHtml(listing->problem) + "</li>\n";
    }
    page += "</ul>\n";
  }
  if (!noted.empty()) {
    if (!left_out.empty()) page += "<h2 id=\"notes\">Notes</h2>\n";
    // The "notes" anchor must exist exactly once: on the heading when the left-out list comes
    // before it, else on the list itself, since the page's title then already says what it holds.
    page += "<ul" + std::string(left_out.empty() ? " id=\"notes\"" : "") + ">\n";
    for (const IssueListing* listing : noted) {
      page += "<li><a href=\"issues/" + listing->slug + "/index.html\">" +
              EscapeHtml(listing->name) + "</a> (" + EscapeHtml(listing->where) +
              "): " + EscapeHtml(listing->note) + "</li>\n";
    }
    page += "</ul>\n";
  }
  site.Put("problems.html", page + "</main>\n" + PageTail());
}

}  // namespace emag::dat
