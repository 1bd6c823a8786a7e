#include "src/app/options.h"

#include "src/common/ascii.h"
#include "src/common/bounded_file.h"
#include "src/host/common/exit_status.h"
#include "src/host/common/recording.h"
#include "src/host/common/text.h"

namespace emag::app {

namespace {

using Result = std::optional<std::string>;

constexpr size_t kScreenBytes = 4000;
constexpr size_t kMaxScriptBytes = size_t{4} << 20;
const Result kFine = std::nullopt;
const Result kBadValue = std::string();

std::optional<uint64_t> ParseCount(const std::string& text, uint64_t max) {
  const auto value = host::ParseDecimal(text);
  if (!value || *value > max) return std::nullopt;
  return value;
}

// "A,B" or "AxB" into two counts of at least 1 and at most the maxima.
bool ParsePair(const std::string& text, char separator, uint64_t max_first, uint64_t max_second,
               int& first, int& second) {
  const size_t at = common::AsciiLower(text).find(separator);
  if (at == std::string::npos) return false;
  const auto a = ParseCount(text.substr(0, at), max_first);
  const auto b = ParseCount(text.substr(at + 1), max_second);
  if (!a || !b || *a == 0 || *b == 0) return false;
  first = static_cast<int>(*a);
  second = static_cast<int>(*b);
  return true;
}

// The value of a word from a fixed list, compared as written.
template <typename T, size_t N>
Result Choose(const std::string& word, const std::pair<std::string_view, T> (&choices)[N], T& out) {
  for (const auto& [name, value] : choices) {
    if (name == word) {
      out = value;
      return kFine;
    }
  }
  return kBadValue;
}

Result SetScript(const std::string& text, ParseState& state) {
  if (state.script_given) return "--keys and --script cannot be used together";
  state.script_given = true;
  auto parsed = host::ParseScript(text);
  if (parsed.error) return *parsed.error;
  state.command_line.headless_options.script = std::move(parsed.words);
  return kFine;
}

using S = ParseState;
using host::sdl::Aspect;
using host::sdl::Pace;
using host::sdl::Scale;
constexpr HelpSection kGeneral = HelpSection::kGeneral;
constexpr HelpSection kHeadless = HelpSection::kHeadless;
constexpr HelpSection kWindow = HelpSection::kWindow;
constexpr HelpSection kMachine = HelpSection::kMachine;
constexpr HelpSection kTerminal = HelpSection::kTerminal;

// The issue, a directory or an archive, by --data-dir or as the first bare argument; the last
// one named counts. A second bare argument names the issue's folder in a pack.
Result SetIssuePath(const std::string& how, const std::string& value, ParseState& state) {
  if (how.empty() && ++state.bare_arguments > 1) {
    if (state.bare_arguments > 2 || value.empty()) return "unexpected argument " + value;
    state.command_line.issue_folder = value;
    return kFine;
  }
  std::error_code error;
  if (value.empty() || !std::filesystem::exists(value, error)) {
    return (how.empty() ? "" : how + " ") + value + ": no such file or directory";
  }
  state.command_line.machine.data_dir = value;
  state.command_line.data_dir_given = true;
  return kFine;
}

const std::vector<Option> kOptions = {
    {"", "PATH [ISSUE]", "the issue's directory or archive (default: .); ISSUE: one of a pack",
     kGeneral, [](const std::string& v, S& s) { return SetIssuePath("", v, s); }},
    {"--data-dir", "PATH", "the same as PATH", kGeneral,
     [](const std::string& v, S& s) { return SetIssuePath("--data-dir", v, s); }},
    {"--watch", "", "for editors: PATH is an issue.txt or its folder, built anew at each change",
     kGeneral,
     [](const std::string&, S& s) {
       s.command_line.watch = true;
       return kFine;
     }},
    {"--cpu", "CPU", "8086, 80186, 80286, 80386 or 80486 (default)", kMachine,
     [](const std::string& v, S& s) {
       constexpr std::pair<std::string_view, pc::Cpu> kCpus[] = {{"8086", pc::Cpu::k8086},
                                                                 {"80186", pc::Cpu::k80186},
                                                                 {"80286", pc::Cpu::k80286},
                                                                 {"80386", pc::Cpu::k80386},
                                                                 {"80486", pc::Cpu::k80486}};
       return Choose(v, kCpus, s.command_line.machine.cpu);
     }},
    {"--video-mode", "MODE", "the mode the machine is in at start: 3 (default), 12h or 13h",
     kMachine,
     [](const std::string& v, S& s) {
       constexpr std::pair<std::string_view, uint8_t> kModes[] = {
           {"3", 0x03}, {"12h", 0x12}, {"13h", 0x13}};
       return Choose(common::AsciiLower(v), kModes, s.command_line.machine.video_mode);
     }},
    {"--screen", "FILE", "4000 bytes of text cells on the screen at start", kMachine,
     [](const std::string& v, S& s) -> Result {
       // One byte more than a screen tells a longer file from one of the right size.
       std::string error;
       const auto content = common::ReadBoundedInput(v, kScreenBytes, false, error);
       if (!content) {
         return "--screen " + v + ": " +
                (error.rfind("larger", 0) == 0 ? "not 4000 bytes of text cells" : error);
       }
       if (content->size() != kScreenBytes) {
         return "--screen " + v + ": not 4000 bytes of text cells";
       }
       s.command_line.machine.screen = std::vector<uint8_t>(content->begin(), content->end());
       return kFine;
     }},
    {"--cursor", "COL,ROW", "the cursor at start, both from 1 (default: 1,1)", kMachine,
     [](const std::string& v, S& s) {
       auto& machine = s.command_line.machine;
       return ParsePair(v, ',', 80, 25, machine.cursor_column, machine.cursor_row) ? kFine
                                                                                   : kBadValue;
     }},
    {"--record", "FILE",
     "record every frame the display shows: .mp4, .webm, .mkv (lossless) or .gif", kGeneral,
     [](const std::string& v, S& s) -> Result {
       if (!host::RecordFormatFor(v)) {
         return "--record " + v + ": the name ends in none of " + host::RecordExtensions();
       }
       s.command_line.record = v;
       return kFine;
     }},
    {"--record-scale", "N",
     "the recording's pixels N times as large (1 to 8, default 1); so that\n"
     "                        a recording takes under 1 GB of memory, .mp4 and .gif record up\n"
     "                        to 8 (.mp4 about 0.5 GB there), .webm up to 6 and .mkv up to 4\n"
     "                        (about 0.9 GB and 0.8 GB there)",
     kGeneral,
     [](const std::string& v, S& s) {
       const auto scale = ParseCount(v, 8);
       if (!scale || *scale == 0) return kBadValue;
       s.command_line.record_scale = static_cast<int>(*scale);
       return kFine;
     }},
    {"--help", "", "this text", kGeneral,
     [](const std::string&, S& s) {
       s.command_line.action = CommandLine::Action::kHelp;
       return kFine;
     },
     false, "-h"},
    {"--version", "", "emag's version", kGeneral,
     [](const std::string&, S& s) {
       s.command_line.action = CommandLine::Action::kVersion;
       return kFine;
     }},

    {"--headless", "", "no window; virtual time, as fast as the machine goes", kHeadless,
     [](const std::string&, S& s) {
       s.command_line.headless = true;
       return kFine;
     }},
    {"--keys", "\"WORDS\"", "the key script", kHeadless,
     [](const std::string& v, S& s) { return SetScript(v, s); }, true},
    {"--script", "FILE", "the key script, from a file of up to 4 MiB (- for standard input)",
     kHeadless,
     [](const std::string& v, S& s) -> Result {
       if (s.script_given) return "--keys and --script cannot be used together";
       std::string error;
       const auto content = common::ReadBoundedInput(v, kMaxScriptBytes, true, error);
       if (!content) return "--script " + v + ": " + error;
       return SetScript(*content, s);
     },
     true},
    {"--out", "DIR", "where the script's files go (default: the current directory)", kHeadless,
     [](const std::string& v, S& s) {
       if (v.empty()) return kBadValue;
       s.command_line.headless_options.out_dir = v;
       return kFine;
     },
     true},
    {"--max-frames", "N", "no more than N frames pass (default: 1000000)", kHeadless,
     [](const std::string& v, S& s) {
       const auto frames = ParseCount(v, UINT64_C(1'000'000'000'000));
       if (!frames) return kBadValue;
       s.command_line.headless_options.max_frames = *frames;
       return kFine;
     },
     true},
    {"--no-final-screen", "", "do not write the final screen to standard output", kHeadless,
     [](const std::string&, S& s) {
       s.command_line.headless_options.final_screen = false;
       return kFine;
     },
     true},

    {"--pace", "real|display", "70 frames a second (default), or one frame per display refresh",
     kWindow,
     [](const std::string& v, S& s) {
       constexpr std::pair<std::string_view, Pace> kPaces[] = {{"real", Pace::kReal},
                                                               {"display", Pace::kDisplay}};
       return Choose(v, kPaces, s.command_line.window_options.pace);
     }},
    {"--aspect", "4:3|off",
     "the monitor's picture shape (default), or square pixels; for recordings too", kWindow,
     [](const std::string& v, S& s) {
       constexpr std::pair<std::string_view, Aspect> kAspects[] = {{"4:3", Aspect::k4By3},
                                                                   {"off", Aspect::kOff}};
       return Choose(v, kAspects, s.command_line.window_options.aspect);
     }},
    {"--scale", "sharp|integer|smooth",
     "whole factors then smooth (default), whole factors only, or bilinear", kWindow,
     [](const std::string& v, S& s) {
       constexpr std::pair<std::string_view, Scale> kScales[] = {
           {"sharp", Scale::kSharp}, {"integer", Scale::kInteger}, {"smooth", Scale::kSmooth}};
       return Choose(v, kScales, s.command_line.window_options.scale);
     }},
    {"--size", "WxH", "the window's size (default: about 90 % of the desktop)", kWindow,
     [](const std::string& v, S& s) {
       host::sdl::WindowSize size;
       if (!ParsePair(v, 'x', 16384, 16384, size.width, size.height)) return kBadValue;
       s.command_line.window_options.size = size;
       return kFine;
     }},
    {"--fullscreen", "", "start in full screen (Alt+Enter toggles it)", kWindow,
     [](const std::string&, S& s) {
       s.command_line.window_options.fullscreen = true;
       return kFine;
     }},
    {"--shots", "DIR",
     "where Ctrl+F5 writes screenshots (default: the emag folder in the pictures folder)", kWindow,
     [](const std::string& v, S& s) {
       if (v.empty()) return kBadValue;
       s.command_line.window_options.shots_dir = v;
       return kFine;
     }},
    {"--enhanced-keys", "", "a 101-key keyboard's key words, the cursor block's E0h words included",
     kWindow,
     [](const std::string&, S& s) {
       s.command_line.window_options.enhanced_keys = true;
       return kFine;
     }},

    {"--from-desktop", "",
     "as a file manager starts it: problems and a pack's issues in the window", kWindow,
     [](const std::string&, S& s) {
       s.command_line.from_desktop = true;
       return kFine;
     }},
    {"--terminal", "", "in this terminal instead of a window, in real time", kTerminal,
     [](const std::string&, S& s) {
       s.command_line.terminal = true;
       return kFine;
     }},
    {"--charset", "utf-8|cp437",
     "code page 437 as Unicode (default), or its bytes and 16 colours for a board", kTerminal,
     [](const std::string& v, S& s) {
       using host::terminal::Charset;
       constexpr std::pair<std::string_view, Charset> kCharsets[] = {{"utf-8", Charset::kUtf8},
                                                                     {"cp437", Charset::kCp437}};
       return Choose(common::AsciiLower(v), kCharsets, s.command_line.terminal_options.charset);
     }},
};

const Option* FindOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (!name.empty() && (option.name == name || option.short_name == name)) return &option;
  }
  return nullptr;
}

