// Reading inputs and writing outputs the same way for every subcommand: an input is a regular
// file (or standard input where the command reads a stream), and an output is written whole or
// not at all, never through a symlink or over a device, and never over one of the inputs.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "src/common/bounded_file.h"
#include "src/common/file_write.h"

namespace emag::dat {

// No input a reader can use comes near this; it keeps a wrong argument from filling memory.
inline constexpr uintmax_t kMaxInputBytes = 64u << 20;

// What the temporary files of emag-dat's outputs are tagged with (common::AtomicFile): a
// temporary file is ".NAME.emag-dat-PID-XXXXXX" beside the output.
inline constexpr char kTempTag[] = "emag-dat";

// Whether "-" names standard input (or output) for a command.
enum class StandardStream { kRefused, kAllowed };

// The whole file, at most kMaxInputBytes. Anything but a regular file (followed through
// symlinks) is refused without reading it, and a FIFO is never waited on. With kAllowed, "-"
// reads standard input to its end. Fails with an InputError naming the file.
std::vector<uint8_t> ReadInputFile(const std::filesystem::path& path,
                                   StandardStream stdin_rule = StandardStream::kRefused);
// The same for a command that reads many files in turn: the bytes are read into `buffer`,
// where they stay until the next read into it. "-" is refused.
void ReadInputFile(const std::filesystem::path& path, common::ReadBuffer& buffer);

// An output being written: a common::AtomicFile (hidden, and named so that a left-over one
// after a kill can be told as emag-dat's own), put in place by Commit(). An interrupt,
// termination or hang-up while it is open removes the temporary file; so does the destructor
// without Commit(). "-" writes to standard output straight away.
class OutputFile {
 public:
  // Refuses (UsageError) an output that exists and is not a regular file (a symlink, even to
  // a file, is not replaced), an existing file without `force`, and an output that is the same
  // file as one of `inputs`. A replaced file keeps its permission bits.
  OutputFile(std::filesystem::path path, bool force,
             const std::vector<std::filesystem::path>& inputs,
             StandardStream stdout_rule = StandardStream::kAllowed);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Refuses an input found after the output was opened (say, an item of a list file) that is
  // the file being replaced.
  void CheckInput(const std::filesystem::path& input) const;
  void Write(const uint8_t* data, size_t size);
  void Write(const std::vector<uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
  // Flushes the data to the disk and puts the file in place.
  void Commit();

  bool to_stdout() const { return to_stdout_; }

 private:
  std::filesystem::path path_;
  common::AtomicFile file_;
  bool to_stdout_ = false;
};

// An OutputFile written with `bytes` and committed.
void WriteOutputFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                     bool force, const std::vector<std::filesystem::path>& inputs,
                     StandardStream stdout_rule = StandardStream::kAllowed);

// Whether `name` (a file name, no folder) is a temporary file of an OutputFile whose process
// is gone: what a kill in the middle of a write leaves behind.
bool IsLeftOverTemporary(const std::string& name);

}  // namespace emag::dat
