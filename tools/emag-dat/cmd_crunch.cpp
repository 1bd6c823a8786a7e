/*
 * Turns rows of raw cells into a crunched screen and back, within the limits of the reader's
 * decoder: a 16-bit stream length and a 32 KB text window. RunCrunch refuses art that is too tall
 * before encoding it and a stream that is too long afterwards. RunUncrunch decodes its input twice
 * to learn how far the picture reaches. Both write their output only after these tests, so refused
 * input produces none.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "src/pc/memory.h"
#include "src/screen/crunch.h"
#include "tools/emag-dat/commands.h"
#include "tools/emag-dat/load_art.h"

namespace emag::dat {

namespace fs = std::filesystem;

const char kCrunchHelp[] =
    "usage: emag-dat crunch IN.bin -o OUT.crunch [--force]\n"
    "\n"
    "Crunches raw cells (160 bytes a row; .ans, .xb and .txt are read too) into the crunched\n"
    "screen form the reader decodes: colour codes, row breaks and runs. Every cell is\n"
    "encoded, so the stream gives these cells whatever the screen held before.\n"
    "Art the reader cannot decode is refused: more than 204 rows (the 32 KB text window), or\n"
    "a stream of more than 65535 bytes. -o - writes the stream to standard output.\n";

const char kUncrunchHelp[] =
    "usage: emag-dat uncrunch IN.crunch -o OUT.bin [--force]\n"
    "\n"
    "Decodes a crunched screen with the reader's own decoder onto a cleared text window and\n"
    "writes the rows it reached as raw cells, 160 bytes a row. Cells the stream passes over\n"
    "are left 00h. A stream is at most 65535 bytes, as the decoder's length is 16-bit.\n"
    "IN.crunch may be - for standard input, and OUT.bin - for standard output.\n";

namespace {

// The most a crunched stream can hold for the reader: its decoder takes a 16-bit length and
// writes into the 32 KB text window.
constexpr size_t kMaxStreamBytes = 0xFFFF;
// Whole rows only: 32768 / 160 is 204.8, so 204 rows fit and the last 128 bytes cannot hold
// another.
constexpr size_t kWindowRows = pc::kTextWindowBytes / static_cast<size_t>(kRowBytes);

}  // namespace

int RunCrunch(Args& args) {
  const bool force = args.Flag("--force");
  const std::optional<std::string> out = args.Option("-o");
  const std::string in = args.Operands(1, 1)[0];
  if (!out) throw UsageError("-o OUT.crunch is needed");
  const LoadedArt loaded = LoadArt(in, ImportOptions{});
  const auto rows = static_cast<size_t>(loaded.art.rows());
  if (rows > kWindowRows) {
    throw InputError(Where(in) + std::to_string(rows) + " rows; the reader's text window holds " +
                     std::to_string(kWindowRows) + " (32 KB), and the decoder writes past it");
  }
  const std::vector<uint8_t> crunched =
      screen::EncodeCrunched(loaded.art.cells.data(), loaded.art.rows());
  // The length is known only once the art is encoded, as it depends on the cells: 65535 bytes
  // pass, 65536 are refused.
  if (crunched.size() > kMaxStreamBytes) {
    throw InputError(Where(in) + "the crunched stream would be " + std::to_string(crunched.size()) +
                     " bytes; the reader decodes at most 65535 (its length is 16-bit)");
  }
  WriteOutputFile(*out, crunched, force, {in});
  // The summary goes with the messages when the stream itself is on standard output.
  PrintLine(*out == "-" ? stderr : stdout, "%s: %zu bytes for %zu rows (%zu bytes of cells)",
            out->c_str(), crunched.size(), rows, loaded.art.cells.size());
  return kExitOk;
}

int RunUncrunch(Args& args) {
  const bool force = args.Flag("--force");
  const std::optional<std::string> out = args.Option("-o");
  const std::string in = args.Operands(1, 1)[0];
  if (!out) throw UsageError("-o OUT.bin is needed");
  const std::vector<uint8_t> stream = ReadInputFile(in, StandardStream::kAllowed);
  if (stream.size() > kMaxStreamBytes) {
    throw InputError(Where(in) + std::to_string(stream.size()) +
                     " bytes; a crunched screen is at most 65535");
  }
  // The decoder only writes, so two windows cleared to different bytes agree exactly where it
  // wrote; the last such byte tells how far the picture reaches.
  pc::Memory zeros, ones;
  // Only `ones` is filled, since `zeros` relies on a new Memory having its text window at 00h. The
  // output is copied from `zeros`, which is why cells passed over come out as 00h.
  ones.FillText(0, 0xFF, pc::kTextWindowBytes);
  // The size test above keeps this cast exact; without it a stream of 65537 bytes would be decoded
  // as 1 byte.
  const auto length = static_cast<uint16_t>(stream.size());
  screen::DecodeCrunched(zeros, stream.data(), 0, length);
  screen::DecodeCrunched(ones, stream.data(), 0, length);
  size_t reached = 0;
  // Searches from the end, with `i` one above the index, so `reached` is a count of bytes. It
  // stays 0 when the stream wrote nothing, and the output is then empty.
  for (size_t i = pc::kTextWindowBytes; i > 0; --i) {
    if (zeros.text()[i - 1] == ones.text()[i - 1]) {
      reached = i;
      break;
    }
  }
  // Rounds up to a whole row: 161 bytes reached give (161 + 159) / 160 = 2 rows, or 320 bytes.
  const size_t rows = (reached + kRowBytes - 1) / kRowBytes;
  // A full window rounds up to 205 rows, or 32800 bytes; the limit keeps the copy below inside the
  // window's 32768.
  const size_t bytes = std::min(rows * kRowBytes, pc::kTextWindowBytes);
  // A picture that ends exactly on the window's last byte gets this note too, as the two cases
  // look the same here. It goes to standard error because the cells may be on standard output.
  if (reached == pc::kTextWindowBytes) {
    PrintLine(stderr, "%snote: the picture fills the 32 KB text window; anything past it is lost",
              Where(in).c_str());
  }
  const std::vector<uint8_t> cells(zeros.text().begin(), zeros.text().begin() + bytes);
  WriteOutputFile(*out, cells, force, {in});
  return kExitOk;
}

}  // namespace emag::dat
