// What kind of PC the machine is, and what it holds when the program starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace emag::pc {

enum class Cpu : uint8_t { k8086, k80186, k80286, k80386, k80486 };

// The multitasking and network environments a DOS program of the time probed for. The machine
// answers every probe as plain DOS 5 unless the configuration says it runs under one or more of
// these; each of them also offers the idle service a program calls to give up its time slice.
struct Environments {
  bool desqview = false;          // int 21h AX=2B01h CX=4445h DX=5351h answers AL != FFh
  bool doubledos = false;         // int 21h AX=E400h answers AL != 00h
  bool windows_enhanced = false;  // int 2Fh AX=1600h answers AL = 03h (Windows 3.x)
  bool os2 = false;               // int 21h AX=3001h answers AL = 20 (OS/2 2.x)
  bool netware = false;           // int 2Fh AX=7A00h answers AL = FFh (IPX loaded)
};

// A file held in memory under its DOS name (any case).
struct MemoryFile {
  std::string name;
  std::shared_ptr<const std::vector<uint8_t>> content;
};

struct MachineConfig {
  Cpu cpu = Cpu::k80486;
  // The video mode the machine is in when the program starts: 03h (text) or the graphics
  // modes 12h and 13h, which the scan-out shows as black.
  uint8_t video_mode = 0x03;
  // Text cells the screen holds at start (up to 4000 bytes from offset 0), as a DOS prompt
  // would leave them, and the cursor position (from 1).
  std::optional<std::vector<uint8_t>> screen;
  int cursor_column = 1;
  int cursor_row = 1;
  // The DOS current directory: where file names are looked up.
  std::filesystem::path data_dir = ".";
  // When set, the current directory holds these files instead of data_dir's: an archive's
  // members, read into memory before the run. They are read only.
  std::optional<std::vector<MemoryFile>> memory_files;
  // Entries of data_dir, as it spells them, that the current directory does not hold: symbolic
  // links that lead out of it, which the host keeps from the program.
  std::vector<std::string> hidden_names;
  Environments environments;
  // false: the adapter's BIOS has no EGA services (int 10h AH=12h leaves BX as it was) and the
  // mode control register at 3D8h drives blinking.
  bool ega_bios = true;
  // Conventional memory free for the program's heap.
  size_t heap_bytes = 512 * 1024;
};

}  // namespace emag::pc
