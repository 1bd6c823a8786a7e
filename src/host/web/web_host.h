// The web host: emag in a page, in real time on the browser's refresh.
//
// A page cannot block, so the host gives the browser its turn inside the machine's call at a
// frame boundary: Page::WaitForRefresh returns at the browser's next refresh, and the program
// above it on the stack never knows (the WebAssembly build suspends the stack there). The run
// loop every real-time host shares (src/host/common/run_loop.h) waits, refresh after refresh,
// until the wall clock reaches the frame's deadline, shows the lines of the newest finished
// frame that differ from those on the page, and hands over the keys the page received; the host
// then runs the script words that fall due. While the tab is hidden the browser calls no
// refresh, so the machine rests, and the pacer starts counting afresh when it comes back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/host/common/key_map.h"
#include "src/host/common/run_loop.h"
#include "src/host/common/script.h"
#include "src/pc/machine.h"
#include "src/pc/scanout.h"

namespace emag::host::web {

// A rectangle of the frame, in pixels.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// What the host needs of the page.
class Page {
 public:
  virtual ~Page() = default;
  // The browser's monotonic clock.
  virtual int64_t NowUs() = 0;
  // Returns at the browser's next refresh (while the tab is hidden: when it is shown again).
  virtual void WaitForRefresh() = 0;
  // Returns after `us` microseconds, or sooner once a key, a script or the focus has come in
  // (while the tab is hidden: not before it is shown again). For a picture at rest, which
  // needs no refreshes.
  virtual void Sleep(int64_t us) = 0;
  // Shows a frame: 720x400 pixels, each four bytes R, G, B, A, row after row, of which only
  // the `changed` rectangles differ from the frame shown before.
  virtual void Present(const uint8_t* rgba, const std::vector<PixelRect>& changed) = 0;
  // What the program shows now, when it changed (its screen, menu, item, article and row).
  virtual void Shown(const driver::Shown& /*shown*/) {}
};

// How a DOM key event ended in the host.
enum class KeyUse {
  kNone,     // no key of the PC: the browser may act on it
  kProgram,  // a PC key or Ctrl-Break, queued for the program
};

class WebHost : public RealTimeHost {
 public:
  WebHost(Page& page, KeyboardKind keyboard);

  // Runs `program` on a machine made from `config` and returns its exit code; the final screen
  // stays on the page, and the machine stays for inspection. The program tells `shown` (when
  // given) what it shows; the page hears of each new value at the next frame boundary.
  int Run(const pc::MachineConfig& config, const std::function<void(pc::Machine&)>& program,
          ShownLatest* shown = nullptr);

  // The run loop's host.
  int64_t NowUs() override { return page_.NowUs(); }
  void WaitUntil(int64_t until_us, bool resting) override;
  // The page's input comes in while it waits; while fast-forwarding, which waits for nothing,
  // the browser is given a refresh now and then to take it (and to show the newest frame).
  void ReadInput() override;
  // The next refresh is the smallest wait the page has.
  int64_t MinWaitUs() const override { return 1; }
  void Yield() override { WaitForRefresh(); }
  bool FastForward(int64_t /*now_us*/) override { return fast_forward_ && !ended_; }
  // While fast-forwarding, one frame a refresh is shown: the first after it.
  bool PresentDue(int64_t now_us, bool fast_forward) override;
  void Present(const pc::Machine* machine, uint64_t frame_counter, const LineSet& changed) override;
  void AtBoundary(pc::Machine& machine, uint64_t) override { RunScriptWords(machine); }
  bool Busy() const override { return script_pending(); }
  void ShownChanged(const driver::Shown& shown) override { page_.Shown(shown); }

  // DOM keyboard events, by their `code` name. Browser repeats are ignored: the typematic
  // repeats a held key on the emulated clock, as the BIOS did.
  KeyUse KeyDown(std::string_view code, const KeyModifiers& modifiers, bool repeat);
  void KeyUp(std::string_view code);
  // The page lost the focus: no key is held any more, nor the fast-forward.
  void Blur();
  // The page's fast-forward (its key or its button) is held, or let go: the machine runs as
  // fast as it goes meanwhile, the run loop's fast-forward.
  void SetFastForward(bool held) { fast_forward_ = held; }
  // `notches` of the wheel over the reader: each a typed Down (toward the end, positive) or Up,
  // as this keyboard gives them, as the window's wheel does.
  void Wheel(int notches);
  // A click or tap on the text cell (`column`, `row`), from 0: the keys it stands for where it
  // landed (src/host/common/pointer_keys.h), typed; how many.
  int Click(int column, int row);
  // A drag in an article at `lines_per_frame` scan lines a frame up (toward the end): the
  // Down or Up presses that take the article's motion to that speed.
  void Drag(double lines_per_frame);

  // Queues the words of a key script to act on in real time; an error message for a bad word or
  // a dump word (dumps belong to the headless host; the page has shot() and state()).
  std::optional<std::string> QueueScript(std::string_view text);
  // Whether queued script words are still to act on.
  bool script_pending() const;

  // Ends the program at its next call into the machine.
  void Stop(int exit_code) { loop_.Stop(exit_code); }

  // The machine, from the start of Run on; nullptr before.
  pc::Machine* machine() { return machine_.get(); }
  uint64_t frames_shown() const { return frames_shown_; }
  bool ended() const { return ended_; }
  int exit_code() const { return exit_code_; }
  // Every key handed to the program, with the frame it went in at.
  const std::vector<DeliveredKey>& key_log() const { return loop_.key_log(); }

 private:
  void RunScriptWords(pc::Machine& machine);
  void WaitForRefresh();

  Page& page_;
  KeyboardKind keyboard_;
  RunLoop loop_{*this};
  std::unique_ptr<pc::Machine> machine_;
  // The frame on the page, as R, G, B, A bytes.
  std::vector<uint32_t> pixels_ = std::vector<uint32_t>(pc::Frame::kWidth * pc::Frame::kHeight);
  // The most lines a changed band has to be cut to its pixels that differ: four text rows.
  static constexpr int kCutBandLines = 64;
  // A band of that size as it is now, before it is compared with the one on the page.
  std::vector<uint32_t> band_ = std::vector<uint32_t>(pc::Frame::kWidth * kCutBandLines);
  std::vector<PixelRect> changed_;
  uint64_t frames_shown_ = 0;

  std::string held_code_;
  bool fast_forward_ = false;
  // The speed the last drag asked for, and the frame it asked at.
  static constexpr uint64_t kDragSettleFrames = 10;
  int drag_speed_ = 0;
  uint64_t drag_frame_ = 0;
  bool presented_since_refresh_ = false;
  int64_t last_refresh_us_ = 0;

  std::vector<ScriptWord> script_;
  size_t next_word_ = 0;
  uint64_t frames_to_wait_ = 0;
  bool waiting_for_end_ = false;

  bool ended_ = false;
  int exit_code_ = 0;
};

}  // namespace emag::host::web
