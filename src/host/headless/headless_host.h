// The headless host: the program on virtual time, driven by a key script.
//
// The machine runs as fast as it can; frames are rendered only when a script word asks for
// one. The script's first words act before the program's first instruction. Keys go into the
// BIOS buffer at once; wait:N hands the machine N frame boundaries, wait:end every boundary
// until the program ends. When the script runs out while the program still runs, the host stops
// it. Once the program has ended, the rest of the script acts on the stopped machine: time
// passes, dumps are written, keys are ignored. When the run stops, the final screen goes to the
// output stream.
//
// A recording (--record, or the words record:NAME and record:stop) takes the frame of every
// boundary it spans, each the picture a shot taken there would be; the whole run's recording
// begins before the program's first instruction and ends with the run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <vector>

#include "src/host/common/exit_status.h"
#include "src/host/common/recording.h"
#include "src/host/common/script.h"
#include "src/pc/machine.h"
#include "src/pc/scanout.h"

namespace emag::host::headless {

inline constexpr uint64_t kDefaultMaxFrames = 1'000'000;

struct HeadlessOptions {
  std::vector<ScriptWord> script;
  std::filesystem::path out_dir = ".";
  // No more than this many frames pass in the whole run, after the program's end too.
  uint64_t max_frames = kDefaultMaxFrames;
  bool final_screen = true;
  bool ansi_colours = false;
  // A recording of the whole run into this file.
  std::optional<std::filesystem::path> record;
  // Opens the recordings' files; without it, a recording fails with a message.
  RecordingOpener open_recording;
};

class HeadlessHost : public pc::Host {
 public:
  // `out` takes the program's standard output and the final screen, `err` the host's messages.
  HeadlessHost(pc::MachineConfig config, HeadlessOptions options, std::ostream& out,
               std::ostream& err);
  ~HeadlessHost() override;

  // Runs the script and the program and returns emag's exit status: the program's exit code
  // when it ended, or one of the kExit values.
  int Run(const std::function<void(pc::Machine&)>& program);

  pc::Machine& machine() { return machine_; }

  void OnFrameBoundary(pc::Machine& machine, uint64_t frame) override;

 private:
  enum class Phase { kBeforeStart, kRunning, kEnded };
  // Acts on words until one hands time to the machine or the script ends.
  void RunWords();
  bool Waiting() const { return frames_to_wait_ > 0 || waiting_for_end_; }
  void Stop(int status);
  bool WriteDump(const ScriptWord& word);
  bool WriteFile(const std::filesystem::path& path, const void* data, size_t size);
  // Starts a recording of `path` at the machine's frame; null after a message.
  std::unique_ptr<Recording> StartRecording(const std::filesystem::path& path);
  // Every recording takes the frame of boundary `frame`; false after a message.
  bool CaptureFrame(uint64_t frame);
  bool FinishRecording(std::unique_ptr<Recording>& recording, const std::filesystem::path& path);

  pc::Machine machine_;
  HeadlessOptions options_;
  std::ostream& out_;
  std::ostream& err_;
  Phase phase_ = Phase::kBeforeStart;
  size_t next_word_ = 0;
  uint64_t frames_to_wait_ = 0;
  bool waiting_for_end_ = false;
  bool failed_ = false;
  std::optional<int> stop_status_;
  std::unique_ptr<pc::Frame> frame_;      // made at the first shot
  std::unique_ptr<Recording> whole_run_;  // --record
  std::unique_ptr<Recording> stretch_;    // record:NAME
  std::filesystem::path stretch_path_;
};

// Runs `program` on a machine made from `config` under the headless host.
int RunHeadless(const pc::MachineConfig& config, const std::function<void(pc::Machine&)>& program,
                const HeadlessOptions& options, std::ostream& out, std::ostream& err);

}  // namespace emag::host::headless
