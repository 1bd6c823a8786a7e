// The contact sheet: a whole issue on one picture, each menu's name over a grid of its items,
// each item the first screen of its record as the reader shows it, scaled down, its title
// under it.
#pragma once

#include "tools/emag-dat/cli.h"
#include "tools/emag-dat/issue.h"
#include "tools/emag-dat/picture.h"

namespace emag::dat {

struct SheetOptions {
  int thumb_width = 240;
  int columns = 5;
  bool four_by_three = false;  // each screen in the monitor's 4:3 shape, else square pixels
};

// --thumb-width and --columns, taken out of `args` and checked.
SheetOptions TakeSheetOptions(Args& args);

// The height of a thumbnail `width` pixels wide: the screen's 720x400 in proportion, or 4:3.
int ThumbHeight(int width, bool four_by_three = false);

// The item's first 25 rows (what lies past the record's end black, as the reader clears the
// screen) drawn as `role`'s records are shown and scaled to `width`. The item must have its
// payload.
Image Thumbnail(const IssueItem& item, DatRole role, int width, bool four_by_three = false);

// The sheet. An item that cannot be read is an empty frame with a note; a section whose file
// is missing says so beside its name.
Image DrawSheet(const Issue& issue, const SheetOptions& options);

}  // namespace emag::dat
