// The sample issue as a reader meets it: through the intro to the menus, one item of each
// menu opened in the viewer and closed again, and out through the exit screen.
#include <gtest/gtest.h>

#include <string>

#include "src/data/dat_format.h"
#include "tests/e2e/harness.h"

#ifdef EMAG_SAMPLE_DIR

namespace e2e {
namespace {

const char* const kMenuFiles[] = {"int-art.dat", "bbs-pack.dat", "top20.dat", "about.dat"};

// The payload of record 1 of a DAT file, read with the format's own decoder.
std::vector<uint8_t> FirstPayload(const fs::path& file) {
  const std::vector<uint8_t> bytes = ReadBytes(file);
  EXPECT_GE(bytes.size(), emag::data::kDatHeaderBytes);
  const emag::data::DatRecordHeader header = emag::data::DecodeDatHeader(bytes.data());
  const auto begin = bytes.begin() + emag::data::kDatHeaderBytes;
  return std::vector<uint8_t>(begin, begin + header.length);
}

TEST(SampleIssue, OpensTheFirstItemOfEveryMenuAndLeaves) {
  const fs::path sample = EMAG_SAMPLE_DIR;
  TempDir out;
  // A key pressed during the intro's roll ends its wait as soon as the roll is over.
  std::string keys = "space wait:1500 ";
  for (int menu = 1; menu <= 4; ++menu) {
    const std::string n = std::to_string(menu);
    keys += "enter wait:40 mem:view" + n + " state:view" + n + ".json ";
    keys += "esc wait:10 mem:menu" + n + " right wait:10 ";
  }
  keys += "esc wait:end";
  const RunResult run = RunInProcess(
      {"--headless", "--data-dir", sample.string(), "--out", out.str(), "--keys", keys});
  ASSERT_EQ(run.status, 0) << run.err;

  for (int menu = 1; menu <= 4; ++menu) {
    SCOPED_TRACE("menu " + std::to_string(menu));
    const std::string n = std::to_string(menu);
    const Json state = ReadJson(out / ("view" + n + ".json"));
    EXPECT_EQ(state["line_compare"].Int(), 320) << "the viewer's split line";
    const MemDump view = ReadMem(out / ("view" + n));
    // The issue's own header under the split, with the article's title in its slot.
    EXPECT_EQ(view.Text(8, 3, 13), "now reading :") << "the header under the split";
    const std::string title =
        emag::data::DecodeDatHeader(ReadBytes(sample / kMenuFiles[menu - 1]).data()).title;
    std::string shown_title;
    for (size_t i = 0; i < title.size(); ++i) {
      if (title[i] == '|' && i + 2 < title.size()) {
        i += 2;
      } else {
        shown_title += title[i];
      }
    }
    shown_title.resize(12, ' ');
    EXPECT_EQ(view.Text(22, 3, 12), shown_title);
    // Page 1 holds the article from its first row (at rest, nothing has moved).
    const std::vector<uint8_t> article = FirstPayload(sample / kMenuFiles[menu - 1]);
    ASSERT_FALSE(article.empty());
    const size_t shown = std::min<size_t>(article.size(), 4000);
    EXPECT_TRUE(std::equal(article.begin(), article.begin() + static_cast<long>(shown),
                           view.bytes().begin() + 4000));
    const MemDump back = ReadMem(out / ("menu" + n));
    EXPECT_EQ(back.Text(2, 1, 6), "intvuz") << "the menu bar is back";
  }
  EXPECT_NE(run.out.find("- see you in issue #2, somewhere in text mode"), std::string::npos);
}

}  // namespace
}  // namespace e2e

#endif  // EMAG_SAMPLE_DIR
