#include "src/host/headless/headless_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <sstream>

#include "src/common/png/png_file.h"
#include "tests/e2e/dumps.h"
#include "tests/e2e/fixtures.h"

namespace emag::host::headless {
namespace {

constexpr int kReaderExitCode = 7;

// A small program: it reads keys through the BIOS and logs each word with the frame it was
// read in, until Esc, when it ends with exit code 7.
struct KeyLog {
  std::vector<std::pair<uint16_t, uint64_t>> keys;
  bool started = false;
};

std::function<void(pc::Machine&)> KeyReader(KeyLog& log) {
  return [&log](pc::Machine& machine) {
    log.started = true;
    for (;;) {
      pc::Regs regs;
      regs.ax = 0x1000;  // int 16h, AH=10h: read a key, waiting for one
      machine.Int(0x16, regs);
      log.keys.emplace_back(regs.ax, machine.frame());
      if (regs.ax == 0x011B) machine.run_time().Halt(kReaderExitCode);
    }
  };
}

struct ScriptRun {
  int status = -1;
  uint64_t frames = 0;
  std::string out;
  std::string err;
};

ScriptRun RunScript(const std::string& script, KeyLog& log, uint64_t max_frames = kDefaultMaxFrames,
                    const std::filesystem::path& out_dir = ".") {
  ParsedScript parsed = ParseScript(script);
  EXPECT_FALSE(parsed.error);
  HeadlessOptions options;
  options.script = parsed.words;
  options.max_frames = max_frames;
  options.out_dir = out_dir;
  std::ostringstream out;
  std::ostringstream err;
  HeadlessHost host({}, options, out, err);
  ScriptRun run;
  run.status = host.Run(KeyReader(log));
  run.frames = host.machine().frame();
  run.out = out.str();
  run.err = err.str();
  return run;
}

using Keys = std::vector<std::pair<uint16_t, uint64_t>>;

TEST(HeadlessHost, KeysArriveBeforeTheFirstInstructionAndAfterEachWait) {
  KeyLog log;
  const ScriptRun run = RunScript("a B wait:3 1 wait:2 esc wait:end", log);
  EXPECT_EQ(run.status, kReaderExitCode);
  EXPECT_EQ(log.keys, (Keys{{0x1E61, 0}, {0x3062, 0}, {0x0231, 3}, {0x011B, 5}}));
  EXPECT_EQ(run.frames, 5u);
}

TEST(HeadlessHost, HowARunStopsEarly) {
  const struct {
    const char* script;
    uint64_t max_frames;
    int status;
    uint64_t frames;
  } kCases[] = {
      {"wait:5", kDefaultMaxFrames, kExitScriptRanOut, 5},
      {"wait:2 a wait:3", kDefaultMaxFrames, kExitScriptRanOut, 5},
      {"wait:end", 10, kExitMaxFrames, 10},
      {"wait:20 esc", 10, kExitMaxFrames, 10},
      // At the boundary where both happen, the script's end is what stopped the run.
      {"wait:10", 10, kExitScriptRanOut, 10},
  };
  for (const auto& c : kCases) {
    KeyLog log;
    const ScriptRun run = RunScript(c.script, log, c.max_frames);
    EXPECT_EQ(run.status, c.status) << c.script;
    EXPECT_EQ(run.frames, c.frames) << c.script;
    EXPECT_TRUE(log.started) << c.script;
    // The final screen is written however the run stops.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 25) << c.script;
  }
}

TEST(HeadlessHost, AScriptWithNothingToWaitForNeverStartsTheProgram) {
  for (const char* script : {"", "a b", "state:s.json"}) {
    e2e::TempDir dir;
    KeyLog log;
    const ScriptRun run = RunScript(script, log, kDefaultMaxFrames, dir.path());
    EXPECT_EQ(run.status, kExitScriptRanOut) << script;
    EXPECT_FALSE(log.started) << script;
  }
}

TEST(HeadlessHost, AfterTheEndTimePassesDumpsWorkAndKeysAreIgnored) {
  e2e::TempDir dir;
  KeyLog log;
  const ScriptRun run = RunScript("wait:2 esc wait:end wait:4 a ctrl-break state:s.json", log,
                                  kDefaultMaxFrames, dir.path());
  EXPECT_EQ(run.status, kReaderExitCode);
  const e2e::Json state = e2e::ReadJson(dir / "s.json");
  EXPECT_EQ(state["frame"].Int(), 6);
  EXPECT_EQ(state["key_buffer"].size(), 0u);
  EXPECT_TRUE(state["program_ended"].Bool());
  EXPECT_EQ(state["exit_code"].Int(), kReaderExitCode);

  // --max-frames bounds the time after the end too, and the status stays the program's.
  KeyLog bounded_log;
  const ScriptRun bounded =
      RunScript("esc wait:end wait:50 state:s.json", bounded_log, 20, dir.path());
  EXPECT_EQ(bounded.status, kReaderExitCode);
  EXPECT_EQ(e2e::ReadJson(dir / "s.json")["frame"].Int(), 20);
}

TEST(HeadlessHost, CtrlBreakAndAFullBuffer) {
  e2e::TempDir dir;
  KeyLog log;
  // Fifteen keys fill the buffer; the sixteenth is lost, as the BIOS loses it.
  std::string script;
  for (int i = 0; i < 16; ++i) script += "key:" + std::to_string(1000 + i) + " ";
  RunScript(script + "state:full.json a ctrl-break state:break.json", log, kDefaultMaxFrames,
            dir.path());
  const std::vector<int64_t> full = e2e::ReadJson(dir / "full.json")["key_buffer"].Ints();
  ASSERT_EQ(full.size(), 15u);
  EXPECT_EQ(full.front(), 0x1000);
  EXPECT_EQ(full.back(), 0x1014);
  EXPECT_EQ(e2e::ReadJson(dir / "break.json")["key_buffer"].Ints(), (std::vector<int64_t>{0}));
}

// Draws a bright red solid block at row 1, column 1 and a bright green one under it, moves
// the display start one row down, places the cursor, sets DAC entry 100, then waits for Esc.
void Painter(pc::Machine& machine) {
  const uint8_t red[] = {0xDB, 0x0C};
  const uint8_t green[] = {0xDB, 0x0A};
  machine.memory().CopyToText(0, red, sizeof red);
  machine.memory().CopyToText(160, green, sizeof green);
  machine.memory().Write8(pc::kTextSegment, 31999, 0x5A);
  pc::Regs regs;
  regs.ax = 0x0200;  // int 10h, AH=02h: cursor to row 5 (from 0), column 9
  regs.dx = 0x0509;
  machine.Int(0x10, regs);
  machine.Out16(pc::port::kCrtcIndex, 0x500D);  // start address low = 50h
  machine.Out8(pc::port::kDacWriteIndex, 100);
  for (uint8_t component : std::array<uint8_t, 3>{0x11, 0x22, 0x33}) {
    machine.Out8(pc::port::kDacData, component);
  }
  for (;;) {
    regs.ax = 0x1000;
    machine.Int(0x16, regs);
    if (regs.ax == 0x011B) machine.run_time().Halt(0);
  }
}

TEST(HeadlessHost, DumpsShowTheMachineAsItIs) {
  e2e::TempDir dir;
  HeadlessOptions options;
  options.script =
      ParseScript("wait:1 mem:m.bin font:f.bin shot:s.png state:s.json esc wait:end").words;
  options.out_dir = dir / "new" / "out";  // made when missing
  std::ostringstream out;
  std::ostringstream err;
  HeadlessHost host({}, options, out, err);
  ASSERT_EQ(host.Run(Painter), 0) << err.str();

  const std::vector<uint8_t> mem = e2e::ReadBytes(options.out_dir / "m.bin");
  ASSERT_EQ(mem.size(), 32000u);
  EXPECT_EQ(mem[0], 0xDB);
  EXPECT_EQ(mem[1], 0x0C);
  EXPECT_EQ(mem[31999], 0x5A);

  const std::vector<uint8_t> font = e2e::ReadBytes(options.out_dir / "f.bin");
  ASSERT_EQ(font.size(), 4096u);
  const auto& block0 = host.machine().vga().font();
  for (int line = 0; line < 16; ++line) {
    EXPECT_EQ(font[0x41 * 16 + line], block0[0x41 * 32 + line]) << line;
    EXPECT_EQ(font[0xDB * 16 + line], 0xFF) << line;
  }

  const auto shot = common::ReadPng(options.out_dir / "s.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 720);
  EXPECT_EQ(shot->height, 400);
  // The start address moved 50h cells (one row) down: the green block is at the top left.
  EXPECT_EQ(shot->pixels[0], 0x55FF55u);
  EXPECT_EQ(shot->pixels[15 * 720 + 7], 0x55FF55u);

  const e2e::Json state = e2e::ReadJson(options.out_dir / "s.json");
  for (const char* key : {"frame", "video_mode", "start_address", "preset_row_scan", "pel_panning",
                          "line_compare", "latched", "crtc", "attribute", "cursor", "blink_enabled",
                          "dac", "key_buffer", "program_ended", "exit_code"}) {
    EXPECT_TRUE(state.Has(key)) << key;
  }
  EXPECT_EQ(state["frame"].Int(), 1);
  EXPECT_EQ(state["video_mode"].Int(), 3);
  EXPECT_EQ(state["start_address"].Int(), 0x50);
  EXPECT_EQ(state["latched"]["start_address"].Int(), 0x50);
  EXPECT_EQ(state["pel_panning"].Int(), 8);
  EXPECT_EQ(state["line_compare"].Int(), 0x3FF);
  EXPECT_EQ(state["crtc"].size(), 25u);
  EXPECT_EQ(state["crtc"][0x0A].Int(), 0x0D);
  EXPECT_EQ(state["attribute"].size(), 21u);
  EXPECT_EQ(state["cursor"]["column"].Int(), 10);
  EXPECT_EQ(state["cursor"]["row"].Int(), 6);
  EXPECT_EQ(state["cursor"]["start"].Int(), 13);
  EXPECT_EQ(state["cursor"]["end"].Int(), 14);
  EXPECT_TRUE(state["cursor"]["visible"].Bool());
  EXPECT_EQ(state["cursor"]["shape"].Int(), 0x0607);
  EXPECT_TRUE(state["blink_enabled"].Bool());
  ASSERT_EQ(state["dac"].size(), 256u);
  EXPECT_EQ(state["dac"][100].Ints(), (std::vector<int64_t>{0x11, 0x22, 0x33}));
  EXPECT_EQ(state["dac"][7].Ints(), (std::vector<int64_t>{0x2A, 0x2A, 0x2A}));
  EXPECT_FALSE(state["program_ended"].Bool());
  EXPECT_TRUE(state["exit_code"].IsNull());
}

TEST(HeadlessHost, ADumpThatCannotBeWrittenEndsTheRun) {
  e2e::TempDir dir;
  e2e::WriteBytes(dir / "file", {1});
  KeyLog log;
  const ScriptRun run =
      RunScript("wait:3 mem:m.bin wait:end", log, kDefaultMaxFrames, dir / "file");
  EXPECT_EQ(run.status, kExitFailure);
  EXPECT_EQ(run.frames, 3u);
  EXPECT_NE(run.err.find("cannot write"), std::string::npos);
}

// Every dump goes where its name says only when that is a new or a regular file; anything else
// found there stays as it was, and the run ends with status 1 and says what is in the way.
TEST(HeadlessHost, DumpsWriteOnlyRegularFilesAndNeverThroughALinkOrIntoAFifo) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    // Puts the thing at `path`; false when it cannot be made here (a device without root).
    std::function<bool(const fs::path& path, const fs::path& dir)> make;
    const char* refusal;  // nullptr: the dump is written
  };
  const std::vector<Case> cases = {
      {"nothing", [](const fs::path&, const fs::path&) { return true; }, nullptr},
      {"a regular file, longer than the dump",
       [](const fs::path& path, const fs::path&) {
         e2e::WriteBytes(path, std::vector<uint8_t>(100'000, 0xEE));
         return true;
       },
       nullptr},
      {"a symbolic link to a regular file",
       [](const fs::path& path, const fs::path& dir) {
         e2e::WriteBytes(dir / "target", {1, 2, 3});
         fs::create_symlink(dir / "target", path);
         return true;
       },
       "a symbolic link"},
      {"a symbolic link to nothing",
       [](const fs::path& path, const fs::path& dir) {
         fs::create_symlink(dir / "missing", path);
         return true;
       },
       "a symbolic link"},
      {"a FIFO",
       [](const fs::path& path, const fs::path&) { return ::mkfifo(path.c_str(), 0644) == 0; },
       "a FIFO"},
      {"a device",
       [](const fs::path& path, const fs::path&) {
         return ::geteuid() == 0 && ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
       },
       "a character device"},
      {"a directory",
       [](const fs::path& path, const fs::path&) { return fs::create_directory(path); },
       "a directory"},
  };
  for (const char* dump : {"mem", "shot", "font", "state"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(dump) + " over " + c.what);
      e2e::TempDir dir;
      const fs::path path = dir / "dump";
      if (!c.make(path, dir.path())) {
        ASSERT_STRNE(c.what, "a FIFO");
        continue;
      }
      struct stat before {};
      ASSERT_EQ(::lstat(path.c_str(), &before) == 0, std::string(c.what) != "nothing");
      // Open for reading, a FIFO would take what a faulty writer sends instead of holding it.
      const int reader =
          S_ISFIFO(before.st_mode) ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;

      KeyLog log;
      const ScriptRun run =
          RunScript("wait:1 " + std::string(dump) + ":dump wait:end", log, 5, dir.path());
      struct stat after {};
      ASSERT_EQ(::lstat(path.c_str(), &after), 0);
      if (!c.refusal) {
        EXPECT_EQ(run.status, kExitMaxFrames) << run.err;
        EXPECT_TRUE(S_ISREG(after.st_mode));
        const std::vector<uint8_t> bytes = e2e::ReadBytes(path);
        EXPECT_FALSE(bytes.empty());
        EXPECT_LT(bytes.size(), 100'000u);
        EXPECT_NE(bytes.back(), 0xEE);
        continue;
      }
      EXPECT_EQ(run.status, kExitFailure);
      EXPECT_NE(run.err.find("cannot write " + path.string() + ": it is " + c.refusal +
                             ", not a regular file"),
                std::string::npos)
          << run.err;
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_ino, before.st_ino);
      if (fs::exists(dir / "target")) {
        EXPECT_EQ(e2e::ReadBytes(dir / "target"), (std::vector<uint8_t>{1, 2, 3}));
      }
      EXPECT_FALSE(fs::exists(dir / "missing"));
      if (reader >= 0) {
        char byte;
        EXPECT_LE(::read(reader, &byte, 1), 0);
        ::close(reader);
      }
    }
  }
}

}  // namespace
}  // namespace emag::host::headless
