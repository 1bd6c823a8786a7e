// The interface of the recording module (libemag-record.so), as both sides see it: the table
// the module exports as `emag_record_module`, in C types only (src/common/module/module.h says
// why). record_module.cpp is the module's side, record_file.cpp the loader's.
//
// A sink is opened for one file and closed once; between, `add` and `finish` work as
// FrameSink's Add and Finish. `pixels` is one picture of 720x400 cells of 0x00RRGGBB, row after
// row. Each call that can fail writes its one-line reason into `error` (of `error_size` bytes).
// A sink closed without a finished `finish` leaves no file behind. Any change to this table,
// to the meaning of a call or to the picture's layout moves kEmagRecordAbi.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "src/common/module/module.h"

extern "C" {

struct EmagRecordSink;  // the module's own

// The formats as `open` takes them.
enum : int32_t { kEmagRecordMp4 = 0, kEmagRecordWebm = 1, kEmagRecordMkv = 2, kEmagRecordGif = 3 };

struct EmagRecordModule {
  EmagModuleHeader header;
  // A sink writing `path`, or null. `scale` is a whole factor from 1 to 8; `four_by_three` is
  // 1 for the monitor's 4:3 picture, 0 for square pixels.
  EmagRecordSink* (*open)(const char* path, int32_t format, int32_t scale, int32_t four_by_three,
                          char* error, size_t error_size);
  // 0, or the sink has failed and removed what it wrote.
  int32_t (*add)(EmagRecordSink* sink, uint64_t index, const uint32_t* pixels, char* error,
                 size_t error_size);
  int32_t (*finish)(EmagRecordSink* sink, uint64_t end_index, char* error, size_t error_size);
  void (*close)(EmagRecordSink* sink);
};

}  // extern "C"

namespace emag::host::recording {

inline constexpr uint32_t kEmagRecordAbi = 1;
inline constexpr common::ModuleKind kRecordModule = {
    "libemag-record.so", "emag_record_module",
    kEmagRecordAbi,      static_cast<uint32_t>(sizeof(EmagRecordModule)),
    "recording",         "emag's encoders"};

}  // namespace emag::host::recording
