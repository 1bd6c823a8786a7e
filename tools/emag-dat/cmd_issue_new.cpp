// The starter issue of `emag-dat issue new`: every file made here, so that it builds, checks
// clean and reads at once, and says in its comments what each screen must fit.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "src/art/ansi_writer.h"
#include "src/art/art.h"
#include "src/art/sauce.h"
#include "src/issue/build/manifest.h"
#include "src/issue/frame_file.h"
#include "tools/emag-dat/cli.h"
#include "tools/emag-dat/cmd_issue.h"

namespace emag::dat {

namespace fs = std::filesystem;

namespace {

// Under 200 rows, the intro's scroll ends five eighths of its height down: at 67 rows the view
// stops on its last 25, its title screen.
constexpr int kIntroRows = 67;
constexpr int kExitRows = 21;
constexpr int kMenuScreenRows = 24;
constexpr int kPictureRows = 25;

const char kManifest[] =
    "# This issue's manifest: the records of each of its six DAT files, in order, as\n"
    "# TITLE = SOURCE under [name.dat]. A SOURCE is an art file, relative to this folder:\n"
    "# .ans, .xb, .bin, or .txt: UTF-8 text in which a pipe code, a bar and two hexadecimal\n"
    "# digits (background, then foreground), colours what follows it on its line; each\n"
    "# line starts light grey on black. Rebuild the issue here with 'emag-dat issue build'\n"
    "# and read it with 'emag .'.\n"
    "#\n"
    "# A title holds at most 19 characters; a drop-down shows the first 16. Menu items'\n"
    "# titles carry no colour codes.\n"
    "\n"
    "# misc.dat: record 1 is the intro, record 2 the exit screen, 80 columns wide.\n"
    "# - The intro scrolls up from its top and stops until a key is pressed. One of fewer\n"
    "#   than 200 rows scrolls up by five eighths of its height: this one has 67 rows, and\n"
    "#   the view stops on its last 25. One of 200 to 321 rows plays in two stages and\n"
    "#   stops on its last 24. 'emag-dat check' says which rows of any other never show.\n"
    "# - The exit screen has 21 rows: the reader writes its two closing lines (frame.ini)\n"
    "#   on rows 22 and 23.\n"
    "# - Both are shown with blinking on: backgrounds stay within the dark colours 0 to 7.\n"
    "[misc.dat]\n"
    "intro = screens/intro.txt\n"
    "exit = screens/exit.txt\n"
    "\n"
    "# intrface.dat: the two menu screens, which F2 changes between, 24 rows of 80 columns\n"
    "# each: screen rows 2 to 25, under the menu bar on row 1.\n"
    "# - They may use bright backgrounds (8 to F).\n"
    "# - The drop-downs cover columns 1 to 79 of screen rows 2 to 23 at most: keep the art\n"
    "#   dark there.\n"
    "# - Columns 30 to 51 of screen row 25, the file's last row, stay black for the F2 hint.\n"
    "# - Colours 10 and 11 (A and B) pulse grey with the open menu's title: leave them out,\n"
    "#   or use them for what should pulse too.\n"
    "[intrface.dat]\n"
    "night = screens/menu-night.txt\n"
    "ember = screens/menu-ember.txt\n"
    "\n"
    "# The four menus, at most 20 items each: articles and pictures of any length up to 409\n"
    "# rows (the viewer scrolls them), 80 columns wide, shown with blinking on (backgrounds\n"
    "# 0 to 7). The menu bar's names are in frame.ini.\n"
    "[int-art.dat]\n"
    "welcome = articles/welcome.txt\n"
    "\n"
    "[bbs-pack.dat]\n"
    "making screens = articles/screens.txt\n"
    "\n"
    "[top20.dat]\n"
    "sunrise = art/sunrise.ans\n"
    "\n"
    "[about.dat]\n"
    "about = articles/about.txt\n";

const char kWelcome[] =
    "\n"
    "  |0FWelcome to your new issue\n"
    "  |08\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80"
    "\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94"
    "\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2"
    "\x94\x80\xE2\x94\x80\xE2\x94\x80\n"
    "\n"
    "  Every screen of this issue is a file in its folder, and |0Fissue.txt|07 names\n"
    "  them all, the records of each DAT file in order. Change a file, then build\n"
    "  the issue again:\n"
    "\n"
    "      |0Eemag-dat issue build\n"
    "\n"
    "  and read it with |0Eemag .|07 in its folder.\n"
    "\n"
    "  |0FWhat is where\n"
    "\n"
    "  |0Escreens/intro.txt|07       the intro, shown when the reader starts\n"
    "  |0Escreens/menu-*.txt|07      the two menu screens (F2 changes them)\n"
    "  |0Escreens/exit.txt|07        the exit screen, above the two closing lines\n"
    "  |0Earticles/|07, |0Eart/|07         the items of the four menus\n"
    "  |0Eframe.ini|07               the menu bar's names, the hint, the closing lines\n"
    "\n"
    "  |0FColours\n"
    "\n"
    "  Text files such as this one take pipe codes: a bar and two hexadecimal\n"
    "  digits, the background and then the foreground, colour what follows on\n"
    "  the line. Foregrounds run from |010 |022 |033 |044 |055 |066 |077|07 to |088 |099 |0CC |0DD "
    "|0EE |0FF|07;\n"
    "  articles are shown with blinking on, so their backgrounds stay dark:\n"
    "  |17 on blue |07 |27 on green |07 |47 on red |07 |67 on brown |07\n"
    "\n"
    "  The comments in |0Fissue.txt|07 say what each screen must fit.\n";

const char kScreensArticle[] =
    "\n"
    "  |0FMaking screens\n"
    "\n"
    "  Any art editor that saves ANSI (.ans) or XBin (.xb) draws the pictures of\n"
    "  this issue: 80 columns, any number of rows up to 409. Save ANSI art in code\n"
    "  page 437 with its SAUCE record; the title of a record is the one in\n"
    "  |0Fissue.txt|07.\n"
    "\n"
    "  Text is plain UTF-8 in any editor. A line holds 80 columns; the pipe codes\n"
    "  take none of them. Lines that are longer are refused, unless the issue is\n"
    "  built with |0E--wrap|07 (broken at spaces) or |0E--crop|07 (cut).\n"
    "\n"
    "  Before an issue goes out, |0Eemag-dat check .|07 tells what the reader would\n"
    "  trip on, and |0Eemag-dat sheet|07 draws the whole issue on one picture.\n";

const char kAbout[] =
    "\n"
    "  |0FAbout this issue\n"
    "\n"
    "  Written by: |0Eyour name here\n"
    "  Art by:     |0Eyour name here\n"
    "\n"
    "  Made with emag-dat and read with emag.\n";

// The columns `text` takes: its characters in UTF-8, pipe codes left out.
int Shown(std::string_view text) {
  int shown = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '|' && i + 2 < text.size()) {
      i += 2;
    } else if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) {
      ++shown;
    }
  }
  return shown;
}

