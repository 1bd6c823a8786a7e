// list and check on small DAT files built here, one fault each.
#include "src/issue/build/dat_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/art/art.h"
#include "src/data/dat_format.h"
#include "src/issue/build/dat_scan.h"

namespace emag::dat {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds cells of 'x' in a single attribute: even offsets hold the character, odd ones the
// attribute. A multiple of 160 bytes gives whole rows. The default 0x07 has no blink bit and no
// pulsing colour, so it triggers neither of those notes.
Bytes Payload(size_t length, uint8_t attr = 0x07) {
  Bytes p(length);
  for (size_t i = 0; i < length; ++i) p[i] = i % 2 == 0 ? 'x' : attr;
  return p;
}

Bytes Record(const std::string& title, const Bytes& payload) {
  return data::EncodeDatRecord(title, payload);
}

// A header written byte by byte, for the faults the encoder cannot make.
Bytes RawHeader(uint8_t title_length, int32_t length) {
  // Every byte starts as 'T', so the title field reads as T's whatever title_length claims. Byte 0
  // is the title length, and the payload length stands at bytes 20 to 23, low byte first.
  Bytes h(data::kDatHeaderBytes, 'T');
  h[0] = title_length;
  // Shifting the unsigned value yields the two's complement bytes of a negative length: -24
  // becomes FFFFFFE8h and is stored as E8 FF FF FF.
  const auto u = static_cast<uint32_t>(length);
  for (int i = 0; i < 4; ++i) h[20 + static_cast<size_t>(i)] = static_cast<uint8_t>(u >> (8 * i));
  return h;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// CheckDat puts its notes into the scan that ScanDat made, so the result can hold both kinds and
// the tests pick theirs out with Find.
DatScan Check(const Bytes& file, DatRole role) {
  DatScan scan = ScanDat(file.data(), file.size());
  CheckDat(file.data(), role, scan);
  return scan;
}

// The notes whose text holds `needle`, as "record:severity" strings.
std::vector<std::string> Find(const DatScan& scan, const std::string& needle) {
  // Record numbers count from 1, and 0 marks a note about the file as a whole. An empty result
  // means that no note matched, which is how a case says that something must not be reported.
  std::vector<std::string> out;
  for (const DatNote& n : scan.notes) {
    if (n.text.find(needle) != std::string::npos) {
      out.push_back(std::to_string(n.record) + ":" + SeverityName(n.severity));
    }
  }
  return out;
}

using Notes = std::vector<std::string>;

TEST(DatScan, LaysOutRecordsAsTheReaderWalksThem) {
  const Bytes file = Join({Record("first", Payload(4000)), Record("|0Fsecond", Payload(3840))});
  const DatScan scan = ScanDat(file.data(), file.size());
  ASSERT_EQ(scan.records.size(), 2u);
  EXPECT_EQ(scan.records[0].title, "first");
  EXPECT_EQ(scan.records[0].length, 4000);
  // The second header follows the first payload directly: 24 header bytes + 4000 payload bytes =
  // 4024.
  EXPECT_EQ(scan.records[1].offset, 4024u);
  EXPECT_EQ(scan.records[1].title, "|0Fsecond") << "pipe codes as they are";
  EXPECT_EQ(scan.records[1].available, 3840u);
  EXPECT_TRUE(scan.notes.empty());
  EXPECT_FALSE(scan.HasErrors());
}

TEST(DatScan, NotesEachThingAReaderWouldTripOn) {
  Bytes twenty_one;
  // One record more than the 20 a menu shows.
  for (int i = 0; i < 21; ++i) twenty_one = Join({twenty_one, Record("item", Payload(160))});
  struct Case {
    const char* name;
    Bytes file;
    const char* needle;
    Notes expected;
    size_t records;
  };
  // The sizes sit just past a limit. 170 bytes are one row and 10 bytes over; a length of -24
  // would cancel the 24-byte header and lead a plain walk back to the same record; 10 trailing
  // bytes are too few for a header. 65600 bytes are 410 rows, of which 409 (65440 bytes) fit below
  // 64 KB.
  const Case cases[] = {
      {"payload not whole rows",
       Record("a", Payload(170)),
       "not a whole number of rows",
       {"1:warning"},
       1},
      {"length past the end",
       Join({Record("a", Payload(160)), RawHeader(1, 4000), Payload(10)}),
       "runs past the end",
       {"2:error"},
       2},
      {"negative length", Join({RawHeader(1, -24), Payload(160)}), "negative", {"1:error"}, 1},
      {"title length above 19",
       Join({RawHeader(25, 160), Payload(160)}),
       "above 19",
       {"1:error"},
       1},
      {"bytes after the last record",
       Join({Record("a", Payload(160)), Bytes(10, 0)}),
       "after the last whole record",
       {"0:error"},
       1},
      {"more records than a menu shows", twenty_one, "a menu shows only", {"0:warning"}, 21},
      {"payload of 64 KB, and a record after it",
       Join({Record("big", Payload(65600)), Record("after", Payload(160))}),
       "shows the first 65440 bytes (409 rows)",
       {"1:warning"},
       2},
  };
  for (const Case& c : cases) {
    const DatScan scan = ScanDat(c.file.data(), c.file.size());
    EXPECT_EQ(Find(scan, c.needle), c.expected) << c.name;
    // A record with a bad length or title still counts: the one running past the end is number 2
    // of 2, and the one after the 64 KB payload is found at its full offset.
    EXPECT_EQ(scan.records.size(), c.records) << c.name;
  }
}

TEST(DatScan, TitleLengthAboveNineteenKeepsNineteenCharacters) {
  // The title field has room for 19 characters between the length byte and offset 20. The title is
  // cut to that, while title_length keeps the raw 200 so that the fault can still be reported.
  const Bytes file = Join({RawHeader(200, 0)});
  const DatScan scan = ScanDat(file.data(), file.size());
  ASSERT_EQ(scan.records.size(), 1u);
  EXPECT_EQ(scan.records[0].title, std::string(19, 'T'));
  EXPECT_EQ(scan.records[0].title_length, 200);
}

TEST(DatCheck, RoleComesFromTheFileName) {
  // Directory and letter case do not matter, but the whole file name does: misc.dat.bak below is
  // not a misc file.
  EXPECT_EQ(RoleOf("issue/MISC.DAT"), DatRole::kMisc);
  EXPECT_EQ(RoleOf("intrface.dat"), DatRole::kInterface);
  for (const char* menu : {"int-art.dat", "bbs-pack.dat", "x/top20.dat", "About.dat"}) {
    EXPECT_EQ(RoleOf(menu), DatRole::kMenu) << menu;
  }
  EXPECT_EQ(RoleOf("misc.dat.bak"), DatRole::kOther);
}

TEST(DatCheck, MenuFiles) {
  Bytes twenty_one;
  for (int i = 0; i < 21; ++i) twenty_one = Join({twenty_one, Record("item", Payload(160))});
  struct Case {
    const char* name;
    Bytes file;
    const char* needle;
    Notes expected;
  };
  // The needle keeps each case to one rule, since a file may draw other notes too. Attribute 0x9F
  // has bit 7 set and blinks, 0x1F does not; two rows of blinking cells still give a single note.
  // The notes on record 21 and on the empty menu differ in number: the first belongs to a record,
  // the second to the file.
  const Case cases[] = {
      {"record 21 is not shown", twenty_one, "this record is not shown", {"21:warning"}},
      {"title past 16 characters",
       Record("seventeen chars!!", Payload(160)),
       "first 16",
       {"1:warning"}},
      {"title of 16 is whole", Record("sixteen chars!!!", Payload(160)), "first 16", {}},
      {"a | in a title", Record("a|0Fb", Payload(160)), "colour code", {"1:warning"}},
      {"bright backgrounds blink", Record("a", Payload(320, 0x9F)), "blinking", {"1:warning"}},
      {"dark backgrounds are fine", Record("a", Payload(320, 0x1F)), "blinking", {}},
      {"an empty menu", Bytes{}, "menu is empty", {"0:warning"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(Check(c.file, DatRole::kMenu), c.needle), c.expected) << c.name;
  }
}

Bytes Misc(const Bytes& intro, const Bytes& exit_screen) {
  return Join({Record("intro", intro), Record("exit", exit_screen)});
}

TEST(DatCheck, IntroAndExitScreen) {
  Bytes exit_with_bottom = Payload(25 * kRowBytes);
  Bytes exit_blank_bottom = exit_with_bottom;
  // Rows 22 and 23 are indexes 21 and 22, bytes 3360 to 3679. Rows 24 and 25 keep their 'x' cells,
  // so the blank version also shows that the check looks at no row below 23.
  for (size_t i = 21 * kRowBytes; i < 23 * kRowBytes; i += 2) {
    exit_blank_bottom[i] = ' ';
    exit_blank_bottom[i + 1] = 0x07;
  }
  struct Case {
    const char* name;
    Bytes file;
    const char* needle;
    Notes expected;
  };
  // 32000 bytes (200 rows) is where the second stage begins; 31840 is one row less. At 330 rows
  // the scroll ends on row 326, so 327 to 330 are named. The 100-row intro is short and ends on
  // row 88. 440 rows are 70400 bytes, of which 409 rows are loaded, and that is still above the
  // limit of 379.
  const Case cases[] = {
      {"a long intro plays in two stages",
       Misc(Payload(32000), exit_blank_bottom),
       "two stages",
       {"1:note"}},
      {"a short intro plays in one", Misc(Payload(31840), exit_blank_bottom), "two stages", {}},
      {"an intro of 321 rows shows its end",
       Misc(Payload(321 * 160), exit_blank_bottom),
       "never show",
       {}},
      {"an intro of 330 rows does not",
       Misc(Payload(330 * 160), exit_blank_bottom),
       "rows 327 to 330 never show",
       {"1:warning"}},
      {"an intro of 380 rows does not fit",
       Misc(Payload(380 * 160), exit_blank_bottom),
       "above 379 rows",
       {"1:warning"}},
      {"an intro of 64 KB or more plays the 409 rows the reader loads",
       Misc(Payload(440 * 160), exit_blank_bottom),
       "the intro has 409 rows",
       {"1:warning"}},
      {"a 100-row short intro stops early",
       Misc(Payload(100 * 160), exit_blank_bottom),
       "never show",
       {"1:warning"}},
      {"blinking intro", Misc(Payload(160, 0xF0), exit_blank_bottom), "blinking", {"1:warning"}},
      {"rows 22 and 23 of the exit screen",
       Misc(Payload(160), exit_with_bottom),
       "closing lines",
       {"2:warning"}},
      {"blank rows 22 and 23", Misc(Payload(160), exit_blank_bottom), "closing lines", {}},
      {"a tall exit screen",
       Misc(Payload(160), Payload(30 * 160)),
       "only rows 1 to 25",
       {"2:warning"}},
      {"a third record",
       Join({Misc(Payload(160), Payload(160)), Record("x", Payload(160))}),
       "only records 1 and 2",
       {"3:warning"}},
      {"one record only", Record("intro", Payload(160)), "needs two records", {"0:warning"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(Check(c.file, DatRole::kMisc), c.needle), c.expected) << c.name;
  }
}

TEST(DatCheck, InterfaceScreens) {
  // An interface record is 24 rows, 3840 bytes. The first one uses 0xF0, which would draw a
  // blinking note in a menu or an intro.
  const Bytes good = Join({Record("one", Payload(3840, 0xF0)), Record("two", Payload(3840))});
  const DatScan scan = Check(good, DatRole::kInterface);
  EXPECT_TRUE(scan.notes.empty()) << "bright backgrounds are meant on the menu screen: "
                                  << (scan.notes.empty() ? "" : scan.notes[0].text);
  // One row too few and one too many: 23 rows and 25 rows.
  const Bytes short_one = Join({Record("one", Payload(3680)), Record("two", Payload(4000))});
  EXPECT_EQ(Find(Check(short_one, DatRole::kInterface), "3840"), (Notes{"1:warning", "2:warning"}));

  // Colours 10 and 11 pulse with the menu title: in a character's colour, or in a background
  // (which the menu screen shows bright); a blank cell's foreground shows nothing.
  const auto with_cell = [](uint8_t ch, uint8_t attr) {
    // The other cells are 'x' in 0x07, so only the cell placed here can raise a pulse note.
    Bytes screen = Payload(3840);
    screen[2 * (80 + 4)] = ch;  // row 2 of the record, row 3 of the screen, column 5
    screen[2 * (80 + 4) + 1] = attr;
    return Join({Record("one", screen), Record("two", Payload(3840))});
  };
  // The high four bits of an attribute are the background, the low four the character's colour.
  // 0xA0 and 0xB7 have backgrounds 10 and 11; 0x37 has background 3, which is plain cyan and does
  // not pulse.
  const struct {
    const char* name;
    uint8_t ch, attr;
    Notes expected;
  } kPulsing[] = {
      {"light green letters", 'A', 0x0A, {"1:warning"}},
      {"light cyan letters", 'A', 0x0B, {"1:warning"}},
      {"a light green background", ' ', 0xA0, {"1:warning"}},
      {"a light cyan background", ' ', 0xB7, {"1:warning"}},
      {"a space in light cyan", ' ', 0x0B, {}},
      {"yellow letters", 'A', 0x0E, {}},
      {"light grey on cyan", 'A', 0x37, {}},
  };
  for (const auto& c : kPulsing) {
    const DatScan pulsing = Check(with_cell(c.ch, c.attr), DatRole::kInterface);
    EXPECT_EQ(Find(pulsing, "pulse"), c.expected) << c.name;
    if (!c.expected.empty()) {
      // The place is given in screen rows, one more than the row within the record.
      EXPECT_EQ(Find(pulsing, "screen row 3, column 5"), c.expected) << c.name;
    }
  }
}

TEST(DatCheck, LastIntroRowShown) {
  // The reader's step counts: a short intro scrolls L div 64 steps of 4 scan lines; a long
  // one 700 steps, then (L - 20000) div 64 - 8 more over the rows from 176 on.
  struct Case {
    int32_t length;
    int last_row;
  };
  // The figures fit 16 scan lines a row and a 25-row screen. For 16000 bytes, 250 steps are 1000
  // lines or 62.5 rows, and with the 25 on screen row 88 shows in part. For 51520, 492 - 8 = 484
  // steps are 121 rows, and 175 + 121 + 25 = 321, so its row 322 stays hidden. The result never
  // passes the rows present: 4000 bytes give 25.
  const Case cases[] = {
      {0, 0},       {4000, 25},   {16000, 88},  {31999, 150}, {32000, 200},
      {40000, 250}, {51200, 320}, {51360, 321}, {51520, 321}, {60640, 357},
  };
  for (const Case& c : cases) EXPECT_EQ(LastIntroRowShown(c.length), c.last_row) << c.length;
}

}  // namespace
}  // namespace emag::dat
