#include "src/host/common/recording/record_file.h"

namespace emag::host::recording {

std::unique_ptr<FrameSink> OpenRecordFile(const std::filesystem::path& path,
                                          const RecordFileOptions& options, std::string& error) {
  const auto format = RecordFormatFor(path);
  if (!format) {
    error = "the name ends in none of " + std::string(RecordExtensions());
    return nullptr;
  }
  if (options.scale < 1 || options.scale > kMaxScale) {
    error = "the scale is a whole factor from 1 to " + std::to_string(kMaxScale);
    return nullptr;
  }
  if (*format == RecordFormat::kGif) return OpenGifFile(path, options, error);
  return OpenVideoFile(path, *format, options, error);
}

RecordingOpener RecordFileOpener(const RecordFileOptions& options) {
  return [options](const std::filesystem::path& path, std::string& error) {
    return OpenRecordFile(path, options, error);
  };
}

}  // namespace emag::host::recording