const Option* BareArgumentRow() {
  for (const Option& option : kOptions) {
    if (option.name.empty()) return &option;
  }
  return nullptr;
}

// The usage line of each section's options, the help aligned at column 25.
void AppendOptions(HelpSection section, std::string& out) {
  constexpr size_t kHelpColumn = 24;
  for (const Option& option : kOptions) {
    if (option.section != section) continue;
    std::string left = "  ";
    if (!option.short_name.empty()) left += std::string(option.short_name) + ", ";
    left += option.name.empty() ? std::string(option.argument)
                                : std::string(option.name) + (option.argument.empty() ? "" : " ") +
                                      std::string(option.argument);
    out += left;
    if (left.size() + 2 > kHelpColumn) {
      out += '\n';
      left.clear();
    }
    out += std::string(kHelpColumn - left.size(), ' ') + std::string(option.help) + '\n';
  }
}

}  // namespace

const std::vector<Option>& OptionTable() {
  return kOptions;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  ParseState state{parsed.command_line};
  std::string headless_only_option;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    std::string name = argument;
    std::optional<std::string> value;
    if (const size_t equals = argument.find('=');
        argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    const bool bare = argument.rfind("-", 0) != 0;
    const Option* option = bare ? BareArgumentRow() : FindOption(name);
    if (option == nullptr) {
      parsed.error = (bare ? "unexpected argument " : "unknown option ") + argument;
      return parsed;
    }
    if (bare) {
      name = std::string(option->argument);
      value = argument;
    } else if (!option->argument.empty() && !value) {
      if (i + 1 >= arguments.size()) {
        parsed.error = name + " needs a value";
        return parsed;
      }
      value = arguments[++i];
    } else if (option->argument.empty() && value) {
      parsed.error = name + " takes no value";
      return parsed;
    }
    if (option->headless_only) headless_only_option = name;
    if (auto error = option->handler(value.value_or(""), state)) {
      parsed.error = error->empty() ? "bad value \"" + *value + "\" for " + name : *error;
      return parsed;
    }
    if (parsed.command_line.action != CommandLine::Action::kRun) return parsed;
  }
  if (parsed.command_line.headless && parsed.command_line.terminal) {
    parsed.error = "--headless and --terminal cannot be used together";
    return parsed;
  }
  if (parsed.command_line.terminal && parsed.command_line.record) {
    parsed.error = "--record works with --headless and in the window, not with --terminal";
    return parsed;
  }
  if (parsed.command_line.watch && (parsed.command_line.headless || parsed.command_line.record)) {
    parsed.error = parsed.command_line.headless
                       ? "--watch works in the window and in the terminal, not with --headless"
                       : "--watch and --record cannot be used together";
    return parsed;
  }
  if (!headless_only_option.empty() && !parsed.command_line.headless) {
    parsed.error = headless_only_option + " works only with --headless";
  } else if (parsed.command_line.headless && !state.script_given) {
    // Without a script nothing would press a key: the run could only end with blank screens.
    parsed.error = "--headless needs --keys or --script";
  }
  return parsed;
}

