#include "src/issue/frame_file.h"

#include <algorithm>

#include "src/art/ansi.h"
#include "src/art/bin.h"
#include "src/art/text.h"
#include "src/art/xbin.h"
#include "src/common/ascii.h"
#include "src/common/visible_text.h"
#include "src/screen/crunch.h"

namespace emag::issue {

namespace {

constexpr size_t kMenuNameCells = 14;  // the cells between two names on the menu bar
constexpr size_t kHintCells = 51;      // from column 30 to the end of row 25
constexpr size_t kLegendCells = 24;
constexpr size_t kClosingCells = 79;  // so that the line break keeps the cursor's row
constexpr int kHeaderRows = 5;

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// What a pipe-coded string shows, as the screen writer reads it: a "|" and the characters
// after it up to two pipe digits are a code; a code cut short by a character that is no pipe
// digit (or by the end) takes that character with it and shows nothing.
std::string WithoutPipeCodes(std::string_view text) {
  std::string shown;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i++];
    if (c != '|') {
      shown += c;
      continue;
    }
    if (i < text.size() && IsHex(text[i++]) && i < text.size()) ++i;
  }
  return shown;
}

class Parser {
 public:
  Parser(const ReadBeside& read_beside, const std::string& shown_name)
      : read_beside_(read_beside), shown_name_(shown_name) {
    result_.frame = driver::DesignFrame();
  }

  void Line(const FrameLine& line) {
    line_ = line.number;
    if (!line.has_equals) {
      Problem("not a key = value line", "ignored");
      return;
    }
    const std::string key = common::AsciiLower(line.key);
    const std::string value = Value(key, line.value);
    driver::Frame& frame = result_.frame;
    if (key.size() == 5 && key.rfind("menu", 0) == 0 && key[4] >= '1' && key[4] <= '4') {
      Menu(static_cast<size_t>(key[4] - '1'), value);
    } else if (key == "hint") {
      if (WithoutPipeCodes(value).size() > kHintCells) {
        Problem("the hint shows more than " + std::to_string(kHintCells) + " characters");
      } else {
        frame.HintLine = value;
      }
    } else if (key == "header") {
      Header(value);
    } else if (key == "title") {
      const std::string word = common::AsciiLower(value);
      if (word == "article" || word == "fixed") {
        frame.Viewer.ArticleTitle = word == "article";
      } else {
        Problem("title is article or fixed, not \"" + value + "\"");
      }
    } else if (key == "legend") {
      if (value.size() != kLegendCells) {
        Problem("the legend must be " + std::to_string(kLegendCells) + " characters; this one is " +
                std::to_string(value.size()));
      } else {
        frame.Viewer.ProgressLegend = value;
      }
    } else if (key == "name") {
      Name(value);
    } else if (key == "closing1" || key == "closing2") {
      if (value.size() > kClosingCells) {
        Problem(key + " is longer than " + std::to_string(kClosingCells) + " characters");
      } else {
        (key == "closing1" ? frame.CreditsLine : frame.LastLine) = value;
      }
    } else {
      Problem("unknown key \"" + key + "\"", "ignored");
    }
  }

  FrameFile Take() { return std::move(result_); }

