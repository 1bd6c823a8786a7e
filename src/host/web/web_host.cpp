#include "src/host/web/web_host.h"

#include "src/host/common/key_delivery.h"
#include "src/pc/timing.h"

namespace emag::host::web {
namespace {

// How late the host may fall and still run the frames it missed: a few, so that a short hitch
// is made good without the program visibly racing after a long one (the window's rule).
constexpr int kMaxCatchUpFrames = 4;
constexpr double kFramePeriodUs = 1e6 / pc::kFramesPerSecond;
// A machine too slow for real time still gives the browser its turn this often, so that the
// page keeps answering.
constexpr int64_t kMaxRunUs = 50'000;
// The changed parts of a frame are found in bands of one text row.
constexpr int kBandLines = 16;

// 0x00RRGGBB to the bytes R, G, B, A of a canvas's image data, in place (WebAssembly, like
// the machines the native tests run on, is little-endian: R is the low byte).
void ToRgba(std::vector<uint32_t>& pixels) {
  for (uint32_t& p : pixels) {
    p = 0xFF000000u | (p >> 16 & 0xFFu) | (p & 0xFF00u) | (p & 0xFFu) << 16;
  }
}

}  // namespace

WebHost::WebHost(Page& page, KeyboardKind keyboard)
    : page_(page), keyboard_(keyboard), pacer_(kFramePeriodUs, kMaxCatchUpFrames) {}

int WebHost::Run(const pc::MachineConfig& config,
                 const std::function<void(pc::Machine&)>& program) {
  machine_ = std::make_unique<pc::Machine>(config);
  pc::Machine& machine = *machine_;
  last_yield_us_ = page_.NowUs();
  machine.SetHost(this);
  const int code = machine.Run(program);
  machine.SetHost(nullptr);
  // The display keeps what the program left on it, as the monitor did after DOS took over.
  Present(machine, machine.frame());
  ended_ = true;
  exit_code_ = stop_code_.value_or(code);
  script_.clear();
  next_word_ = 0;
  waiting_for_end_ = false;
  frames_to_wait_ = 0;
  return exit_code_;
}

void WebHost::OnFrameBoundary(pc::Machine& machine, uint64_t frame) {
  // Frame `frame - 1` has just ended on the emulated clock; on the wall clock it ends at the
  // deadline of `frame`. Until then the browser has its turn, refresh after refresh.
  int64_t now = page_.NowUs();
  int64_t deadline = pacer_.Deadline(frame, now);
  // A picture at rest sleeps through a few frames without the refreshes; input ends the sleep,
  // and the refreshes then lead up to this frame's own deadline.
  const int64_t wake = still_.WakeTime(deadline, now, kFramePeriodUs);
  if (wake > deadline && !input_came_ && !stop_code_) {
    page_.Sleep(wake - now);
    last_yield_us_ = now = page_.NowUs();
    deadline = pacer_.Deadline(frame, now);
  }
  while (deadline > now && !stop_code_) {
    page_.WaitForRefresh();
    last_yield_us_ = now = page_.NowUs();
    deadline = pacer_.Deadline(frame, now);
  }
  if (stop_code_) {
    machine.Stop(*stop_code_);
    return;
  }
  // This refresh shows the newest frame that has ended by now: this one, unless the next one
  // has ended too (the machine is catching up), whose boundary then draws instead.
  const bool newest = deadline + static_cast<int64_t>(kFramePeriodUs) > now;
  // Only the frames looked at count for the rest: the last of a batch run at once sees all
  // that changed in the batch.
  if (frame > 0 && newest) {
    const bool changed = PresentIfChanged(machine, frame - 1);
    still_.Note(changed || input_came_ || !keys_.empty() || held_down_ || script_pending());
    input_came_ = false;
  }
  // A machine too slow for real time still lets the page answer.
  if (now - last_yield_us_ >= kMaxRunUs) {
    if (frame > 0 && !newest) PresentIfChanged(machine, frame - 1);
    page_.WaitForRefresh();
    last_yield_us_ = page_.NowUs();
  }
  DeliverInput(machine);
  RunScriptWords(machine);
}

bool WebHost::PresentIfChanged(const pc::Machine& machine, uint64_t frame_counter) {
  CaptureScreen(machine, frame_counter, current_);
  if (have_shown_ && current_ == shown_) return false;
  std::swap(current_, shown_);
  have_shown_ = true;
  return Present(machine, frame_counter);
}

bool WebHost::Present(const pc::Machine& machine, uint64_t frame_counter) {
  pc::RenderFrame(machine.vga(), machine.memory().text(), frame_counter, pixels_.data(),
                  pc::Frame::kWidth);
  ToRgba(pixels_);
  // Only what changed is drawn again: the menus' pulse touches a few cells of the frame.
  const std::vector<PixelRect> changed =
      frames_shown_ == 0 ? std::vector<PixelRect>{{0, 0, pc::Frame::kWidth, pc::Frame::kHeight}}
                         : ChangedRects(shown_pixels_.data(), pixels_.data(), pc::Frame::kWidth,
                                        pc::Frame::kHeight, kBandLines);
  std::swap(pixels_, shown_pixels_);
  if (changed.empty()) return false;
  page_.Present(reinterpret_cast<const uint8_t*>(shown_pixels_.data()), changed);
  ++frames_shown_;
  return true;
}

void WebHost::DeliverInput(pc::Machine& machine) {
  DeliverKeys(machine, keys_, ctrl_break_, held_down_, typematic_);
}

KeyUse WebHost::KeyDown(std::string_view code, const KeyModifiers& modifiers, bool repeat) {
  if (ended_) return KeyUse::kNone;
  input_came_ = true;
  const std::optional<uint16_t> key_usage = UsageForCodeName(code);
  if (!key_usage) return KeyUse::kNone;
  if (IsCtrlBreak(*key_usage, modifiers)) {
    if (!repeat) ctrl_break_ = true;
    return KeyUse::kProgram;
  }
  const std::optional<uint16_t> word = PcKeyWord(*key_usage, modifiers, keyboard_);
  if (!word) return KeyUse::kNone;
  if (!repeat) {
    keys_.push_back(*word);
    held_code_ = std::string(code);
    held_down_ = true;
  }
  return KeyUse::kProgram;
}

void WebHost::KeyUp(std::string_view code) {
  input_came_ = true;
  if (code == held_code_) {
    held_down_ = false;
    typematic_.Release();
  }
}

void WebHost::Blur() {
  input_came_ = true;
  held_down_ = false;
  typematic_.Release();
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
  input_came_ = true;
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
        PressScriptKey(word, machine);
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
