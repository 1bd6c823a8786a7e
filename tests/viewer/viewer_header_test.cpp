// The built-in header image: the fields the viewer writes into, and the drawing it comes from.
#include "src/viewer/viewer_header.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "src/pc/memory.h"
#include "src/screen/crunch.h"
#include "tests/screen/cells.h"
#include "tools/gen/viewer-header/screen_image.h"

namespace emag::viewer {
namespace {

using screen::testing::Attr;
using screen::testing::Text;

class ViewerHeaderTest : public ::testing::Test {
 protected:
  ViewerHeaderTest() { memory_.FillText(0, 0xEE, pc::kTextWindowBytes); }
  void Decode() {
    screen::DecodeCrunched(memory_, ViewerHeader.data(), 0,
                           static_cast<uint16_t>(ViewerHeader.size()));
  }
  pc::Memory memory_;
};

TEST_F(ViewerHeaderTest, HoldsItsFields) {
  ASSERT_FALSE(ViewerHeader.empty());
  EXPECT_EQ(ViewerHeader.back(), 0x18);
  EXPECT_LT(ViewerHeader.size(), 800u);  // shorter than its five rows of plain cells
  memory_.FillText(0, 0, pc::kTextWindowBytes);
  Decode();
  for (size_t i = 800; i < pc::kTextWindowBytes; ++i) ASSERT_EQ(memory_.text()[i], 0) << i;

  struct Field {
    int column, row;
    std::string text;
    std::vector<uint8_t> attrs;  // one for all, or one per character
  };
  const Field fields[] = {
      {6, 3, "artikle title : ", {0x08}},
      {22, 3, "bitch bitch!", {0x0C}},
      {35, 3, "[100%]", {0x08, 0x07, 0x07, 0x07, 0x08, 0x08}},
      {15, 4, "[ ", {0x08}},
      {41, 4, " ]", {0x08}},
      {17, 4, "eyeblowyou,motherbitch!!", {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F,
                                           0x07, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                                           0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}},
  };
  for (const Field& field : fields) {
    SCOPED_TRACE(field.text);
    EXPECT_EQ(Text(memory_, field.column, field.row, static_cast<int>(field.text.size())),
              field.text);
    for (size_t i = 0; i < field.text.size(); ++i) {
      const uint8_t want = field.attrs.size() == 1 ? field.attrs[0] : field.attrs[i];
      EXPECT_EQ(Attr(memory_, field.column + static_cast<int>(i), field.row), want) << i;
    }
  }
  // Blinking is on while the viewer runs, so no cell may carry the blink bit.
  for (size_t i = 1; i < 800; i += 2) EXPECT_EQ(memory_.text()[i] & 0x80, 0) << i;
}

TEST_F(ViewerHeaderTest, DecodesToItsDrawing) {
  std::ifstream in(EMAG_VIEWER_HEADER_ART);
  std::vector<uint8_t> cells;
  int rows = 0;
  std::string error;
  ASSERT_TRUE(gen::ParseScreenImage(in, cells, rows, error)) << error;
  ASSERT_EQ(rows, 5);
  Decode();
  for (size_t i = 0; i < cells.size(); ++i) {
    ASSERT_EQ(memory_.text()[i], cells[i])
        << "row " << i / 160 + 1 << ", column " << i % 160 / 2 + 1 << (i % 2 ? ", attribute" : "");
  }
}

}  // namespace
}  // namespace emag::viewer
