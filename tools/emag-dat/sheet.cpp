#include "tools/emag-dat/sheet.h"

#include <algorithm>
#include <optional>
#include <string>

#include "src/art/art.h"
#include "src/art/colours.h"
#include "src/art/text.h"
#include "tools/emag-dat/render.h"

namespace emag::dat {

namespace {

constexpr int kScreenRows = 25;
constexpr int kScreenWidth = 720;
constexpr int kScreenHeight = 400;
constexpr int kCellWidth = 9;
constexpr int kLine = 16;  // one line of text
constexpr int kMargin = 16;
constexpr int kGap = 16;         // between thumbnails, across and down
constexpr int kCaptionGap = 4;   // between a thumbnail and its title
constexpr int kHeadingGap = 8;   // between a heading and its grid
constexpr int kSectionGap = 24;  // above a heading
constexpr uint32_t kBackground = 0x000000;
const uint32_t kFrame = kTextColours[8];

// What one pass over the layout does: measure it, or draw it as well.
class Layout {
 public:
  Layout(const Issue& issue, const SheetOptions& options, Image* canvas)
      : issue_(issue), options_(options), canvas_(canvas) {}

  // Returns the height the sheet takes.
  int Run() {
    int y = kMargin;
    Text(kMargin, y, "|0F" + ToCp437(issue_.name), TextColumns());
    y += kLine;
    for (const IssueSection& section : issue_.sections) {
      y += kSectionGap;
      std::string heading = section.heading;
      if (!section.problem.empty()) {
        heading += "|08  (" +
                   (section.path.empty() ? section.file_name + " is missing"
                                         : section.file_name + " cannot be read") +
                   ")";
      } else if (section.unshown_records > 0) {
        heading += "|08  (" + section.file_name + ": " + std::to_string(section.unshown_records) +
                   " more records the menu leaves out)";
      }
      Text(kMargin, y, heading, TextColumns());
      y += kLine + kHeadingGap;
      y = Grid(section, y);
    }
    return y + kMargin;
  }

  int Width() const {
    return 2 * kMargin + options_.columns * options_.thumb_width + (options_.columns - 1) * kGap;
  }

 private:
  int TextColumns() const { return (Width() - 2 * kMargin) / kCellWidth; }

  int Grid(const IssueSection& section, int top) {
    const int width = options_.thumb_width, height = ThumbHeight(width, options_.four_by_three);
    const int cell_height = height + kCaptionGap + kLine + kGap;
    for (size_t i = 0; i < section.items.size(); ++i) {
      const int column = static_cast<int>(i) % options_.columns;
      const int x = kMargin + column * (width + kGap);
      const int y = top + static_cast<int>(i) / options_.columns * cell_height;
      const IssueItem& item = section.items[i];
      if (canvas_ != nullptr) {
        Outline(*canvas_, x - 1, y - 1, width + 2, height + 2, kFrame);
        if (item.payload) {
          Paste(*canvas_, Thumbnail(item, section.role, width, options_.four_by_three), x, y);
        } else {
          const std::string note = "cannot be read";
          const int columns = std::min<int>(static_cast<int>(note.size()), width / kCellWidth);
          Text(x + (width - columns * kCellWidth) / 2, y + (height - kLine) / 2, "|0C" + note,
               columns);
        }
      }
      Text(x, y + height + kCaptionGap, item.label, width / kCellWidth);
    }
    const int rows =
        (static_cast<int>(section.items.size()) + options_.columns - 1) / options_.columns;
    return top + std::max(rows, 1) * cell_height - kGap;
  }

  void Text(int x, int y, const std::string& text, int columns) {
    if (canvas_ != nullptr) DrawPipeText(*canvas_, x, y, text, columns);
  }

  const Issue& issue_;
  const SheetOptions& options_;
  Image* canvas_;
};

int NumberOption(Args& args, const std::string& name, int fallback, int low, int high) {
  const std::optional<std::string> text = args.Option(name);
  if (!text) return fallback;
  const bool digits = !text->empty() && text->size() <= 4 &&
                      text->find_first_not_of("0123456789") == std::string::npos;
  const int value = digits ? std::stoi(*text) : -1;
  if (value < low || value > high) {
    throw UsageError(name + " is " + std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

}  // namespace

SheetOptions TakeSheetOptions(Args& args) {
  SheetOptions options;
  options.thumb_width = NumberOption(args, "--thumb-width", options.thumb_width, 16, 720);
  options.columns = NumberOption(args, "--columns", options.columns, 1, 20);
  return options;
}

int ThumbHeight(int width, bool four_by_three) {
  if (four_by_three) return (width * 3 + 2) / 4;
  return (width * kScreenHeight + kScreenWidth / 2) / kScreenWidth;
}

Image Thumbnail(const IssueItem& item, DatRole role, int width, bool four_by_three) {
  std::vector<uint8_t> cells(static_cast<size_t>(kScreenRows) * kRowBytes, 0);
  const std::vector<uint8_t>& payload = item.payload->bytes;
  std::copy_n(payload.begin(), std::min(payload.size(), cells.size()), cells.begin());
  Image screen;
  screen.width = kScreenWidth;
  screen.height = kScreenHeight;
  screen.pixels = RenderRgb(cells.data(), kScreenRows, ReaderLook(role));
  return ScaleSmooth(screen, width, ThumbHeight(width, four_by_three));
}

Image DrawSheet(const Issue& issue, const SheetOptions& options) {
  Layout measure(issue, options, nullptr);
  const int height = measure.Run();
  Image canvas = Canvas(measure.Width(), height, kBackground);
  Layout(issue, options, &canvas).Run();
  return canvas;
}

}  // namespace emag::dat