// `text` with spaces before it that centre it on `width` columns, and after it up to them.
std::string Centred(std::string_view text, int width = kColumns) {
  const int left = std::max(0, (width - Shown(text)) / 2);
  const int right = std::max(0, width - Shown(text) - left);
  std::string out(static_cast<size_t>(left), ' ');
  out.append(text).append("|07");
  return width == kColumns ? out : out.append(static_cast<size_t>(right), ' ');
}

std::string Repeat(std::string_view piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out.append(piece);
  return out;
}

// A box of double lines, `inner` columns wide, with `lines` centred in it.
std::vector<std::string> Box(const std::string& colour, int inner,
                             const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  out.push_back(Centred(colour + "\xE2\x95\x94" + Repeat("\xE2\x95\x90", inner) + "\xE2\x95\x97"));
  for (const std::string& line : lines) {
    out.push_back(
        Centred(colour + "\xE2\x95\x91" + Centred(line, inner) + colour + "\xE2\x95\x91"));
  }
  out.push_back(Centred(colour + "\xE2\x95\x9A" + Repeat("\xE2\x95\x90", inner) + "\xE2\x95\x9D"));
  return out;
}

std::string Lines(std::vector<std::string> lines, int rows) {
  lines.resize(static_cast<size_t>(rows));
  std::string out;
  for (const std::string& line : lines) out.append(line).append("\n");
  return out;
}

// A sky of dim stars over `rows` more rows of `lines`, the same every time.
void AddStars(std::vector<std::string>& lines, int rows) {
  for (int y = static_cast<int>(lines.size()), end = y + rows; y < end; ++y) {
    std::string line = "|08";
    for (int x = 0; x < kColumns - 1; ++x) line += (x * 7 + y * 13) % 31 == 0 ? '.' : ' ';
    lines.push_back(line);
  }
}

