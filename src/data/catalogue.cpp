#include "src/data/catalogue.h"

#include "src/data/strings.h"

namespace emag::data {

// In the default attribute palette, foreground colours 10 and 11 show DAC entries 58 and 59,
// which the main loop pulses, so the open menu's title glows. Menu 4's pair ends with a code
// that shows nothing, which keeps all eight at 20 characters.
const std::array<std::string_view, 2 * kMenuCount> MenuTitles = {
    "|0Fi|07ntvuz/artiklz", "|0Ai|0Bntvuz/artiklz",  //
    "|0Fb|07bs/pack revuz", "|0Ab|0Bbs/pack revuz",  //
    "|0Ft|07op twenty pix", "|0At|0Bop twenty pix",  //
    "|0Fa|07bout krond|07", "|0Aa|0Bbout krond|07",
};

namespace {
constexpr std::array<std::string_view, kMenuCount + 1> kMenuFiles = {
    "", "int-art.dat", "bbs-pack.dat", "top20.dat", "about.dat"};
}  // namespace

void MenuCatalogue::LoadCatalogue(DatReader& reader) {
  for (uint8_t m = 1; m <= kMenuCount; ++m) {
    Menu& current = menus_[m];
    current.FileName = std::string(kMenuFiles[m]);
    uint8_t n = 1;
    // Each call walks the file again from its start; a menu of k items takes k + 1 calls.
    // Records after the twentieth have no slot and are not read.
    while (n <= kMaxMenuItems) {
      pc::HeapBlock block;
      const bool found = reader.LoadDatRecord(current.FileName, n, block);
      block.Release();
      if (!found) break;
      current.Titles[n] = PadRight(reader.LastDatTitle, kMenuTitleWidth, ' ');
      ++n;
    }
    current.ItemCount = static_cast<uint8_t>(n - 1);
  }
}

}  // namespace emag::data