 private:
  // The value in code page 437, as the reader shows it. What the reader cannot show as it is
  // written is said once each: a character with no code page 437 form, and a control
  // character, which the console would act on (a CR moves the cursor), both become "?"; a
  // note after the value ("# ...") stays part of it, since a comment takes a line of its own.
  std::string Value(const std::string& key, std::string_view written) {
    std::string cleaned(written);
    bool control = false;
    for (char& c : cleaned) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7F) {
        c = '?';
        control = true;
      }
    }
    if (control) Problem(key + " holds a control character", "it shows as \"?\"");
    std::string value = dat::ToCp437(cleaned);
    const auto count = [](std::string_view text) {
      return std::count(text.begin(), text.end(), '?');
    };
    if (count(value) > count(cleaned)) {
      Problem(key + " holds a character with no code page 437 form", "it shows as \"?\"");
    }
    // "# note" after the value: a "#" between blanks, or at the end after one ("issue #2" is
    // text).
    bool note = false;
    for (size_t i = 1; i < written.size() && !note; ++i) {
      const auto blank = [&](size_t at) { return written[at] == ' ' || written[at] == '\t'; };
      note = written[i] == '#' && blank(i - 1) && (i + 1 == written.size() || blank(i + 1));
    }
    if (note) {
      Problem(key + "'s value goes on past \"#\"",
              "the rest of the line is part of it (a comment takes a line of its own)");
    }
    return value;
  }

  void Problem(const std::string& message,
               const std::string& outcome = "the reader's own is used") {
    result_.problems.push_back(
        {shown_name_ + ":" + std::to_string(line_), message + "; " + outcome});
  }

  void Menu(size_t index, const std::string& name) {
    if (name.empty()) return Problem("menu" + std::to_string(index + 1) + " is empty");
    if (name.size() > kMenuNameCells) {
      return Problem("menu" + std::to_string(index + 1) + " is longer than " +
                     std::to_string(kMenuNameCells) + " characters");
    }
    if (name.find('|') != std::string::npos) {
      return Problem("menu" + std::to_string(index + 1) + " is plain text, without pipe codes");
    }
    std::string& normal = result_.frame.MenuTitles[index * 2];
    std::string& highlighted = result_.frame.MenuTitles[index * 2 + 1];
    // The reader's own name keeps the reader's own strings, codes and all, so that a frame file
    // that repeats it shows exactly the frames of an issue without one.
    if (name == WithoutPipeCodes(data::MenuTitles[index * 2])) {
      normal = std::string(data::MenuTitles[index * 2]);
      highlighted = std::string(data::MenuTitles[index * 2 + 1]);
      return;
    }
    // The initial in white, the rest light grey; highlighted, the initial in colour 10 and
    // the rest in colour 11, the two entries that pulse.
    normal = "|0F" + name.substr(0, 1) + "|07" + name.substr(1);
    highlighted = "|0A" + name.substr(0, 1) + "|0B" + name.substr(1);
    // The menu bar pads each name to the same number of characters, codes included; the last
    // name carries one code more, as the reader's own does, so that the bar ends at column
    // 77 and leaves the row's last three cells as they are.
    if (index + 1 == data::kMenuCount) {
      normal += "|07";
      highlighted += "|07";
    }
  }

  // `value` is in code page 437, as every value is read; the name goes to the hosts in UTF-8.
  void Name(const std::string& value) {
    const size_t first = value.find_first_not_of(' ');
    if (first == std::string::npos) return Problem("the name is empty", "the folder's is used");
    const std::string trimmed = value.substr(first, value.find_last_not_of(' ') + 1 - first);
    if (trimmed.size() > kMaxIssueNameCharacters) {
      return Problem(
          "the name is longer than " + std::to_string(kMaxIssueNameCharacters) + " characters",
          "the folder's is used");
    }
    result_.name = dat::Cp437ToUtf8(trimmed);
  }

  void Header(const std::string& name) {
    if (name.empty() || name.find_first_of("/\\") != std::string::npos) {
      return Problem("the header is a file beside " + std::string(kFrameFileName) + ", not \"" +
                     name + "\"");
    }
    const std::string extension =
        common::AsciiLower(name.substr(std::min(name.size(), name.rfind('.'))));
    if (extension != ".ans" && extension != ".xb" && extension != ".bin") {
      return Problem("the header " + name + " is not .ans, .xb or .bin");
    }
    std::string error;
    const auto bytes = read_beside_(name, error);
    if (!bytes) {
      return Problem("the header " + name + (error.empty() ? " is missing" : ": " + error));
    }
    dat::Art art;
    dat::ArtError art_error;
    const dat::ImportOptions options;
    const bool parsed =
        extension == ".ans"  ? dat::ParseAnsi(bytes->data(), bytes->size(), options, art, art_error)
        : extension == ".xb" ? dat::ParseXBin(bytes->data(), bytes->size(), options, art, art_error)
                             : dat::ParseBin(bytes->data(), bytes->size(), options, art, art_error);
    if (!parsed) return Problem("the header " + name + ": " + art_error.message);
    if (art.rows() > kHeaderRows) {
      return Problem("the header " + name + " is " + std::to_string(art.rows()) +
                     " rows; the viewer's header holds " + std::to_string(kHeaderRows));
    }
    dat::GrowRows(art, kHeaderRows);
    result_.frame.Viewer.HeaderImage = screen::EncodeCrunched(art.cells.data(), kHeaderRows);
  }

  const ReadBeside& read_beside_;
  std::string shown_name_;
  FrameFile result_;
  int line_ = 0;
};

}  // namespace

