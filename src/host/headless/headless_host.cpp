/*
 * Runs a program on a machine under a script, with frame boundaries as its only clock. Run takes
 * the words up to the first wait and then starts the program with this object as the machine's
 * host; OnFrameBoundary counts the waits down and lets RunWords go on to the next one. After the
 * program has ended, Run advances the frames itself for the words that are left. Recordings get
 * their frames through CaptureFrame. A failure is printed where it happens and kept in `failed_`,
 * which decides the exit status over all else.
 */
#include "src/host/headless/headless_host.h"

#include <ostream>
#include <system_error>

#include "src/common/png/png_file.h"
#include "src/common/visible_text.h"
#include "src/host/common/final_screen.h"
#include "src/host/common/state_json.h"
#include "src/host/headless/dump_file.h"

namespace emag::host::headless {

namespace {
// The dumps' sizes: the 200 rows the program clears and fills, and block 0 at 16 bytes a glyph.
constexpr size_t kMemDumpBytes = 32000;
constexpr size_t kFontGlyphs = 256;
// A glyph has a slot of 32 bytes, of which the dump takes the first 16: 256 * 16 = 4096 bytes in
// all.
constexpr size_t kFontDumpBytesPerGlyph = 16;
constexpr size_t kFontSlotBytes = 32;
}  // namespace

HeadlessHost::HeadlessHost(pc::MachineConfig config, HeadlessOptions options, std::ostream& out,
                           std::ostream& err)
    : machine_(std::move(config)), options_(std::move(options)), out_(out), err_(err) {
  machine_.set_standard_output(out_);
}

HeadlessHost::~HeadlessHost() {
  // Run takes the host off again when the machine returns; this also covers a run that an
  // exception left early.
  machine_.SetHost(nullptr);
}

int HeadlessHost::Run(const std::function<void(pc::Machine&)>& program) {
  // This status stands when the first words leave no wait pending: the program is then not started
  // at all.
  int status = kExitScriptRanOut;
  if (options_.record) {
    whole_run_ = StartRecording(*options_.record);
    if (!whole_run_) return kExitFailure;
  }
  RunWords();
  if (!failed_) CaptureFrame(machine_.frame());
  if (!failed_ && Waiting()) {
    phase_ = Phase::kRunning;
    machine_.SetHost(this);
    const int code = machine_.Run(program);
    machine_.SetHost(nullptr);
    // Set only when this host ended the run. Its status then replaces the program's code, and the
    // words that are left are not run.
    if (stop_status_) {
      status = *stop_status_;
    } else {
      status = code;
      // From here on RunWords drops keys, and wait:end no longer waits.
      phase_ = Phase::kEnded;
      waiting_for_end_ = false;
      // The frame the program ended in shows what it left on the display.
      CaptureFrame(machine_.frame());
      while (!failed_) {
        // The frame limit cuts waits short but not the script: once it is reached a wait:5 passes
        // without a frame, and the dumps after it are still written.
        while (frames_to_wait_ > 0 && machine_.frame() < options_.max_frames && !failed_) {
          --frames_to_wait_;
          machine_.AdvanceToNextFrame();
          CaptureFrame(machine_.frame());
        }
        frames_to_wait_ = 0;
        if (next_word_ >= options_.script.size()) break;
        RunWords();
      }
    }
  }
  // Recordings still open are finished after a failed run too. One whose capture failed was reset
  // there, so it is not finished or reported again.
  if (stretch_ && !FinishRecording(stretch_, stretch_path_)) failed_ = true;
  if (whole_run_ && !FinishRecording(whole_run_, *options_.record)) failed_ = true;
  if (options_.final_screen) out_ << FinalScreenText(machine_, options_.ansi_colours);
  out_.flush();
  return failed_ ? kExitFailure : status;
}

// The words due at this boundary run before the checks, so their dumps are written even if the run
// then stops here. With wait:2 pending, the first boundary leaves 1 and the second runs the next
// words. While only wait:end is pending the count stays 0 and no word runs.
void HeadlessHost::OnFrameBoundary(pc::Machine& /*machine*/, uint64_t frame) {
  if (frames_to_wait_ > 0 && --frames_to_wait_ == 0) RunWords();
  if (failed_) {
    Stop(kExitFailure);
  } else if (!Waiting()) {
    Stop(kExitScriptRanOut);
  } else if (frame >= options_.max_frames) {
    Stop(kExitMaxFrames);
  } else if (!CaptureFrame(frame)) {
    Stop(kExitFailure);
  }
}

void HeadlessHost::Stop(int status) {
  // Kept here as well because Run tells a stopped program from one that ended by this value.
  stop_status_ = status;
  machine_.Stop(status);
}

void HeadlessHost::RunWords() {
  using Kind = ScriptWord::Kind;
  while (next_word_ < options_.script.size()) {
    // The index moves on before the word acts, so after a return at a wait the next call begins
    // with the word behind it and no word runs twice.
    const ScriptWord& word = options_.script[next_word_++];
    switch (word.kind) {
      case Kind::kKey:
      case Kind::kCtrlBreak:
        if (phase_ != Phase::kEnded) PressScriptKey(word, machine_);
        break;
      case Kind::kWait:
      case Kind::kWaitEnd:
        // A wait that asks for nothing, such as wait:0, goes on to the next word within the same
        // boundary.
        if (TakeWait(word, phase_ != Phase::kEnded, frames_to_wait_, waiting_for_end_)) return;
        break;
      case Kind::kRecord:
        // The earlier recording must be finished before `stretch_path_` changes, since its
        // messages name that path.
        if (stretch_ && !FinishRecording(stretch_, stretch_path_)) {
          failed_ = true;
          return;
        }
        {
          std::error_code ignored;
          std::filesystem::create_directories(options_.out_dir, ignored);
        }
        stretch_path_ = options_.out_dir / word.file_name;
        stretch_ = StartRecording(stretch_path_);
        // The recording begins with the current frame. The caller may capture the same frame
        // number again once the words are done.
        if (!stretch_ || !CaptureFrame(machine_.frame())) {
          failed_ = true;
          return;
        }
        break;
      case Kind::kRecordStop:
        if (stretch_ && !FinishRecording(stretch_, stretch_path_)) {
          failed_ = true;
          return;
        }
        break;
      case Kind::kShot:
      case Kind::kMem:
      case Kind::kFont:
      case Kind::kState:
        if (!WriteDump(word)) {
          failed_ = true;
          return;
        }
        break;
    }
  }
}

bool HeadlessHost::WriteDump(const ScriptWord& word) {
  std::error_code error;
  // The error is not looked at: without the folder the write below fails and reports it.
  std::filesystem::create_directories(options_.out_dir, error);
  const std::filesystem::path path = options_.out_dir / word.file_name;
  switch (word.kind) {
    case ScriptWord::Kind::kShot: {
      // Made for the first shot and reused by later ones.
      if (!frame_) frame_ = std::make_unique<pc::Frame>();
      pc::RenderFrame(machine_.vga(), machine_.memory().text(), machine_.frame(), *frame_);
      const std::vector<uint8_t> png =
          common::EncodePng(frame_->pixels.data(), pc::Frame::kWidth, pc::Frame::kHeight);
      if (png.empty()) {
        err_ << common::VisibleText("emag: cannot write " + path.string() +
                                    ": the picture cannot be encoded")
             << "\n";
        return false;
      }
      return WriteFile(path, png.data(), png.size());
    }
    case ScriptWord::Kind::kMem:
      return WriteFile(path, machine_.memory().text().data(), kMemDumpBytes);
    case ScriptWord::Kind::kFont: {
      std::vector<uint8_t> font(kFontGlyphs * kFontDumpBytesPerGlyph);
      const auto& block = machine_.vga().font();
      for (size_t glyph = 0; glyph < kFontGlyphs; ++glyph) {
        // Packs the glyphs together: glyph 65 moves from byte 65 * 32 = 2080 of the block to byte
        // 65 * 16 = 1040 of the dump.
        std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(glyph * kFontSlotBytes),
                    kFontDumpBytesPerGlyph,
                    font.begin() + static_cast<std::ptrdiff_t>(glyph * kFontDumpBytesPerGlyph));
      }
      return WriteFile(path, font.data(), font.size());
    }
    case ScriptWord::Kind::kState: {
      const std::string json = StateJson(machine_);
      return WriteFile(path, json.data(), json.size());
    }
    default:
      return true;
  }
}

