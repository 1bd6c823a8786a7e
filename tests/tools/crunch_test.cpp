// The crunch encoder against the reader's decoder.
#include "src/screen/crunch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "src/art/art.h"
#include "src/issue/build/dat_scan.h"
#include "src/pc/memory.h"
#include "src/viewer/viewer_header.h"
#include "tests/art/art_test_util.h"
#include "tests/support/ci.h"

namespace emag::dat {
namespace {

// Decodes onto a window filled with `fill`, so that a cell the stream fails to write shows.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& stream, size_t bytes, uint8_t fill) {
  pc::Memory memory;
  memory.FillText(0, fill, pc::kTextWindowBytes);
  screen::DecodeCrunched(memory, stream.data(), 0, static_cast<uint16_t>(stream.size()));
  return {memory.text().begin(), memory.text().begin() + static_cast<long>(bytes)};
}

void ExpectRoundTrip(const std::vector<uint8_t>& cells, const char* what) {
  const int rows = static_cast<int>(cells.size() / kRowBytes);
  const std::vector<uint8_t> stream = screen::EncodeCrunched(cells.data(), rows);
  ASSERT_LT(stream.size(), 65536u) << what;
  for (const uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
    EXPECT_EQ(Decode(stream, cells.size(), fill), cells) << what << ", fill " << int{fill};
  }
}

TEST(Crunch, EncodeThenDecodeGivesTheSameCells) {
  testing::Lcg lcg(1995);
  std::vector<uint8_t> random(25 * kRowBytes);
  for (uint8_t& b : random) b = lcg.Next();
  ExpectRoundTrip(random, "random cells");

  // Structured: runs of spaces and of one character, colour changes in the middle of runs,
  // control characters that read as codes, blink bits, and a run across a whole row.
  std::vector<uint8_t> structured(50 * kRowBytes);
  for (size_t i = 0; i < structured.size(); i += 2) {
    const size_t cell = i / 2, row = cell / kColumns, column = cell % kColumns;
    structured[i] = row % 5 == 0 ? 0x20 : row % 5 == 1 ? 0xDB : static_cast<uint8_t>(column % 32);
    structured[i + 1] = static_cast<uint8_t>(row % 3 == 0 ? 0x1F : (column / 10) * 0x11 + 0x80);
  }
  ExpectRoundTrip(structured, "structured cells");

  ExpectRoundTrip(std::vector<uint8_t>(kRowBytes, 0), "one row of zero bytes");
  ExpectRoundTrip(std::vector<uint8_t>(200 * kRowBytes, 0x20), "200 rows of 2020h");
}

TEST(Crunch, RealArtComesOutShorterThanItsCells) {
  // The viewer's own header, decoded and crunched again.
  const std::vector<uint8_t>& header = viewer::ViewerHeader;
  const std::vector<uint8_t> cells = Decode(header, 5 * kRowBytes, 0x00);
  ExpectRoundTrip(cells, "viewer header");
  EXPECT_LT(screen::EncodeCrunched(cells.data(), 5).size(), cells.size());
}

// The screens of the sample issue, when it has been built.
TEST(Crunch, SampleIssueScreensComeOutShorter) {
  const std::filesystem::path dir = EMAG_SAMPLE_DIR;
  if (!std::filesystem::exists(dir / "misc.dat")) {
    EMAG_SKIP_UNLESS_CI("the sample issue is not built");
  }
  int screens = 0;
  for (const char* name : {"misc.dat", "intrface.dat", "int-art.dat", "top20.dat"}) {
    std::vector<uint8_t> bytes;
    {
      std::FILE* f = std::fopen((dir / name).string().c_str(), "rb");
      ASSERT_NE(f, nullptr) << name;
      int c;
      while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
      std::fclose(f);
    }
    const DatScan scan = ScanDat(bytes.data(), bytes.size());
    for (const DatRecordInfo& r : scan.records) {
      const int rows = static_cast<int>(r.available / kRowBytes);
      if (rows == 0 || rows > 200) continue;
      const std::vector<uint8_t> cells(
          bytes.begin() + static_cast<long>(r.payload_offset),
          bytes.begin() + static_cast<long>(r.payload_offset) + rows * kRowBytes);
      ExpectRoundTrip(cells, name);
      EXPECT_LT(screen::EncodeCrunched(cells.data(), rows).size(), cells.size())
          << name << " record " << r.number;
      ++screens;
    }
  }
  EXPECT_GT(screens, 0);
}

}  // namespace
}  // namespace emag::dat
