/*
 * Predicts what a reader of the magazine will see of each DAT record and notes what would be lost,
 * cut off or shown differently. RoleOf turns a file name into a role, and CheckDat uses that role
 * and the record's number to pick the check for a menu item, the intro, the exit screen or an
 * interface screen. The checks change no art: they read character and attribute pairs from the raw
 * bytes and add notes to the DatScan, which must come from the same bytes.
 */
#include "src/issue/build/dat_check.h"

#include <algorithm>
#include <string>

#include "src/art/art.h"
#include "src/common/ascii.h"

namespace emag::dat {

namespace {

constexpr int32_t kIntroStageBytes = 32000;
constexpr int32_t kIntroSecondCopyFrom = 28000;
constexpr int kIntroSecondCopyRow = 175;  // payload row (from 0) at offset 28000
constexpr int kInterfaceBytes = 3840;
constexpr int kDropDownChars = 16;
constexpr int kScreenRows = 25;
constexpr int kScanLinesPerRow = 16;
constexpr int kDisplayScanLines = 400;
constexpr int kTextWindowRows = 32768 / kRowBytes;  // 204 whole rows and a part

std::string RowsText(int rows) {
  return std::to_string(rows) + (rows == 1 ? " row" : " rows");
}

// Cells that set attribute bit 7: where the display blinks, they blink instead of showing a
// bright background.
void NoteBlink(const uint8_t* payload, uint64_t bytes, int record, const char* what,
               DatScan& scan) {
  // Attributes are the odd bytes, so i / 2 is the cell's index: byte 161 is cell 80, reported as
  // row 2, column 1. One note carries the count and the first place, however many cells there are.
  uint64_t count = 0, first = 0;
  for (uint64_t i = 1; i < bytes; i += 2) {
    if (payload[i] & 0x80) {
      if (count++ == 0) first = i / 2;
    }
  }
  if (count == 0) return;
  scan.AddNote(Severity::kWarning, record,
               std::to_string(count) + " cells set attribute bit 7 (the first at row " +
                   std::to_string(first / kColumns + 1) + ", column " +
                   std::to_string(first % kColumns + 1) + "): " + what +
                   " shows them blinking, not with bright backgrounds");
}

// A background colour shows even under a blank; otherwise it takes a glyph whose colour differs
// from the background. A space with attribute 17h is visible, a space with 07h or a letter with
// 00h is not. Bit 7 is left out of the background, so 80h counts as black on black.
bool Visible(uint8_t ch, uint8_t attr) {
  const bool blank = ch == 0x00 || ch == 0x20 || ch == 0xFF;
  return (attr & 0x70) != 0 || (!blank && (attr & 0x0F) != ((attr >> 4) & 0x07));
}

void CheckMenuRecord(const DatRecordInfo& r, const uint8_t* data, DatScan& scan) {
  // A record past the last item gets this one note, since faults in its title or art would never
  // be seen.
  if (r.number > kMenuItems) {
    scan.AddNote(Severity::kWarning, r.number, "a menu shows 20 items: this record is not shown");
    return;
  }
  if (r.title.size() > static_cast<size_t>(kDropDownChars)) {
    scan.AddNote(Severity::kWarning, r.number,
                 "the drop-down shows the first 16 characters of the title: \"" +
                     r.title.substr(0, kDropDownChars) + "\"");
  }
  if (r.title.find('|') != std::string::npos) {
    scan.AddNote(Severity::kWarning, r.number,
                 "the \"|\" in the title starts a colour code in the drop-down");
  }
  NoteBlink(data + r.payload_offset, r.LoadedAvailable(), r.number, "the viewer", scan);
}

void CheckIntro(const DatRecordInfo& r, const uint8_t* data, DatScan& scan) {
  const int32_t length = r.loaded_length;
  const int rows = static_cast<int>(length / kRowBytes);
  if (length >= kIntroStageBytes) {
    scan.AddNote(Severity::kInfo, r.number,
                 "the intro plays in two stages: its first 200 rows, then from row 176 on");
  }
  // The window is 32768 bytes and the second copy starts at offset 28000, so the limit is 60768
  // bytes: 379 rows (60640) fit, 380 rows (60800) do not. Such an intro can get the next warning
  // as well.
  if (length > kIntroSecondCopyFrom + 32768) {
    scan.AddNote(Severity::kWarning, r.number,
                 "the intro has " + RowsText(rows) +
                     "; above 379 rows its end does not fit the text "
                     "window and cannot be shown");
  }
  const int last = LastIntroRowShown(length);
  if (rows > 0 && last < rows) {
    scan.AddNote(Severity::kWarning, r.number,
                 "the scroll stops with row " + std::to_string(last) +
                     " at the bottom of the display; "
                     "rows " +
                     std::to_string(last + 1) + " to " + std::to_string(rows) + " never show");
  }
  NoteBlink(data + r.payload_offset, r.LoadedAvailable(), r.number, "the intro", scan);
}

void CheckExitScreen(const DatRecordInfo& r, const uint8_t* data, DatScan& scan) {
  const int rows = static_cast<int>(r.loaded_length / kRowBytes);
  if (rows > kScreenRows) {
    scan.AddNote(Severity::kWarning, r.number,
                 "the exit screen has " + RowsText(rows) + "; only rows 1 to 25 show");
  }
  const uint8_t* p = data + r.payload_offset;
  // Rows 22 and 23 are bytes 3360 to 3679 of the payload. The smaller bound keeps the loop inside
  // a record that ends earlier, and one visible cell is enough for the note.
  for (uint64_t i = 21 * kRowBytes; i + 1 < std::min<uint64_t>(r.LoadedAvailable(), 23 * kRowBytes);
       i += 2) {
    if (Visible(p[i], p[i + 1])) {
      scan.AddNote(Severity::kWarning, r.number,
                   "rows 22 and 23 of the exit screen are overwritten by the closing lines");
      break;
    }
  }
  NoteBlink(p, r.LoadedAvailable(), r.number, "the exit screen", scan);
}

// Colours 10 and 11 show palette entries 58 and 59, which the menu loop pulses for the open
// menu's title: anything else drawn in them on the menu screen pulses with it. The screen has
// bright backgrounds, so a background of 10 or 11 pulses too.
void NotePulsingColours(const uint8_t* payload, uint64_t bytes, int record, DatScan& scan) {
  // The payload starts at screen row 2, hence the + 2 below: cell 0 is reported as row 2, column
  // 1. A blank has no foreground to pulse, so only its background counts.
  uint64_t count = 0, first = 0;
  for (uint64_t i = 0; i + 1 < bytes; i += 2) {
    const uint8_t ch = payload[i], attr = payload[i + 1];
    const bool blank = ch == 0x00 || ch == 0x20 || ch == 0xFF;
    const int fore = attr & 0x0F, back = attr >> 4;
    if ((!blank && (fore == 10 || fore == 11)) || back == 10 || back == 11) {
      if (count++ == 0) first = i / 2;
    }
  }
  if (count == 0) return;
  scan.AddNote(Severity::kWarning, record,
               std::to_string(count) + " cells use colour 10 or 11 (the first at screen row " +
                   std::to_string(first / kColumns + 2) + ", column " +
                   std::to_string(first % kColumns + 1) +
                   "): they pulse grey with the highlighted menu title");
}

void CheckInterface(const DatRecordInfo& r, const uint8_t* data, DatScan& scan) {
  // Colours are checked before the length, because a screen of exactly 3840 bytes returns on the
  // next line.
  NotePulsingColours(data + r.payload_offset, r.available, r.number, scan);
  if (r.length == kInterfaceBytes) return;
  scan.AddNote(Severity::kWarning, r.number,
               "an interface screen is 3840 bytes (rows 2 to 25); this one has " +
                   std::to_string(r.length) +
                   (r.length < kInterfaceBytes ? ", and the rows below it keep what was there"
                                               : ", and what passes row 25 is off the screen"));
}

}  // namespace

DatRole RoleOf(std::string_view file_name) {
  // Either kind of slash or a drive colon ends the folder part, so "C:\MAG\MISC.DAT" is matched as
  // "misc.dat".
  const size_t slash = file_name.find_last_of("/\\:");
  const std::string name =
      common::AsciiLower(slash == std::string_view::npos ? file_name : file_name.substr(slash + 1));
  if (name == "misc.dat") return DatRole::kMisc;
  if (name == "intrface.dat") return DatRole::kInterface;
  if (name == "int-art.dat" || name == "bbs-pack.dat" || name == "top20.dat" ||
      name == "about.dat") {
    return DatRole::kMenu;
  }
  return DatRole::kOther;
}

int LastIntroRowShown(int32_t length) {
  if (length <= 0) return 0;
  const int rows = static_cast<int>(length / kRowBytes);
  if (length < kIntroStageBytes) {
    const int last_step = static_cast<uint16_t>(length / 64);
    const int last_line = 4 * last_step + kDisplayScanLines - 1;
    return std::min(rows, last_line / kScanLinesPerRow + 1);
  }
  // The second copy puts payload row 176 (from 1) on screen row 1, and the window holds only
  // so many of the rows after it.
  const int last_step = static_cast<uint16_t>((length - 20000) / 16 / 4 - 8);
  // last_screen_row counts from 0, hence the + 1 below. For 60800 bytes (380 rows) the last step
  // is 629 and this row 182; 204 rows fit the window, so the last one shown is 175 + 183 = 358.
  // For 40000 bytes (250 rows) the 75 copied rows are the limit, and all 250 show.
  const int last_screen_row = (4 * last_step + kDisplayScanLines - 1) / kScanLinesPerRow;
  const int copied_rows = std::min(kTextWindowRows, (rows - kIntroSecondCopyRow));
  const int last = kIntroSecondCopyRow + std::min(last_screen_row + 1, copied_rows);
  return std::min(rows, last);
}

void CheckDat(const uint8_t* data, DatRole role, DatScan& scan) {
  if (role == DatRole::kOther) return;
  if (role == DatRole::kMenu && scan.records.empty()) {
    scan.AddNote(Severity::kWarning, 0, "no records: the menu is empty");
  }
  // Record 0 stands for the file as a whole. A file with one record is still checked below for
  // what it has.
  if (role != DatRole::kMenu && scan.records.size() < 2) {
    scan.AddNote(Severity::kWarning, 0,
                 role == DatRole::kMisc
                     ? "misc.dat needs two records, the intro and the exit screen"
                     : "intrface.dat needs two records, the two interface screens");
  }
  for (const DatRecordInfo& r : scan.records) {
    // A record with a negative length is passed over before any check uses its offset or sizes.
    if (r.length < 0) continue;
    if (role == DatRole::kMenu) {
      CheckMenuRecord(r, data, scan);
    } else if (r.number > 2) {
      scan.AddNote(Severity::kWarning, r.number, "the reader uses only records 1 and 2");
    } else if (role == DatRole::kInterface) {
      CheckInterface(r, data, scan);
    } else if (r.number == 1) {
      CheckIntro(r, data, scan);
    } else {
      CheckExitScreen(r, data, scan);
    }
  }
}

}  // namespace emag::dat
