/*
 * Pairs an issue's DAT records with the SAUCE data of the art files its manifest names. Position
 * alone ties the two together, so ReadIssueSauce first has Mismatch compare the manifest with the
 * DAT files, and reads the sources only when they agree. SourceSauceBytes reads the same sources
 * without that comparison, as input for a hash. Plain `Issue` is the tool's issue with its
 * sections, and `emag::issue::Issue` the opened one that files are read from.
 */
#include "tools/emag-dat/site_sauce.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "src/art/text.h"
#include "src/common/visible_text.h"
#include "src/issue/build/art_source.h"
#include "src/issue/build/dat_scan.h"
#include "src/issue/build/manifest.h"
#include "src/issue/subfolder_files.h"
#include "tools/emag-dat/cell_html.h"

namespace emag::dat {

namespace {

using emag::issue::build::Manifest;
using emag::issue::build::ManifestItem;
using emag::issue::build::ManifestSection;

// A manifest is a few lines per record; this holds the largest issue many times over.
constexpr size_t kMaxManifestBytes = size_t{1} << 20;

// The manifest of `opened`, or nothing: without one, `note` stays empty; with one that cannot
// be read or holds an error, it says why.
std::optional<Manifest> ReadManifest(const emag::issue::Issue& opened, std::string& note) {
  std::string error;
  const std::optional<std::vector<uint8_t>> bytes =
      emag::issue::ReadIssueFile(opened, issue::build::kManifestName, kMaxManifestBytes, error);
  if (!bytes) {
    // No bytes and no error means that the issue has no manifest, which is nothing to report.
    if (!error.empty()) note = common::VisibleText(error);
    return std::nullopt;
  }
  std::vector<emag::issue::build::Problem> problems;
  Manifest manifest = emag::issue::build::ParseManifest(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
      issue::build::kManifestName, problems);
  // The first error makes the whole manifest unusable and becomes the note; problems of other
  // levels are passed over.
  for (const emag::issue::build::Problem& problem : problems) {
    if (problem.level != emag::issue::build::Level::kError) continue;
    note = common::VisibleText(problem.Where() + problem.message);
    return std::nullopt;
  }
  return manifest;
}

// The SAUCE record of each of the manifest's sources, its sections' items in turn.
std::vector<std::optional<Sauce>> SourceSauce(const emag::issue::Issue& opened,
                                              const Manifest& manifest) {
  std::vector<std::string> paths;
  for (const ManifestSection& section : manifest.sections) {
    for (const ManifestItem& item : section.items) paths.push_back(item.source);
  }
  std::vector<std::optional<Sauce>> sauce;
  for (const emag::issue::SubfolderFile& file : emag::issue::ReadSubfolderFiles(
           opened, paths, emag::issue::build::kMaxSourceBytes, kSauceTailBytes)) {
    // A source without SAUCE still takes its place in the list. If the second of three were
    // dropped, the third one's data would go to record 2.
    sauce.push_back(file.bytes ? ReadSauce(file.bytes->data(), file.bytes->size()).sauce
                               : std::nullopt);
  }
  return sauce;
}

// Why the DAT files are not the ones the manifest describes, or "" when they are: each holds
// the manifest's records of its section, with their titles.
std::string Mismatch(const Issue& issue, const Manifest& manifest) {
  // The comparison starts from the manifest, so a DAT file it does not list is not looked at and
  // simply gets no SAUCE data. The first difference found is the one returned.
  for (const ManifestSection& listed : manifest.sections) {
    const auto found =
        std::find_if(issue.sections.begin(), issue.sections.end(),
                     [&](const IssueSection& s) { return s.file_name == listed.file_name; });
    if (found == issue.sections.end() || found->path.empty() || !found->problem.empty()) {
      return listed.file_name + " is not there to read";
    }
    const DatScan scan = ScanDat(found->bytes.data(), found->bytes.size());
    // Equal counts are also what keeps scan.records[i] within range in the loop below.
    if (scan.records.size() != listed.items.size()) {
      const size_t held = scan.records.size();
      return listed.file_name + " holds " + std::to_string(held) +
             (held == 1 ? " record, and " : " records, and ") + issue::build::kManifestName +
             " lists " + std::to_string(listed.items.size());
    }
    for (size_t i = 0; i < listed.items.size(); ++i) {
      // The manifest's title is UTF-8 and the DAT file's is CP437, so the former is converted
      // before they are compared.
      if (ToCp437(listed.items[i].title) != scan.records[i].title) {
        return listed.file_name + " record " + std::to_string(i + 1) + " is \"" +
               Cp437ToUtf8(scan.records[i].title) + "\", and " + issue::build::kManifestName +
               " line " + std::to_string(listed.items[i].line) + " names \"" +
               listed.items[i].title + "\"";
      }
    }
  }
  return "";
}

}  // namespace

// The pointer leads into the map, so it is valid only as long as this object and its entry are.
// The name must match the manifest's spelling exactly, case included.
const Sauce* IssueSauce::Of(const std::string& file_name, int record) const {
  const auto found = records_.find({file_name, record});
  return found == records_.end() ? nullptr : &found->second;
}

std::string IssueSauce::LatestDate() const {
  std::string latest;
  // Dates written YYYY-MM-DD sort as text in the order of time, and a record without a date gives
  // "", which is less than any of them.
  for (const auto& [where, sauce] : records_) latest = std::max(latest, SauceIsoDate(sauce.date));
  return latest;
}

// The outcome is all or nothing: an unopened issue, an unusable manifest or a mismatch leaves the
// map empty. The note stays empty when there was nothing to read, so that the report does not
// mention the issue for it.
IssueSauce ReadIssueSauce(const Issue& issue) {
  IssueSauce result;
  if (!issue.opened) return result;
  const std::optional<Manifest> manifest = ReadManifest(*issue.opened, result.note);
  if (!manifest) {
    if (!result.note.empty()) result.note += "; no SAUCE data is shown";
    return result;
  }
  if (const std::string mismatch = Mismatch(issue, *manifest); !mismatch.empty()) {
    // The mismatch can quote titles and names from the files, so the whole sentence goes through
    // VisibleText; ReadManifest has already done that for its own notes.
    result.note = common::VisibleText(std::string(issue::build::kManifestName) +
                                      " does not describe the DAT files (" + mismatch +
                                      "); no SAUCE data is shown");
    return result;
  }
  const std::vector<std::optional<Sauce>> sauce = SourceSauce(*issue.opened, *manifest);
  // `next` runs on through the sections while `i` starts again in each. After a section of two
  // items, the first item of the following one is sauce[2] and belongs to record 1 of its file.
  // Both advance even where a source has no SAUCE.
  size_t next = 0;
  for (const ManifestSection& section : manifest->sections) {
    for (size_t i = 0; i < section.items.size(); ++i, ++next) {
      if (sauce[next]) result.records_[{section.file_name, static_cast<int>(i + 1)}] = *sauce[next];
    }
  }
  return result;
}

std::string SourceSauceBytes(const emag::issue::Issue& opened) {
  std::string note;
  const std::optional<Manifest> manifest = ReadManifest(opened, note);
  if (!manifest) return "";
  std::string bytes;
  for (const std::optional<Sauce>& sauce : SourceSauce(opened, *manifest)) {
    if (sauce) {
      const std::vector<uint8_t> record = EncodeSauce(*sauce);
      bytes.append(record.begin(), record.end());
    }
    // The line end is added for a source without SAUCE too, so the bytes also change when the same
    // record moves from one source to the next.
    bytes += '\n';
  }
  return bytes;
}

std::string SauceHtml(const Sauce& sauce) {
  std::string list;
  // The value is inserted as HTML, so it has to be escaped before it comes here; `text` does that
  // for the CP437 fields, and the date needs none.
  const auto add = [&](const char* name, const std::string& value_html) {
    list += "<dt>" + std::string(name) + "</dt><dd>" + value_html + "</dd>\n";
  };
  const auto text = [](const std::string& cp437) { return EscapeHtml(Cp437ToUtf8(cp437)); };
  if (!sauce.title.empty()) add("title", text(sauce.title));
  if (!sauce.author.empty()) add("author", text(sauce.author));
  if (!sauce.group.empty()) add("group", text(sauce.group));
  if (const std::string date = SauceIsoDate(sauce.date); !date.empty()) {
    add("date", "<time datetime=\"" + date + "\">" + date + "</time>");
  }
  if (sauce.data_type != 0) {
    const std::string data_type = SauceDataTypeName(sauce.data_type);
    const std::string file_type = SauceFileTypeName(sauce.data_type, sauce.file_type);
    std::string type = data_type;
    // SAUCE uses the file type of binary text for its width, so that name stands alone. Otherwise
    // the data type follows in brackets, or stands alone when the file type says nothing.
    if (sauce.data_type == kSauceDataTypeBinaryText) {
      type = file_type;
    } else if (file_type != "none" && file_type != "unknown") {
      type = file_type + " (" + data_type + ")";
    }
    add("type", EscapeHtml(type));
  }
  if (!sauce.font_name.empty()) add("font", text(sauce.font_name));
  // A copy, since empty lines at the end are taken off. Those between others stay: "a", "", "b",
  // "" becomes "a<br><br>b".
  std::vector<std::string> comments = sauce.comments;
  while (!comments.empty() && comments.back().empty()) comments.pop_back();
  if (!comments.empty()) {
    std::string lines;
    for (const std::string& line : comments) lines += (lines.empty() ? "" : "<br>") + text(line);
    add("comments", lines);
  }
  // With no field set there is no heading either, and ItemPage can append the result without a
  // check.
  if (list.empty()) return "";
  return "<section class=\"sauce\" data-pagefind-ignore=\"\">\n<h2>SAUCE</h2>\n<dl>\n" + list +
         "</dl>\n</section>\n";
}

}  // namespace emag::dat
