// The SAUCE data of an issue's records, where the art they were made from had it. A DAT record
// keeps none, but an issue made by `emag-dat issue build` keeps its manifest (issue.txt) beside
// its DAT files, with the art files it names under its folder: the records of each DAT file are
// the items of its section, in order. Only each source's SAUCE record is read, never its art.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "src/art/sauce.h"
#include "src/issue/build/manifest.h"
#include "src/issue/issue.h"
#include "tools/emag-dat/issue.h"

namespace emag::dat {

class IssueSauce {
 public:
  // The SAUCE of record `record` (from 1) of the DAT file `file_name` (one of the six, in lower
  // case); null when it has none.
  const Sauce* Of(const std::string& file_name, int record) const;
  // The latest date of the records, YYYY-MM-DD; empty when none has one.
  std::string LatestDate() const;

  // Why the issue's manifest was left unused (it does not match the DAT files, or cannot be
  // read), for the site's report; empty when it was used or there is none.
  std::string note;

 private:
  friend IssueSauce ReadIssueSauce(const Issue& issue);
  std::map<std::pair<std::string, int>, Sauce> records_;
};

// The SAUCE data of `issue`'s records, from its manifest and the sources it names. A source that
// is missing or cannot be read, or holds no SAUCE record, gives its record none; a manifest that
// cannot be read or does not match the DAT files (each file's number of records and their
// titles) gives none to all, and says why in `note`.
IssueSauce ReadIssueSauce(const Issue& issue);

// What a change to the SAUCE data of the folder issue `opened` changes: the SAUCE records of
// the sources its manifest names (the manifest itself lies beside the DAT files, which a hash
// of the issue's folder covers already); empty without a manifest.
std::string SourceSauceBytes(const emag::issue::Issue& opened);

// The fields of `sauce` that are set, as a definition list for an item page, its text escaped
// and left out of the search index; empty when none is set.
std::string SauceHtml(const Sauce& sauce);

}  // namespace emag::dat
