#include "src/host/web/web_host.h"

#include <algorithm>

#include "src/host/common/pointer_keys.h"
#include "src/pc/timing.h"

namespace emag::host::web {
namespace {

// While fast-forwarding: how long the machine runs before the browser has its turn again.
constexpr int64_t kFastForwardRunUs = 30'000;

// 0x00RRGGBB to the bytes R, G, B, A of a canvas's image data, in place (WebAssembly, like
// the machines the native tests run on, is little-endian: R is the low byte).
void ToRgba(uint32_t* pixels, size_t count) {
  for (uint32_t* p = pixels; p != pixels + count; ++p) {
    *p = 0xFF000000u | (*p >> 16 & 0xFFu) | (*p & 0xFF00u) | (*p & 0xFFu) << 16;
  }
}

// The rectangle of `lines` lines of the frame's width in which `now` differs from `shown`
// (empty when nothing does): each line compared from its ends inward.
PixelRect DifferingRect(const uint32_t* now, const uint32_t* shown, int lines) {
  constexpr int kWidth = pc::Frame::kWidth;
  int left = kWidth;
  int right = 0;
  int top = lines;
  int bottom = 0;
  for (int line = 0; line < lines; ++line) {
    const uint32_t* a = now + static_cast<size_t>(line) * kWidth;
    const uint32_t* b = shown + static_cast<size_t>(line) * kWidth;
    int x = 0;
    while (x < kWidth && a[x] == b[x]) ++x;
    if (x == kWidth) continue;
    int end = kWidth;
    while (a[end - 1] == b[end - 1]) --end;
    left = std::min(left, x);
    right = std::max(right, end);
    top = std::min(top, line);
    bottom = line + 1;
  }
  if (right <= left) return {};
  return {left, top, right - left, bottom - top};
}

}  // namespace

WebHost::WebHost(Page& page, KeyboardKind keyboard) : page_(page), keyboard_(keyboard) {}

int WebHost::Run(const pc::MachineConfig& config, const std::function<void(pc::Machine&)>& program,
                 ShownLatest* shown) {
  loop_.ObserveShown(shown);
  machine_ = std::make_unique<pc::Machine>(config);
  pc::Machine& machine = *machine_;
  machine.SetHost(&loop_);
  const int code = machine.Run(program);
  machine.SetHost(nullptr);
  // The display keeps what the program left on it, as the monitor did after DOS took over.
  loop_.ShowChanged(machine, machine.frame());
  ended_ = true;
  exit_code_ = loop_.stop_status().value_or(code);
  script_.clear();
  next_word_ = 0;
  waiting_for_end_ = false;
  frames_to_wait_ = 0;
  return exit_code_;
}

void WebHost::WaitUntil(int64_t until_us, bool resting) {
  // A picture at rest sleeps through a few frames without the refreshes; input ends the sleep.
  if (resting) {
    page_.Sleep(until_us - page_.NowUs());
  } else {
    WaitForRefresh();
  }
}

void WebHost::WaitForRefresh() {
  page_.WaitForRefresh();
  last_refresh_us_ = page_.NowUs();
  presented_since_refresh_ = false;
}

void WebHost::ReadInput() {
  if (FastForward(0) && page_.NowUs() - last_refresh_us_ >= kFastForwardRunUs) WaitForRefresh();
}

bool WebHost::PresentDue(int64_t /*now_us*/, bool fast_forward) {
  return !fast_forward || !presented_since_refresh_;
}

void WebHost::Present(const pc::Machine* machine, uint64_t frame_counter, const LineSet& changed) {
  if (machine == nullptr) return;
  // Only what changed is drawn again: the bands of lines whose inputs changed. A band of a few
  // rows is cut to the rectangle of its pixels that differ from those on the page (the menus'
  // pulse touches a title's few columns and a band of the logo, far apart, and the browser
  // paints again one rectangle around all that changed); a larger one (an article that
  // scrolls) is drawn whole, where the comparison would cost more than it saves.
  changed_.clear();
  constexpr int kWidth = pc::Frame::kWidth;
  for (const LineBand& band : Bands(changed)) {
    const int lines = band.end - band.first;
    const size_t count = static_cast<size_t>(lines) * kWidth;
    uint32_t* first = pixels_.data() + static_cast<size_t>(band.first) * kWidth;
    const bool cut = lines <= kCutBandLines;
    uint32_t* out = cut ? band_.data() : first;
    pc::RenderLines(machine->vga(), machine->memory().text(), frame_counter, band.first, band.end,
                    out, kWidth);
    ToRgba(out, count);
    if (!cut) {
      changed_.push_back({0, band.first, kWidth, lines});
      continue;
    }
    const PixelRect rect = DifferingRect(out, first, lines);
    if (rect.width == 0) continue;
    std::copy(out, out + count, first);
    changed_.push_back({rect.x, band.first + rect.y, rect.width, rect.height});
  }
  if (changed_.empty()) return;
  page_.Present(reinterpret_cast<const uint8_t*>(pixels_.data()), changed_);
  presented_since_refresh_ = true;
  ++frames_shown_;
}

KeyUse WebHost::KeyDown(std::string_view code, const KeyModifiers& modifiers, bool repeat) {
  if (ended_) return KeyUse::kNone;
  loop_.InputCame();
  const std::optional<uint16_t> key_usage = UsageForCodeName(code);
  if (!key_usage) return KeyUse::kNone;
  if (IsCtrlBreak(*key_usage, modifiers)) {
    if (!repeat) loop_.CtrlBreak();
    return KeyUse::kProgram;
  }
  const std::optional<uint16_t> word = PcKeyWord(*key_usage, modifiers, keyboard_);
  if (!word) return KeyUse::kNone;
  if (!repeat) {
    loop_.KeyPressed(*word);
    held_code_ = std::string(code);
  }
  return KeyUse::kProgram;
}

void WebHost::KeyUp(std::string_view code) {
  loop_.InputCame();
  if (code == held_code_) loop_.KeyReleased();
}

void WebHost::Wheel(int notches) {
  if (ended_ || notches == 0) return;
  const std::optional<uint16_t> usage = UsageForCodeName(notches > 0 ? "ArrowDown" : "ArrowUp");
  const std::optional<uint16_t> word = usage ? PcKeyWord(*usage, {}, keyboard_) : std::nullopt;
  for (int n = notches > 0 ? notches : -notches; n > 0 && word; --n) loop_.KeyTyped(*word);
}

int WebHost::Click(int column, int row) {
  const driver::Shown* shown = loop_.shown();
  if (ended_ || shown == nullptr) return 0;
  int typed = 0;
  for (const uint16_t key_usage : ClickKeys(*shown, TextCell{column, row})) {
    if (const std::optional<uint16_t> word = PcKeyWord(key_usage, {}, keyboard_)) {
      loop_.KeyTyped(*word);
      ++typed;
    }
  }
  return typed;
}

void WebHost::Drag(double lines_per_frame) {
  const driver::Shown* shown = loop_.shown();
  if (ended_ || shown == nullptr || machine_ == nullptr) return;
  const int speed = DragSpeed(lines_per_frame);
  // The program takes one key a frame: for a few frames after a drag's keys the motion it
  // says it has is not yet the one they ask for, which is where the next keys start from.
  driver::Shown moving = *shown;
  const uint64_t frame = machine_->frame();
  if (frame <= drag_frame_ + kDragSettleFrames) moving.velocity = drag_speed_;
  if (speed == moving.velocity) return;
  drag_speed_ = speed;
  drag_frame_ = frame;
  for (const uint16_t key_usage : DragKeys(moving, speed)) {
    if (const std::optional<uint16_t> word = PcKeyWord(key_usage, {}, keyboard_)) {
      loop_.KeyTyped(*word);
    }
  }
}

void WebHost::Blur() {
  loop_.KeyReleased();
  fast_forward_ = false;
}

std::optional<std::string> WebHost::QueueScript(std::string_view text) {
  using Kind = ScriptWord::Kind;
  ParsedScript parsed = ParseScript(text);
  if (parsed.error) return parsed.error;
  for (const ScriptWord& word : parsed.words) {
    if (word.kind == Kind::kRecord || word.kind == Kind::kRecordStop) {
      return std::string("the page writes no files: it records nothing");
    }
    if (word.kind == Kind::kShot || word.kind == Kind::kMem || word.kind == Kind::kFont ||
        word.kind == Kind::kState) {
      return "the page writes no files: use emag.shot() and emag.state() instead of \"" +
             std::string(word.kind == Kind::kShot   ? "shot"
                         : word.kind == Kind::kMem  ? "mem"
                         : word.kind == Kind::kFont ? "font"
                                                    : "state") +
             ":" + word.file_name + "\"";
    }
  }
  if (ended_) return std::nullopt;
  loop_.InputCame();
  script_.insert(script_.end(), parsed.words.begin(), parsed.words.end());
  return std::nullopt;
}

bool WebHost::script_pending() const {
  return next_word_ < script_.size() || frames_to_wait_ > 0 || waiting_for_end_;
}

void WebHost::RunScriptWords(pc::Machine& machine) {
  using Kind = ScriptWord::Kind;
  if (frames_to_wait_ > 0 && --frames_to_wait_ > 0) return;
  if (waiting_for_end_) return;
  while (next_word_ < script_.size()) {
    const ScriptWord& word = script_[next_word_++];
    switch (word.kind) {
      case Kind::kKey:
      case Kind::kCtrlBreak:
        loop_.PressNow(machine, word);
        break;
      case Kind::kWait:
      case Kind::kWaitEnd:
        if (TakeWait(word, true, frames_to_wait_, waiting_for_end_)) return;
        break;
      default:
        break;
    }
  }
  script_.clear();
  next_word_ = 0;
}

}  // namespace emag::host::web
