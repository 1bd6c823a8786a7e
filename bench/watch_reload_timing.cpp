// Live preview's reload, timed: the issue of MANIFEST is watched while keys go in on virtual
// time for MINUTES (menus, the first article opened, scrolled and closed, over and over); then
// the first article is opened, its source saved with FIND replaced by REPLACE, and the time is
// taken from the save to the reader showing the changed article, and of its parts: the
// rebuild, and the replay of the run's keys on the new machine.
//
// Usage: emag_watch_reload_timing MANIFEST SOURCE FIND REPLACE MINUTES...
// Prints one line per point of the run: "MINUTES keys=N frames=N save_to_show_ms=X
// rebuild_ms=X replay_ms=X shown=yes|no" (shown: the changed text is on screen, on the row the
// old text was on).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "src/app/watch.h"
#include "src/driver/program.h"
#include "src/host/common/final_screen.h"
#include "src/host/common/run_loop.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kEsc = 0x011B;
constexpr uint16_t kDown = 0x5000;
constexpr uint16_t kUp = 0x4800;
constexpr uint16_t kRight = 0x4D00;
constexpr uint16_t kLeft = 0x4B00;

class TimedHost : public emag::host::RealTimeHost {
 public:
  int64_t NowUs() override { return now_us; }
  void WaitUntil(int64_t until_us, bool) override { now_us = until_us; }
  void ReadInput() override {}
  void Present(const emag::pc::Machine* machine, uint64_t, const emag::host::LineSet&) override {
    if (machine == nullptr) return;
    if (!saved) {
      before = emag::host::FinalScreenText(*machine, false);
      return;
    }
    if (shown_at) return;
    shown_at = Clock::now();
    after = emag::host::FinalScreenText(*machine, false);
    loop.Stop(0);
  }
  void AtBoundary(emag::pc::Machine&, uint64_t frame) override {
    const auto act = keys.find(frame);
    if (act != keys.end()) loop.KeyTyped(act->second);
    if (frame == save_frame) {
      saved_at = Clock::now();
      saved = true;
      save();
    }
  }

  int64_t now_us = 0;
  std::map<uint64_t, uint16_t> keys;
  uint64_t save_frame = 0;
  std::function<void()> save;
  bool saved = false;
  Clock::time_point saved_at;
  std::optional<Clock::time_point> shown_at;
  std::string before;
  std::string after;
  emag::host::RunLoop loop{*this};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s MANIFEST SOURCE FIND REPLACE MINUTES...\n", argv[0]);
    return 2;
  }
  const std::string manifest = argv[1];
  const std::string source = argv[2];
  const std::string find = argv[3];
  const std::string replace = argv[4];
  const std::string original = ReadAll(source);
  std::string changed = original;
  const size_t at = changed.find(find);
  if (at == std::string::npos) {
    std::fprintf(stderr, "%s does not hold \"%s\"\n", source.c_str(), find.c_str());
    return 2;
  }
  changed.replace(at, find.size(), replace);
  int status = 0;
  for (int arg = 5; arg < argc; ++arg) {
    const double minutes = std::atof(argv[arg]);
    WriteAll(source, original);
    std::string error;
    std::unique_ptr<emag::app::IssueWatch> watch =
        emag::app::IssueWatch::Open(manifest, {}, nullptr, error);
    if (!watch) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    TimedHost host;
    host.loop.WatchIssue(watch.get());
    // The intro, then a cycle of about ten seconds: the first article opened, scrolled down and
    // up, closed, and the menus walked right and back.
    const uint64_t end = static_cast<uint64_t>(minutes * 60 * emag::pc::kFramesPerSecond);
    uint64_t frame = 1500;
    host.keys[frame] = kEnter;
    const std::vector<std::pair<uint64_t, uint16_t>> cycle = {
        {150, kEnter}, {150, kDown}, {60, kDown}, {90, kUp}, {60, kUp},   {90, kEsc},
        {60, kRight},  {30, kRight}, {30, kDown}, {30, kUp}, {30, kLeft}, {30, kLeft}};
    uint64_t cycle_frames = 0;
    for (const auto& [gap, key] : cycle) cycle_frames += gap;
    while (frame + cycle_frames + 400 < end) {
      for (const auto& [gap, key] : cycle) host.keys[frame += gap] = key;
    }
    // The first article opened where the run ends, and saved changed once it rests.
    host.keys[frame += 150] = kEnter;
    host.save_frame = std::max(end, frame + 250);
    host.save = [&] { WriteAll(source, changed); };
    Clock::time_point started;
    const std::function<void(emag::pc::Machine&)> program = [&](emag::pc::Machine& machine) {
      started = Clock::now();
      emag::driver::RunProgram(machine, *watch->frame());
    };
    std::unique_ptr<emag::pc::Machine> machine;
    emag::host::RunRestarting(host.loop, watch->config(), program, machine);
    WriteAll(source, original);
    if (!host.shown_at) {
      std::printf("%g keys=%zu shown=no\n", minutes, host.loop.key_log().size());
      status = 1;
      continue;
    }
    // The changed text is where the old one was: the screens differ only by the change.
    std::string expected = host.before;
    const size_t old_at = expected.find(find);
    bool shown = old_at != std::string::npos;
    if (shown) {
      expected.replace(old_at, find.size(), replace);
      shown = expected == host.after;
    }
    if (!shown) status = 1;
    std::printf(
        "%g keys=%zu frames=%llu save_to_show_ms=%.1f rebuild_ms=%.1f replay_ms=%.1f "
        "shown=%s\n",
        minutes, host.loop.key_log().size(), static_cast<unsigned long long>(host.save_frame),
        MsSince(host.saved_at, *host.shown_at), MsSince(host.saved_at, started),
        MsSince(started, *host.shown_at), shown ? "yes" : "no");
  }
  return status;
}