FrameFile ParseFrameFile(std::string_view text, const ReadBeside& read_beside,
                         const std::string& shown_name) {
  Parser parser(read_beside, shown_name);
  ForEachFrameLine(text, [&parser](const FrameLine& line) { parser.Line(line); });
  return parser.Take();
}

std::string IssueName(const std::string& frame_name, const std::filesystem::path& where,
                      bool archive, std::string_view folder) {
  if (!frame_name.empty()) return frame_name;
  std::string name;
  if (!folder.empty()) {
    // The last part of a folder given as a path inside the archive.
    const std::string_view trimmed = folder.substr(0, folder.find_last_not_of('/') + 1);
    name = std::string(trimmed.substr(trimmed.find_last_of('/') + 1));
  } else {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(where, error).lexically_normal();
    if (error) path = where.lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    name = (archive ? path.stem() : path.filename()).string();
    // x.tar.gz: the archive's name is x.
    if (archive && common::AsciiLower(std::filesystem::path(name).extension().string()) == ".tar") {
      name = std::filesystem::path(name).stem().string();
    }
  }
  return common::VisibleText(name);
}

std::string DefaultFrameFile() {
  const driver::Frame design = driver::DesignFrame();
  std::string out =
      "# frame.ini: the frame the reader shows around this issue's screens. Every key is\n"
      "# optional; a key left out keeps the value shown here, which is the reader's own.\n"
      "# Text is UTF-8 or code page 437.\n"
      "\n"
      "# What the reader calls the issue (the window's title), at most 60 characters; left\n"
      "# out, the issue is named by its archive or folder.\n"
      "# name = My magazine, issue 1\n"
      "\n"
      "# The menu bar's four names, plain text of at most 14 characters each.\n";
  for (size_t i = 0; i < 4; ++i) {
    out +=
        "menu" + std::to_string(i + 1) + " = " + WithoutPipeCodes(design.MenuTitles[i * 2]) + "\n";
  }
  out +=
      "\n# The hint line on row 25 from column 30, with pipe codes (|BF, background and\n"
      "# foreground in hexadecimal) for its colours.\n"
      "hint = " +
      design.HintLine +
      "\n\n# The viewer's header: a file beside this one (.ans, .xb or .bin, 80 columns, at\n"
      "# most 5 rows). The viewer writes the percentage into row 3, columns 36-39, and the\n"
      "# legend into row 4, columns 17-40; row 3, columns 22-33, is the title slot.\n"
      "# header = header.ans\n"
      "\n# The title slot: fixed (the header's own text) or article (the open article's title).\n"
      "title = fixed\n"
      "\n# The progress legend, exactly 24 characters.\n"
      "legend = " +
      design.Viewer.ProgressLegend +
      "\n\n# The two closing lines under the exit screen, at most 79 characters each.\n"
      "closing1 = " +
      design.CreditsLine + "\nclosing2 = " + design.LastLine + "\n";
  return out;
}

}  // namespace emag::issue
