// The DAT record reader: the payload of record n of a DAT file in a fresh heap block, through
// DOS file calls. Every call opens the file anew, walks it from offset 0 over the headers of
// the records before the wanted one (seeking over their payloads) and closes it again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "src/pc/platform.h"
#include "src/pc/run_time.h"

namespace emag::data {

class DatReader {
 public:
  explicit DatReader(pc::Platform& platform) : platform_(platform) {}

  // True when record `Index` (from 1) exists: `Block` is then its payload followed by 320
  // zero bytes, and LoadedDatLength says how many payload bytes it holds: all of them, or the
  // first 65,440 of a record of 65,536 bytes or more. False for Index 0, a file that cannot be
  // opened with FileOpenMode, a file with fewer records and a record behind a broken header
  // (negative length, file ending inside it). `Block` is set to a new block in every case; the
  // caller releases it. Every file error ends here.
  bool LoadDatRecord(std::string_view FileName, uint8_t Index, pc::HeapBlock& Block);

  // The DOS open mode (int 21h AH=3Dh AL) every DAT file is opened with; the multitasker
  // module sets it at start-up.
  void SetFileOpenMode(uint8_t mode) { FileOpenMode = mode; }

  // The title and payload length of the last record header read, including the headers of
  // records stepped over. LastDatLength is 0 at the start of every call.
  std::string LastDatTitle;
  int32_t LastDatLength = 0;
  // The payload bytes in the block of the last call that returned true, the length every
  // caller copies; 0 after a call that returned false.
  uint16_t LoadedDatLength = 0;
  // Read access, compatibility sharing, until the multitasker module asks for deny-none.
  uint8_t FileOpenMode = 0x00;

 private:
  pc::Platform& platform_;
};

}  // namespace emag::data