std::string UsageText() {
  std::string out = R"(Usage: emag [OPTION]... [PATH [ISSUE]]
Runs the magazine in a window, or on virtual time with --headless.
PATH is a directory or an archive (zip, lzh, rar, 7z, cab, tar) that holds the issue's DAT
files, at its top or in one folder; in a pack of several issues, ISSUE names the folder. A
frame.ini beside the DAT files gives the issue its own frame (emag-dat frame --default).

Keys in the reader:
  Left, Right           the menu to the left or right
  Up, Down              the item above or below in the open menu
  Enter                 open the item
  F2                    the other interface picture
  Esc                   leave the magazine
In the viewer:
  Down, Up              the scrolling speed, a scan line a frame a press (up to 4 either way)
  PgDn, PgUp            20 rows down or up
  Esc                   back to the menus
In the window and in the terminal:
  Tab (held)            fast-forward: the machine runs as fast as it goes
  Ctrl+Q                quit at once
In the window:
  mouse wheel           Down and Up
  Alt+Enter             full screen and back
  Ctrl+F5               a screenshot (see --shots)
  Ctrl+F6               start or stop a recording (MP4, beside the screenshots)
In the terminal:
  Ctrl+C                the PC's Ctrl-Break; says "Ctrl+Q quits"; twice within 2 s: quit
  Ctrl+Z                stop emag, the terminal given back (fg continues)

Options:
)";
  AppendOptions(HelpSection::kGeneral, out);
  out += "\nHeadless runs:\n";
  AppendOptions(HelpSection::kHeadless, out);
  out += R"(
