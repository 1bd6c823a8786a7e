// The recording module's side of its interface (record_module.h): the one symbol it exports,
// the table `emag_record_module`, whose calls wrap the file sinks of this module. Nothing is
// thrown across: a failure, an allocation's included, becomes the call's reason.
#include "src/host/common/recording/record_module.h"

#include <exception>
#include <memory>
#include <new>
#include <string>

#include "src/host/common/recording/record_file.h"

namespace emag::host::recording {
namespace {

static_assert(kEmagRecordMp4 == static_cast<int32_t>(RecordFormat::kMp4) &&
              kEmagRecordWebm == static_cast<int32_t>(RecordFormat::kWebm) &&
              kEmagRecordMkv == static_cast<int32_t>(RecordFormat::kMkv) &&
              kEmagRecordGif == static_cast<int32_t>(RecordFormat::kGif));

// What the table's sink pointer points at.
struct Sink {
  std::unique_ptr<FrameSink> sink;
};

// Runs `call` (which returns whether it worked) with what it throws turned into its reason.
template <typename Call>
bool Guarded(Call call, std::string& why) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    why = "out of memory";
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
    why = "an unexpected failure in the encoders";
  }
  return false;
}

EmagRecordSink* Open(const char* path, int32_t format, int32_t scale, int32_t four_by_three,
                     char* error, size_t error_size) {
  if (format < kEmagRecordMp4 || format > kEmagRecordGif) {
    common::CopyModuleText("no such recording format", error, error_size);
    return nullptr;
  }
  std::string why;
  std::unique_ptr<Sink> opened;
  const bool ok = Guarded(
      [&] {
        RecordFileOptions options;
        options.scale = scale;
        options.four_by_three = four_by_three != 0;
        const auto chosen = static_cast<RecordFormat>(format);
        auto sink = chosen == RecordFormat::kGif ? OpenGifFile(path, options, why)
                                                 : OpenVideoFile(path, chosen, options, why);
        if (sink == nullptr) return false;
        opened = std::make_unique<Sink>(Sink{std::move(sink)});
        return true;
      },
      why);
  if (!ok) {
    common::CopyModuleText(why, error, error_size);
    return nullptr;
  }
  return reinterpret_cast<EmagRecordSink*>(opened.release());
}

Sink& Of(EmagRecordSink* sink) {
  return *reinterpret_cast<Sink*>(sink);
}

int32_t Add(EmagRecordSink* sink, uint64_t index, const uint32_t* pixels, char* error,
            size_t error_size) {
  FrameSink& frames = *Of(sink).sink;
  std::string why;
  if (Guarded([&] { return frames.Add(index, pixels); }, why)) return 0;
  common::CopyModuleText(why.empty() ? frames.error() : why, error, error_size);
  return 1;
}

int32_t Finish(EmagRecordSink* sink, uint64_t end_index, char* error, size_t error_size) {
  FrameSink& frames = *Of(sink).sink;
  std::string why;
  if (Guarded([&] { return frames.Finish(end_index); }, why)) return 0;
  common::CopyModuleText(why.empty() ? frames.error() : why, error, error_size);
  return 1;
}

void Close(EmagRecordSink* sink) {
  delete reinterpret_cast<Sink*>(sink);
}

}  // namespace
}  // namespace emag::host::recording

extern "C" __attribute__((visibility("default"))) const EmagRecordModule emag_record_module = {
    {emag::host::recording::kEmagRecordAbi, static_cast<uint32_t>(sizeof(EmagRecordModule))},
    emag::host::recording::Open,
    emag::host::recording::Add,
    emag::host::recording::Finish,
    emag::host::recording::Close,
};