bool HeadlessHost::WriteFile(const std::filesystem::path& path, const void* data, size_t size) {
  if (const std::optional<std::string> failure = WriteDumpFile(path, data, size)) {
    err_ << common::VisibleText("emag: cannot write " + path.string() + ": " + *failure) << "\n";
    return false;
  }
  return true;
}

std::unique_ptr<Recording> HeadlessHost::StartRecording(const std::filesystem::path& path) {
  // This reason is printed when no opener was given; an opener that fails can put its own in its
  // place.
  std::string why = "this emag writes no recordings";
  std::unique_ptr<FrameSink> sink;
  if (options_.open_recording) sink = options_.open_recording(path, why);
  if (!sink) {
    err_ << common::VisibleText("emag: cannot record " + path.string() + ": " + why) << "\n";
    return nullptr;
  }
  return std::make_unique<Recording>(std::move(sink), machine_.frame());
}

bool HeadlessHost::CaptureFrame(uint64_t frame) {
  // Both recordings are tried even if the first fails. `options_.record` can be dereferenced below
  // because `whole_run_` is made only when it is set.
  for (auto* recording : {&whole_run_, &stretch_}) {
    if (*recording && !(*recording)->Capture(machine_, frame)) {
      const std::filesystem::path& path =
          recording == &whole_run_ ? *options_.record : stretch_path_;
      err_ << common::VisibleText("emag: cannot record " + path.string() + ": " +
                                  (*recording)->error())
           << "\n";
      recording->reset();
      failed_ = true;
    }
  }
  return !failed_;
}

// Needs a recording that is there, and leaves the caller's pointer null whether finishing worked
// or not. The error is read before the reset destroys its owner.
bool HeadlessHost::FinishRecording(std::unique_ptr<Recording>& recording,
                                   const std::filesystem::path& path) {
  const bool finished = recording->Finish(machine_);
  if (!finished)
    err_ << common::VisibleText("emag: cannot record " + path.string() + ": " + recording->error())
         << "\n";
  recording.reset();
  return finished;
}

int RunHeadless(const pc::MachineConfig& config, const std::function<void(pc::Machine&)>& program,
                const HeadlessOptions& options, std::ostream& out, std::ostream& err) {
  HeadlessHost host(config, options, out, err);
  return host.Run(program);
}

}  // namespace emag::host::headless