Script words (case-insensitive; # starts a comment to the end of the line):
  esc enter kp-enter space f1..f12 up down left right pgup pgdn home end ins del
  grey-up grey-down grey-left grey-right grey-pgup grey-pgdn grey-home grey-end
  grey-ins grey-del ctrl-break, a letter or a digit, key:HHHH (any key word in hex)
  wait:N                N frames pass
  wait:end              frames pass until the program ends
  shot:NAME.png         the frame on the display, 720x400
  mem:NAME              the first 32000 bytes of the text window
  font:NAME             the 4096 bytes of character generator block 0
  state:NAME.json       the machine's display and keyboard state
  record:NAME.mp4       the frames from here on (.mp4, .webm, .mkv or .gif, as --record)
  record:stop           the recording ends
)";
  using std::to_string;
  out += "\nExit status: the program's own when it ended; " + to_string(host::kExitFailure) +
         " when a file could not be written or no\nwindow can open; " +
         to_string(host::kExitUsage) + " for a usage error; " + to_string(host::kExitScriptRanOut) +
         " when the script ran out while the program still\nran; " +
         to_string(host::kExitMaxFrames) + " when --max-frames frames passed first; " +
         to_string(host::kExitInterrupted) + " and " + to_string(host::kExitTerminated) +
         " when SIGINT or SIGTERM\nstopped the window or the terminal; " +
         to_string(host::kExitHangup) + " when SIGHUP stopped the terminal or its input ended.\n";
  out += "\nThe window:\n";
  AppendOptions(HelpSection::kWindow, out);
  out +=
      "\nThe terminal (also without --terminal when no window can open and standard input and\n"
      "output are a terminal):\n";
  AppendOptions(HelpSection::kTerminal, out);
  out += "\nThe emulated machine at start:\n";
  AppendOptions(HelpSection::kMachine, out);
  return out;
}

}  // namespace emag::app
