#include "src/app/options.h"

#include <fstream>
#include <sstream>

#include "src/host/common/text.h"

namespace emag::app {

namespace {

std::optional<uint64_t> ParseCount(const std::string& text, uint64_t max) {
  const auto value = host::ParseDecimal(text);
  if (!value || *value > max) return std::nullopt;
  return value;
}

// "A,B" or "AxB" into two counts of at least 1 and at most the maxima.
bool ParsePair(const std::string& text, char separator, uint64_t max_first, uint64_t max_second,
               int& first, int& second) {
  const size_t at = host::AsciiLower(text).find(separator);
  if (at == std::string::npos) return false;
  const auto a = ParseCount(text.substr(0, at), max_first);
  const auto b = ParseCount(text.substr(at + 1), max_second);
  if (!a || !b || *a == 0 || *b == 0) return false;
  first = static_cast<int>(*a);
  second = static_cast<int>(*b);
  return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return content.str();
}

// The options, and whether each takes a value.
struct OptionSpec {
  std::string_view name;
  bool takes_value;
  bool headless_only;
};
constexpr OptionSpec kOptions[] = {
    {"--data-dir", true, false},
    {"--headless", false, false},
    {"--keys", true, true},
    {"--script", true, true},
    {"--out", true, true},
    {"--max-frames", true, true},
    {"--no-final-screen", false, true},
    {"--cpu", true, false},
    {"--video-mode", true, false},
    {"--screen", true, false},
    {"--cursor", true, false},
    {"--help", false, false},
    {"--version", false, false},
    {"--pace", true, false},
    {"--aspect", true, false},
    {"--scale", true, false},
    {"--size", true, false},
    {"--fullscreen", false, false},
    {"--shots", true, false},
    {"--enhanced-keys", false, false},
};

const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

class Parser {
 public:
  explicit Parser(CommandLine& out) : out_(out) {}

  // Returns an error message, or nullopt when the option is fine.
  std::optional<std::string> Apply(std::string_view name, const std::string& value) {
    const std::string bad = "bad value \"" + value + "\" for " + std::string(name);
    auto& machine = out_.machine;
    auto& window = out_.window_options;
    if (name == "--headless") {
      out_.headless = true;
    } else if (name == "--data-dir") {
      std::error_code error;
      if (!std::filesystem::is_directory(value, error)) {
        return "--data-dir " + value + ": not a directory";
      }
      machine.data_dir = value;
    } else if (name == "--keys" || name == "--script") {
      if (script_given_) return "--keys and --script cannot be used together";
      script_given_ = true;
      std::string text = value;
      if (name == "--script") {
        const auto content = ReadWholeFile(value);
        if (!content) return "--script " + value + ": cannot read the file";
        text = *content;
      }
      auto parsed = host::headless::ParseScript(text);
      if (parsed.error) return *parsed.error;
      out_.headless_options.script = std::move(parsed.words);
    } else if (name == "--out") {
      if (value.empty()) return bad;
      out_.headless_options.out_dir = value;
    } else if (name == "--max-frames") {
      const auto frames = ParseCount(value, UINT64_C(1'000'000'000'000));
      if (!frames) return bad;
      out_.headless_options.max_frames = *frames;
    } else if (name == "--no-final-screen") {
      out_.headless_options.final_screen = false;
    } else if (name == "--cpu") {
      const struct {
        std::string_view name;
        pc::Cpu cpu;
      } kCpus[] = {{"8086", pc::Cpu::k8086},
                   {"80186", pc::Cpu::k80186},
                   {"80286", pc::Cpu::k80286},
                   {"80386", pc::Cpu::k80386},
                   {"80486", pc::Cpu::k80486}};
      bool found = false;
      for (const auto& cpu : kCpus) {
        if (cpu.name == value) {
          machine.cpu = cpu.cpu;
          found = true;
        }
      }
      if (!found) return bad;
    } else if (name == "--video-mode") {
      const std::string mode = host::AsciiLower(value);
      if (mode == "3") {
        machine.video_mode = 0x03;
      } else if (mode == "12h") {
        machine.video_mode = 0x12;
      } else if (mode == "13h") {
        machine.video_mode = 0x13;
      } else {
        return bad;
      }
    } else if (name == "--screen") {
      const auto content = ReadWholeFile(value);
      if (!content) return "--screen " + value + ": cannot read the file";
      if (content->size() != 4000) return "--screen " + value + ": not 4000 bytes of text cells";
      machine.screen = std::vector<uint8_t>(content->begin(), content->end());
    } else if (name == "--cursor") {
      if (!ParsePair(value, ',', 80, 25, machine.cursor_column, machine.cursor_row)) return bad;
    } else if (name == "--pace") {
      if (value == "real") {
        window.pace = host::sdl::Pace::kReal;
      } else if (value == "display") {
        window.pace = host::sdl::Pace::kDisplay;
      } else {
        return bad;
      }
    } else if (name == "--aspect") {
      if (value == "4:3") {
        window.aspect = host::sdl::Aspect::k4By3;
      } else if (value == "off") {
        window.aspect = host::sdl::Aspect::kOff;
      } else {
        return bad;
      }
    } else if (name == "--scale") {
      if (value == "sharp") {
        window.scale = host::sdl::Scale::kSharp;
      } else if (value == "integer") {
        window.scale = host::sdl::Scale::kInteger;
      } else if (value == "smooth") {
        window.scale = host::sdl::Scale::kSmooth;
      } else {
        return bad;
      }
    } else if (name == "--size") {
      host::sdl::WindowSize size;
      if (!ParsePair(value, 'x', 16384, 16384, size.width, size.height)) return bad;
      window.size = size;
    } else if (name == "--fullscreen") {
      window.fullscreen = true;
    } else if (name == "--shots") {
      if (value.empty()) return bad;
      window.shots_dir = value;
    } else if (name == "--enhanced-keys") {
      window.enhanced_keys = true;
    } else if (name == "--help") {
      out_.action = CommandLine::Action::kHelp;
    } else if (name == "--version") {
      out_.action = CommandLine::Action::kVersion;
    }
    return std::nullopt;
  }

