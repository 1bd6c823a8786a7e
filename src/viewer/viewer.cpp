// The viewer's screen memory: the header image in rows 1 to 5 (offsets 0-799), which the
// display shows below the split line at scan line 320, and page 1 (from offset 4000) holding
// 26 article rows from TopRow, which the upper area shows from scan line 400 + ScanOffset.
//
// One pass per frame: at most one key, the frame step, the view set (which returns at the
// start of a retrace), a re-copy of page 1 when a moving view has crossed a row, and the
// percentage and legend rewritten.
#include "src/viewer/viewer.h"

#include "src/pc/memory.h"
#include "src/pc/run_time.h"
#include "src/screen/block_copy.h"
#include "src/screen/console_objects.h"
#include "src/screen/crunch.h"
#include "src/screen/key_words.h"
#include "src/screen/screen_font.h"
#include "src/screen/text_layout.h"
#include "src/vga/display.h"
#include "src/viewer/viewer_header.h"
#include "src/viewer/viewer_logic.h"

namespace emag::viewer {
namespace {

constexpr uint16_t kPage1 = screen::kScreenBytes;
constexpr size_t kRecopyBytes = 26 * screen::kRowBytes;
constexpr uint16_t kSplitLine = 320;
constexpr uint16_t kPage1ScanLine = 400;

constexpr uint8_t kWhite = 0x0F;
constexpr uint8_t kLightGrey = 0x07;
constexpr uint8_t kDarkGrey = 0x08;

// The upper area from scan line ScanOffset of page 1's first row.
void ShowView(vga::ScrollModule& scroll, const ViewerState& s) {
  scroll.SetViewOrigin(0, static_cast<uint16_t>(kPage1ScanLine + s.ScanOffset));
}

void Recopy(pc::Memory& memory, pc::HeapBlock& block, const ViewerState& s) {
  screen::CopyBlockToText(memory, block, static_cast<size_t>(s.TopRow) * screen::kRowBytes,
                          kRecopyBytes, kPage1);
}

void WritePanel(screen::ScreenWriter& writer, const ViewerState& s, std::string_view legend) {
  const Panel panel = ComputePanel(s);
  writer.WriteAttr(36, 3, kLightGrey, panel.percent_text);
  for (int i = 1; i <= static_cast<int>(legend.size()); ++i) {
    const uint8_t attribute =
        i < panel.legend_count ? kWhite : (i == panel.legend_count ? kLightGrey : kDarkGrey);
    writer.WriteAttr(static_cast<uint8_t>(16 + i), 4, attribute,
                     legend.substr(static_cast<size_t>(i - 1), 1));
  }
}

// The article's title in the header's title slot: cells of the slot's own colour until a pipe
// code changes it, the rest of the slot blank, nothing past its end.
void WriteTitleSlot(pc::Memory& memory, std::string_view title) {
  constexpr uint16_t kSlot = 2 * screen::kRowBytes + 21 * 2;  // row 3, column 22
  constexpr int kSlotCells = 12;
  uint8_t attribute = memory.Read8(pc::kTextSegment, kSlot + 1);
  int cell = 0;
  // Codes read as the drop-down reads them; a code past the slot's last cell changes nothing
  // that shows.
  screen::WalkPipeCodes(
      title,
      [&](char c) {
        if (cell >= kSlotCells) return;
        const auto cell_value = static_cast<uint16_t>(static_cast<uint8_t>(c) | attribute << 8);
        memory.Write16(pc::kTextSegment, static_cast<uint16_t>(kSlot + cell * 2), cell_value);
        ++cell;
      },
      [&](uint8_t code) { attribute = code; });
  for (; cell < kSlotCells; ++cell) {
    memory.Write16(pc::kTextSegment, static_cast<uint16_t>(kSlot + cell * 2),
                   static_cast<uint16_t>(' ' | attribute << 8));
  }
}

}  // namespace

ViewerFrame DesignViewerFrame() {
  return ViewerFrame{ViewerHeader, false, std::string(ProgressLegend)};
}

bool ArticleViewer::ViewArticle(std::string_view FileName, uint8_t CurrentItem) {
  pc::Memory& memory = platform_.memory();
  vga::SetTextMode(platform_);
  memory.FillText(0, 0, screen::kScreenMemoryBytes);
  vga::HideCursor(platform_);

  ViewerState state;
  uint16_t key = 0;
  pc::HeapBlock block;
  if (!reader_.LoadDatRecord(FileName, CurrentItem, block)) {
    block.Release();
    // The screen stays black, which the font does not change; the menus the next key draws
    // then come back in the program's own font, as after an article.
    screen::InstallScreenFont(platform_);
    return false;
  }
  state.ArticleLength = reader_.LoadedDatLength;
  scroll_.SetSplitLine(kSplitLine);
  // Until the first pass the top of the display is the last (zeroed) scan line before page 1.
  scroll_.SetViewOrigin(0, kPage1ScanLine - 1);
  screen::DecodeCrunched(memory, frame_.HeaderImage.data(), 0,
                         static_cast<uint16_t>(frame_.HeaderImage.size()));
  if (frame_.ArticleTitle) WriteTitleSlot(memory, reader_.LastDatTitle);
  screen::CopyBlockToText(memory, block, 0, screen::kScreenBytes, kPage1);

  const int rows = (state.ArticleLength + screen::kRowBytes - 1) / screen::kRowBytes;
  int reported_row = -1;
  int reported_velocity = 0;
  do {
    if (keyboard_.KeyPressed()) {
      key = keyboard_.ReadKey();
      if (ApplyViewerKey(state, key)) {
        ShowView(scroll_, state);
        Recopy(memory, block, state);
      }
    }
    FrameStep(state);
    ShowView(scroll_, state);
    if (NeedsRecopy(state)) Recopy(memory, block, state);
    WritePanel(writer_, state, frame_.ProgressLegend);
    if (on_view_ && key != screen::kKeyEsc &&
        (state.TopRow != reported_row || state.Velocity != reported_velocity)) {
      reported_row = state.TopRow;
      reported_velocity = state.Velocity;
      on_view_(reported_row, rows, reported_velocity);
    }
  } while (key != screen::kKeyEsc);

  memory.FillText(0, 0, screen::kScreenBytes);
  block.Release();
  scroll_.SetViewOrigin(0, 0);
  vga::SetTextMode(platform_);
  // The mode set brought back the BIOS font; the menu screen is left in its own font.
  screen::InstallScreenFont(platform_);
  vga::HideCursor(platform_);
  memory.FillText(0, 0, screen::kScreenBytes);
  return true;
}

}  // namespace emag::viewer