void AddLines(std::vector<std::string>& lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

// What the reader shows first, then stars scrolling by, then the title screen the scroll
// stops on: its last 25 rows.
std::string Intro() {
  std::vector<std::string> lines;
  AddStars(lines, 11);
  lines.push_back(Centred("|07your group |08presents"));
  AddStars(lines, kIntroRows - 25 - static_cast<int>(lines.size()) + 6);
  AddLines(lines,
           Box("|09", 50, {"", "|0FYOUR MAGAZINE", "", "|07the first issue, in text mode", ""}));
  AddStars(lines, 5);
  lines.push_back(Centred("|08press a key for the menus"));
  AddStars(lines, kIntroRows - 1 - static_cast<int>(lines.size()));
  return Lines(lines, kIntroRows);
}

std::string ExitScreen() {
  std::vector<std::string> lines;
  AddStars(lines, 5);
  AddLines(lines,
           Box("|09", 50, {"", "|0Fthanks for reading", "", "|07see you in the next issue", ""}));
  // Rows 22 and 23 are the reader's: the file ends on row 21.
  return Lines(lines, kExitRows);
}

// A menu screen: dark where the drop-downs open, the magazine's name at the foot, and columns
// 30 to 51 of the last row left black for the F2 hint.
std::string MenuScreen(const std::string& dim, const std::string& bright, const std::string& name) {
  std::vector<std::string> lines;
  AddStars(lines, 21);
  lines.push_back("");
  lines.push_back(dim + Repeat("\xE2\x96\x84", kColumns - 1));  // a band of lower halves
  std::string last = bright + " YOUR MAGAZINE" + std::string(38, ' ') + dim + name;
  lines.push_back(last);
  return Lines(lines, kMenuScreenRows);
}

// The sun rising over the sea, in half blocks: bright colours in the foreground only, so that
// it shows the same with blinking on.
std::vector<uint8_t> SunriseCells() {
  std::vector<uint8_t> cells(static_cast<size_t>(kPictureRows * kRowBytes));
  const int horizon = 14;
  for (int y = 0; y < kPictureRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      uint8_t ch = ' ', attr = 0x07;
      const double dx = (x - 40) / 2.0, dy = y - horizon + 1;
      const double r = std::sqrt(dx * dx + dy * dy);
      if (y < horizon && r < 5) {
        ch = 0xDB, attr = 0x0E;  // full block, yellow
      } else if (y < horizon && r < 7) {
        ch = 0xB2, attr = 0x4C;  // dark shade, light red on red
      } else if (y < 4) {
        ch = (x * 7 + y * 13) % 29 == 0 ? '.' : ' ', attr = 0x0F;
      } else if (y < 9) {
        ch = 0xB0, attr = 0x15;  // light shade, magenta on blue
      } else if (y < horizon) {
        ch = 0xB1, attr = 0x4D;  // medium shade, light magenta on red
      } else if (y == horizon) {
        ch = 0xDF, attr = 0x14;  // upper half, red over blue
      } else if (std::abs(x - 40) < 10 - (y - horizon) / 2 && (x + y) % 3 != 0) {
        ch = 0xC4, attr = 0x1E;  // the sun on the water
      } else {
        ch = (x + 2 * y) % 5 == 0 ? 0xF7 : ' ', attr = 0x19;
      }
      const size_t at = static_cast<size_t>(y * kRowBytes + x * 2);
      cells[at] = ch;
      cells[at + 1] = attr;
    }
  }
  return cells;
}

std::string Sunrise() {
  const std::vector<uint8_t> cells = SunriseCells();
  AnsiText ansi = WriteAnsi(cells.data(), kPictureRows);
  const std::vector<uint8_t> sauce = EncodeSauce(
      AnsiSauce("sunrise", kPictureRows, false, static_cast<uint32_t>(ansi.bytes.size())));
  ansi.bytes.insert(ansi.bytes.end(), sauce.begin(), sauce.end());
  return std::string(ansi.bytes.begin(), ansi.bytes.end());
}

// The reader's own frame, every key commented out: an editor takes out the "# " of a key to
// change it.
std::string Frame() {
  const std::string design = issue::DefaultFrameFile();
  std::string out =
      "# Every key below is commented out, so the issue has the reader's own frame; take out\n"
      "# the \"# \" before a key to give it a value of this issue's own.\n"
      "#\n";
  size_t start = 0;
  while (start < design.size()) {
    size_t end = design.find('\n', start);
    if (end == std::string::npos) end = design.size();
    const std::string line = design.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line[0] != '#') out += "# ";
    out.append(line).append("\n");
  }
  return out;
}

}  // namespace

void WriteStarterIssue(const fs::path& dir) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(dir, ec))) {
    if (!fs::is_directory(fs::symlink_status(dir, ec))) {
      throw InputError(Where(dir) +
                       "exists and is not a folder; a new issue goes into a new or "
                       "empty folder");
    }
    if (!fs::is_empty(dir, ec) || ec) {
      throw InputError(Where(dir) + "is not empty; a new issue goes into a new or empty folder");
    }
  }
  const std::vector<std::pair<std::string, std::string>> files = {
      {issue::build::kManifestName, kManifest},
      {"frame.ini", Frame()},
      {"screens/intro.txt", Intro()},
      {"screens/exit.txt", ExitScreen()},
      {"screens/menu-night.txt", MenuScreen("|01", "|09", "night ")},
      {"screens/menu-ember.txt", MenuScreen("|04", "|0C", "ember ")},
      {"articles/welcome.txt", kWelcome},
      {"articles/screens.txt", kScreensArticle},
      {"articles/about.txt", kAbout},
      {"art/sunrise.ans", Sunrise()},
  };
  for (const auto& [name, text] : files) {
    const fs::path path = dir / name;
    fs::create_directories(path.parent_path(), ec);
    if (ec) throw InputError(Where(path.parent_path()) + "cannot be made: " + ec.message());
    WriteOutputFile(path, std::vector<uint8_t>(text.begin(), text.end()), false, {},
                    StandardStream::kRefused);
  }
}

}  // namespace emag::dat