 private:
  CommandLine& out_;
  bool script_given_ = false;
};

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  Parser parser(parsed.command_line);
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
    const OptionSpec* spec = FindOption(name);
    if (spec == nullptr) {
      parsed.error =
          (argument.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + argument;
      return parsed;
    }
    if (spec->takes_value && !value) {
      if (i + 1 >= arguments.size()) {
        parsed.error = name + " needs a value";
        return parsed;
      }
      value = arguments[++i];
    } else if (!spec->takes_value && value) {
      parsed.error = name + " takes no value";
      return parsed;
    }
    if (spec->headless_only) headless_only_option = name;
    if (auto error = parser.Apply(name, value.value_or(""))) {
      parsed.error = std::move(error);
      return parsed;
    }
    if (parsed.command_line.action != CommandLine::Action::kRun) return parsed;
  }
  if (!headless_only_option.empty() && !parsed.command_line.headless) {
    parsed.error = headless_only_option + " works only with --headless";
  }
  return parsed;
}

std::string UsageText() {
  return R"(Usage: emag [OPTION]...
Runs the magazine in a window, or on virtual time with --headless.

  --data-dir DIR        the directory the magazine starts in (default: the current one)
  --cpu CPU             8086, 80186, 80286, 80386 or 80486 (default)
  --video-mode MODE     the mode the machine is in at start: 3 (default), 12h or 13h
  --screen FILE         4000 bytes of text cells on the screen at start
  --cursor COL,ROW      the cursor at start, both from 1 (default: 1,1)
  --help, --version

Headless runs:
  --headless            no window; virtual time, as fast as the machine goes
  --keys "WORDS"        the key script; --script FILE reads it from a file
  --out DIR             where the script's files go (default: the current directory)
  --max-frames N        no more than N frames pass (default: 1000000)
  --no-final-screen     do not write the final screen to standard output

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

Exit status: the program's own when it ended; 1 when a file could not be written or no window
can open; 2 for a usage error; 3 when the script ran out while the program still ran; 4 when
--max-frames frames passed first.

The window:
  --pace real|display   70 frames a second (default), or one frame per display refresh
  --aspect 4:3|off      the monitor's picture shape (default), or square pixels
  --scale sharp|integer|smooth
  --size WxH            the window's size (default: about 90 % of the desktop)
  --fullscreen          start in full screen (Alt+Enter toggles it)
  --shots DIR           where Ctrl+F5 writes screenshots (default: the current directory)
  --enhanced-keys       a 101-key keyboard's key words, the cursor block's E0h words included
)";
}

}  // namespace emag::app
