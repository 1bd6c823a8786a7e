/*
 * Checks a recording's name, scale and memory need, then opens a sink in the separately loaded
 * encoder module and wraps it as a FrameSink. The name and scale are checked before the module is
 * loaded, so a refused request loads nothing. The module is reached through a table of functions,
 * which report a failure as text in a buffer the caller passes. The scale limits are worked out
 * from kRecordMemory, for the check and for its message alike.
 */
#include "src/host/common/recording/record_file.h"

#include <array>
#include <cstdio>
#include <vector>

#include "src/common/file_write.h"
#include "src/common/module/module.h"
#include "src/common/visible_text.h"
#include "src/host/common/recording/record_module.h"

namespace emag::host::recording {

namespace {

const EmagRecordModule* Table(const common::Module& module) {
  return reinterpret_cast<const EmagRecordModule*>(module.table);
}

const common::Module& LoadedModule() {
  // Loaded on the first call and kept for the rest of the run, a returned error included, so the
  // table references held by sinks stay valid.
  static const common::Module module = common::LoadModule(kRecordModule);
  return module;
}

// A sink of the module, through its table.
class ModuleSink final : public FrameSink {
 public:
  // Takes over `sink`, which the destructor closes; a copy would close it a second time, so
  // copying is deleted.
  ModuleSink(const EmagRecordModule& table, EmagRecordSink* sink) : table_(table), sink_(sink) {}
  ~ModuleSink() override { table_.close(sink_); }
  ModuleSink(const ModuleSink&) = delete;
  ModuleSink& operator=(const ModuleSink&) = delete;

  bool Add(uint64_t index, const uint32_t* pixels) override {
    return Kept(table_.add(sink_, index, pixels, reason_.data(), reason_.size()));
  }
  bool Finish(uint64_t end_index) override {
    return Kept(table_.finish(sink_, end_index, reason_.data(), reason_.size()));
  }
  const std::string& error() const override { return error_; }

 private:
  // A status of 0 is success; otherwise the text the module left in reason_ becomes error().
  bool Kept(int32_t status) {
    if (status == 0) return true;
    error_ = reason_.data();
    return false;
  }

  const EmagRecordModule& table_;
  EmagRecordSink* sink_;
  std::array<char, 8192> reason_{};
  std::string error_;
};

const RecordMemory& MemoryOf(RecordFormat format) {
  for (const RecordMemory& memory : kRecordMemory) {
    if (memory.format == format) return memory;
  }
  return kRecordMemory[0];
}

}  // namespace

// peak_mib counts from 0, so peak_mib[largest] is the need of the scale after `largest`, and
// testing kMaxScale first keeps the index inside the array. For .webm, 876 at scale 6 fits the
// budget of 900 and 1140 at scale 7 does not, so the result is 6. Scale 1 is accepted untested.
int LargestScale(RecordFormat format) {
  const RecordMemory& memory = MemoryOf(format);
  // Up to the first scale over the budget, even where a larger one would take less.
  int largest = 1;
  while (largest < kMaxScale && memory.peak_mib[largest] <= kRecordMemoryBudgetMiB) ++largest;
  return largest;
}

std::optional<std::string> ScaleRefusal(RecordFormat format, int scale) {
  if (scale <= LargestScale(format)) return std::nullopt;
  // MiB become decimal gigabytes: .mkv at scale 5 has 1223 MiB, printed as "1.3 GB". The index
  // needs a scale no larger than kMaxScale, which OpenRecordFile checks before it calls here.
  const double gigabytes = MemoryOf(format).peak_mib[scale - 1] * 1048576.0 / 1e9;
  char amount[32];
  std::snprintf(amount, sizeof amount, "%.1f GB", gigabytes);
  std::string line = "--record-scale " + std::to_string(scale) + " with " +
                     RecordExtension(format) + " would take about " + amount + " of memory; " +
                     RecordExtension(format) + " records up to scale " +
                     std::to_string(LargestScale(format));
  // Then the others, by the scale they reach, largest first: ".mp4 and .gif up to 8".
  for (int reach = kMaxScale; reach >= 1; --reach) {
    std::vector<const char*> names;
    for (const RecordMemory& memory : kRecordMemory) {
      // For .mkv the line goes on after "up to scale 4" with ", .mp4 and .gif up to 8, .webm up to
      // 6"; a reach that no other format has adds nothing.
      if (memory.format != format && LargestScale(memory.format) == reach) {
        names.push_back(RecordExtension(memory.format));
      }
    }
    if (names.empty()) continue;
    line += ", ";
    for (size_t i = 0; i < names.size(); ++i) {
      if (i > 0) line += i + 1 == names.size() ? " and " : ", ";
      line += names[i];
    }
    line += " up to " + std::to_string(reach);
  }
  return line;
}

std::optional<std::string> RecordModuleMissing() {
  const common::Module& module = LoadedModule();
  if (module.table != nullptr) return std::nullopt;
  return module.error;
}

std::unique_ptr<FrameSink> OpenRecordFile(const std::filesystem::path& path,
                                          const RecordFileOptions& options, std::string& error,
                                          std::ostream& notes) {
  const auto format = RecordFormatFor(path);
  if (!format) {
    error = "the name ends in none of " + std::string(RecordExtensions());
    return nullptr;
  }
  if (options.scale < 1 || options.scale > kMaxScale) {
    error = "the scale is a whole factor from 1 to " + std::to_string(kMaxScale);
    return nullptr;
  }
  if (auto refused = ScaleRefusal(*format, options.scale)) {
    error = *refused;
    return nullptr;
  }
  const common::Module& module = LoadedModule();
  if (module.table == nullptr) {
    error = module.error;
    return nullptr;
  }
  // Leftovers are only reported, not removed, and only once the checks above have passed.
  for (const std::filesystem::path& left : common::LeftOverTemporaries(path, kPartialTag)) {
    notes << "emag: note: " << common::VisibleText(left.string())
          << ": a partial recording left by an emag run that was killed; it can be removed\n";
  }
  const EmagRecordModule& table = *Table(module);
  std::array<char, 8192> reason{};
  // The format crosses as its enum number, so the order of RecordFormat's values is something the
  // module has to agree on.
  EmagRecordSink* sink = table.open(path.c_str(), static_cast<int32_t>(*format), options.scale,
                                    options.four_by_three ? 1 : 0, reason.data(), reason.size());
  if (sink == nullptr) {
    error = reason.data();
    return nullptr;
  }
  return std::make_unique<ModuleSink>(table, sink);
}

RecordingOpener RecordFileOpener(const RecordFileOptions& options, std::ostream& notes) {
  // The options are copied but `notes` is held by reference, so the stream must outlive the
  // opener.
  return [options, &notes](const std::filesystem::path& path, std::string& error) {
    return OpenRecordFile(path, options, error, notes);
  };
}

}  // namespace emag::host::recording
