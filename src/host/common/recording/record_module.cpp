// The entry point of the recording module (libemag-record.so): the one symbol it exports, which
// the loader in record_file.cpp looks up once it has opened the module. The sink it returns is
// owned by the caller and destroyed through FrameSink's virtual destructor; the module stays
// loaded for the rest of the process.
#include <string>

#include "src/host/common/recording/record_file.h"

extern "C" __attribute__((visibility("default"))) emag::host::FrameSink* EmagOpenRecordSink(
    const char* path, int format, int scale, int four_by_three, std::string* error) {
  using emag::host::RecordFormat;
  emag::host::recording::RecordFileOptions options;
  options.scale = scale;
  options.four_by_three = four_by_three != 0;
  const auto chosen = static_cast<RecordFormat>(format);
  std::unique_ptr<emag::host::FrameSink> sink =
      chosen == RecordFormat::kGif
          ? emag::host::recording::OpenGifFile(path, options, *error)
          : emag::host::recording::OpenVideoFile(path, chosen, options, *error);
  return sink.release();
}
