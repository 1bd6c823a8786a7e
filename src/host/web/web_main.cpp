// The WebAssembly module's entry points, called by the page's script (web/emag.js), and the
// page's side of the web host: the clock, the wait for the next refresh and the canvas.
//
// Each reader on a page is an instance of its own of this module, so the one host here is that
// reader's. The page calls emag_run once, as an asynchronous call: the module's stack is
// suspended whenever the host waits for a refresh, and the call's promise settles with the
// program's exit code.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/common/cp437.h"
#include "src/common/utf8.h"
#include "src/driver/program.h"
#include "src/host/common/final_screen.h"
#include "src/host/common/shown_latest.h"
#include "src/host/common/state_json.h"
#include "src/host/web/web_host.h"
#include "src/host/web/zip_directory.h"
#include "src/issue/frame_file.h"
#include "src/issue/rule.h"

namespace {

// The module object of this instance holds the page's functions (web/emag.js).
// `rects`: `count` rectangles of four ints each (x, y, width, height).
EM_JS(void, PagePresent, (const uint8_t* rgba, int bytes, const int* rects, int count), {
  Module["emagPresent"](HEAPU8.subarray(rgba, rgba + bytes),
                        HEAP32.subarray(rects >> 2, (rects >> 2) + count * 4));
});
EM_ASYNC_JS(void, PageWaitForRefresh, (), { await Module["emagWaitForRefresh"](); });
// What the program shows: the screen's name, the titles in UTF-8 and `numbers`, six ints (menu,
// item, item_count, top_row, rows, velocity).
EM_JS(void, PageShown,
      (const char* screen, const char* menu_title, const char* item_title,
       const char* article_title, const int* numbers),
      {
        const n = HEAP32.subarray(numbers >> 2, (numbers >> 2) + 6);
        Module["emagShown"]({
          screen : UTF8ToString(screen),
          menu : n[0],
          item : n[1],
          item_count : n[2],
          menu_title : UTF8ToString(menu_title),
          item_title : UTF8ToString(item_title),
          article_title : UTF8ToString(article_title),
          top_row : n[3],
          rows : n[4],
          velocity : n[5]
        });
      });
EM_ASYNC_JS(void, PageSleep, (double ms), { await Module["emagSleep"](ms); });

// A title of the issue's code page 437 bytes in UTF-8.
std::string Cp437Utf8(std::string_view text) {
  std::string utf8;
  for (const char c : text) {
    emag::common::AppendUtf8(emag::common::Cp437ToUnicode(static_cast<uint8_t>(c)), utf8);
  }
  return utf8;
}

class BrowserPage : public emag::host::web::Page {
 public:
  int64_t NowUs() override { return static_cast<int64_t>(emscripten_get_now() * 1000.0); }
  void WaitForRefresh() override { PageWaitForRefresh(); }
  void Sleep(int64_t us) override { PageSleep(static_cast<double>(us) / 1000.0); }
  void Present(const uint8_t* rgba,
               const std::vector<emag::host::web::PixelRect>& changed) override {
    rects_.clear();
    for (const emag::host::web::PixelRect& r : changed) {
      rects_.insert(rects_.end(), {r.x, r.y, r.width, r.height});
    }
    PagePresent(rgba, emag::pc::Frame::kWidth * emag::pc::Frame::kHeight * 4, rects_.data(),
                static_cast<int>(changed.size()));
  }
  void Shown(const emag::driver::Shown& shown) override {
    const int numbers[] = {shown.menu,    shown.item, shown.item_count,
                           shown.top_row, shown.rows, shown.velocity};
    PageShown(std::string(emag::driver::ScreenName(shown.screen)).c_str(),
              Cp437Utf8(shown.menu_title).c_str(), Cp437Utf8(shown.item_title).c_str(),
              Cp437Utf8(shown.article_title).c_str(), numbers);
  }

 private:
  std::vector<int> rects_;
};

BrowserPage g_page;
std::unique_ptr<emag::host::web::WebHost> g_host;
std::unique_ptr<emag::host::ShownLatest> g_shown;
// The issue's name, as its frame file gives it (empty without one).
std::string g_issue_name;
// The answer of the last call that returns text; valid until the next such call.
std::string g_text;

const char* Text(std::string text) {
  g_text = std::move(text);
  return g_text.c_str();
}

[[gnu::noinline]] void AppendJsonString(std::string_view text, std::string& out) {
  out += '"';
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// The file `name` of `directory`, in any case of its name, up to `max_bytes`: its bytes, or
// nothing (with `error` set when the file is there but cannot be read whole).
std::optional<std::vector<uint8_t>> ReadFileOf(const std::filesystem::path& directory,
                                               const std::string& name, size_t max_bytes,
                                               std::string& error) {
  std::error_code fs_error;
  std::filesystem::directory_iterator entries(directory, fs_error);
  std::vector<std::string> names;
  for (auto it = entries; !fs_error && it != std::filesystem::directory_iterator();
       it.increment(fs_error)) {
    names.push_back(it->path().filename().string());
  }
  const size_t found = emag::issue::FindName(names, name);
  if (found == std::string::npos) return std::nullopt;
  // The page wrote the file there itself, so it is a regular file of a known size.
  std::vector<uint8_t> bytes(max_bytes + 1);
  std::FILE* file = std::fopen((directory / names[found]).c_str(), "rb");
  const size_t got = file != nullptr ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
  const bool failed = file == nullptr || std::ferror(file) != 0;
  if (file != nullptr) std::fclose(file);
  if (failed) {
    error = names[found] + ": cannot be read";
  } else if (got > max_bytes) {
    error = names[found] + " is larger than " + std::to_string(max_bytes) + " bytes";
  } else {
    bytes.resize(got);
    return bytes;
  }
  return std::nullopt;
}

// The issue's frame: its frame file's when `data_dir` holds one, each problem of it one line of
// the console (as emag writes them to stderr), or the design's. `shown_name` names the file.
emag::driver::Frame IssueFrame(const std::filesystem::path& data_dir,
                               const std::string& shown_name) {
  namespace issue = emag::issue;
  std::string error;
  const auto text =
      ReadFileOf(data_dir, std::string(issue::kFrameFileName), issue::kMaxFrameFileBytes, error);
  if (!text) {
    if (!error.empty()) {
      std::fprintf(stderr, "warning: %s: %s; the reader's own frame is used\n", shown_name.c_str(),
                   error.c_str());
    }
    return emag::driver::DesignFrame();
  }
  const issue::ReadBeside read_beside = [&data_dir](const std::string& name,
                                                    std::string& read_error) {
    return ReadFileOf(data_dir, name, issue::kMaxHeaderFileBytes, read_error);
  };
  issue::FrameFile parsed = issue::ParseFrameFile(
      std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), read_beside,
      shown_name);
  for (const issue::FrameProblem& problem : parsed.problems) {
    std::fprintf(stderr, "warning: %s\n", problem.Line().c_str());
  }
  g_issue_name = parsed.name;
  return std::move(parsed.frame);
}

// Members of a zip as a JSON array of {name, path, method, encrypted, offset, compressed, size,
// crc}.
void AppendMembers(const std::vector<emag::host::web::DatMember>& members, std::string& json) {
  json += '[';
  bool first = true;
  for (const emag::host::web::DatMember& member : members) {
    if (!first) json += ',';
    first = false;
    const emag::host::web::ZipEntry& e = member.entry;
    json += "{\"name\":";
    AppendJsonString(member.name, json);
    json += ",\"path\":";
    AppendJsonString(e.path, json);
    json += ",\"method\":" + std::to_string(e.method);
    json += std::string(",\"encrypted\":") + (e.encrypted ? "true" : "false");
    json += ",\"offset\":" + std::to_string(e.data_offset);
    json += ",\"compressed\":" + std::to_string(e.compressed_size);
    json += ",\"size\":" + std::to_string(e.size);
    json += ",\"crc\":" + std::to_string(e.crc32) + "}";
  }
  json += ']';
}

}  // namespace

extern "C" {

// Runs the reader on the DAT files in `data_dir` of the module's file system, in the frame of
// the frame.ini beside them (named `frame_name` in warnings) when there is one.
EMSCRIPTEN_KEEPALIVE int emag_run(const char* data_dir, int enhanced_keys, const char* frame_name) {
  using emag::host::KeyboardKind;
  g_host = std::make_unique<emag::host::web::WebHost>(
      g_page, enhanced_keys ? KeyboardKind::kEnhanced : KeyboardKind::kDefault);
  emag::pc::MachineConfig config;
  config.data_dir = data_dir;
  g_issue_name.clear();
  const emag::driver::Frame frame = IssueFrame(data_dir, frame_name);
  g_shown = std::make_unique<emag::host::ShownLatest>();
  emag::host::ShownLatest* shown = g_shown.get();
  return g_host->Run(
      config,
      [&frame, shown](emag::pc::Machine& machine) {
        emag::driver::RunProgram(machine, frame, shown);
      },
      shown);
}

// A DOM keydown: 1 when the key is the program's (the page then keeps it from the browser).
// `modifiers`: 1 Shift, 2 Ctrl, 4 Alt, 8 Caps Lock, 16 Num Lock.
EMSCRIPTEN_KEEPALIVE int emag_key_down(const char* code, int modifiers, int repeat) {
  if (!g_host) return 0;
  emag::host::KeyModifiers m;
  m.shift = (modifiers & 1) != 0;
  m.ctrl = (modifiers & 2) != 0;
  m.alt = (modifiers & 4) != 0;
  m.caps_lock = (modifiers & 8) != 0;
  m.num_lock = (modifiers & 16) != 0;
  return g_host->KeyDown(code, m, repeat != 0) == emag::host::web::KeyUse::kProgram ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void emag_key_up(const char* code) {
  if (g_host) g_host->KeyUp(code);
}

EMSCRIPTEN_KEEPALIVE void emag_blur() {
  if (g_host) g_host->Blur();
}

// Notches of the wheel: positive toward the article's end (Down), negative Up.
EMSCRIPTEN_KEEPALIVE void emag_wheel(int notches) {
  if (g_host) g_host->Wheel(notches);
}

// A click or tap on the text cell (column, row), from 0: how many keys it typed.
EMSCRIPTEN_KEEPALIVE int emag_click(int column, int row) {
  return g_host ? g_host->Click(column, row) : 0;
}

// A drag in an article, `lines_per_frame` scan lines a frame toward the article's end.
EMSCRIPTEN_KEEPALIVE void emag_drag(double lines_per_frame) {
  if (g_host) g_host->Drag(lines_per_frame);
}

// The page's fast-forward key or button went down (1) or up (0).
EMSCRIPTEN_KEEPALIVE void emag_fast_forward(int held) {
  if (g_host) g_host->SetFastForward(held != 0);
}

// Queues key script words; the empty string, or the message for a bad word.
EMSCRIPTEN_KEEPALIVE const char* emag_keys(const char* script) {
  if (!g_host) return Text("the reader has not started");
  return Text(g_host->QueueScript(script).value_or(""));
}

EMSCRIPTEN_KEEPALIVE int emag_script_pending() {
  return g_host && g_host->script_pending() ? 1 : 0;
}

// Frames completed on the emulated clock.
EMSCRIPTEN_KEEPALIVE double emag_frame() {
  if (!g_host || !g_host->machine()) return 0;
  return static_cast<double>(g_host->machine()->frame());
}

// The keys handed to the program so far, as the key script that replays them in a headless run
// (emag --headless --keys): each at the frame it went in at.
EMSCRIPTEN_KEEPALIVE const char* emag_key_log() {
  if (!g_host) return Text("");
  return Text(emag::host::KeyLogScript(g_host->key_log()));
}

EMSCRIPTEN_KEEPALIVE const char* emag_state() {
  if (!g_host || !g_host->machine()) return Text("null");
  return Text(emag::host::StateJson(*g_host->machine()));
}

// The issue's name as its frame file gives it, or the empty string (once the run started).
EMSCRIPTEN_KEEPALIVE const char* emag_issue_name() {
  return Text(g_issue_name);
}

// The text of the 25 rows on the display, as UTF-8 lines (the page's copy command).
EMSCRIPTEN_KEEPALIVE const char* emag_screen_text() {
  if (!g_host || !g_host->machine()) return Text("");
  return Text(emag::host::FinalScreenText(*g_host->machine(), false));
}

EMSCRIPTEN_KEEPALIVE void emag_stop(int exit_code) {
  if (g_host) g_host->Stop(exit_code);
}

// What the page needs of the issue layer's rule, as JSON: {"dat": [the six DAT names], "frame":
// "frame.ini", "max_bytes": the most the files an issue uses may hold together}.
EMSCRIPTEN_KEEPALIVE const char* emag_issue_names() {
  std::string json = "{\"dat\":[";
  for (const std::string_view name : emag::issue::kDatNames) {
    if (json.back() != '[') json += ',';
    AppendJsonString(name, json);
  }
  json += "],\"frame\":";
  AppendJsonString(emag::issue::kFrameFileName, json);
  json += ",\"max_bytes\":" + std::to_string(emag::issue::kMaxIssueBytes);
  return Text(json + "}");
}

// The files beside it that the frame file `text` names (its header), as a JSON array.
EMSCRIPTEN_KEEPALIVE const char* emag_frame_names(const char* text, size_t size) {
  std::string json = "[";
  for (const std::string& name : emag::issue::FrameFileNames(std::string_view(text, size))) {
    if (json.size() > 1) json += ',';
    AppendJsonString(name, json);
  }
  return Text(json + "]");
}

// The issue of a zip archive as JSON, chosen by the issue layer's rule. `shown_name` names the
// archive in messages; `folder` names one issue of a pack, or is empty.
//   {"error": "..."}                 the bytes are no zip archive the page reads
//   {"kind": "issue", "entries": N, "files": [MEMBER...], "beside": [MEMBER...]}
//                                    the DAT files (and frame.ini) to unpack, and the other files
//                                    of the issue's folder, which the frame file may name
//   {"kind": "pack", "issues": [FOLDER...], "message": "..."}, {"kind": "error", "message": ...}
EMSCRIPTEN_KEEPALIVE const char* emag_zip_dat_files(const uint8_t* data, size_t size,
                                                    const char* shown_name, const char* folder) {
  const emag::host::web::ZipListing listing = emag::host::web::ListZip(data, size);
  std::string json = "{";
  if (listing.error) {
    json += "\"error\":";
    AppendJsonString(*listing.error, json);
    return Text(json + "}");
  }
  const emag::host::web::ZipIssue found =
      emag::host::web::FindZipIssue(listing.entries, shown_name, folder);
  using Kind = emag::issue::Choice::Kind;
  const Kind kind = found.choice.kind;
  json += std::string("\"kind\":\"") +
          (kind == Kind::kIssue  ? "issue"
           : kind == Kind::kPack ? "pack"
                                 : "error") +
          "\"";
  json += ",\"entries\":" + std::to_string(listing.entries.size()) + ",\"files\":";
  AppendMembers(found.files, json);
  json += ",\"beside\":";
  AppendMembers(found.beside, json);
  json += ",\"issues\":[";
  for (size_t i = 0; kind == Kind::kPack && i < found.choice.issues.size(); ++i) {
    if (i > 0) json += ',';
    AppendJsonString(found.choice.issues[i], json);
  }
  json += "],\"message\":";
  AppendJsonString(found.choice.message, json);
  return Text(json + "}");
}

EMSCRIPTEN_KEEPALIVE double emag_crc32(const uint8_t* data, size_t size) {
  return emag::host::web::Crc32(data, size);
}

EMSCRIPTEN_KEEPALIVE void* emag_alloc(size_t size) {
  return std::malloc(size);
}

EMSCRIPTEN_KEEPALIVE void emag_free(void* pointer) {
  std::free(pointer);
}

}  // extern "C"
