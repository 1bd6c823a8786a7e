// Loading the four menus' item titles.
#include "src/data/catalogue.h"

#include <gtest/gtest.h>

#include "src/pc/machine.h"
#include "tests/data/data_dir.h"

namespace emag::data {
namespace {

using testing::DataDir;
using testing::Payload;
using testing::Record;

TEST(MenuCatalogue, LoadsTitlesPaddedToTwentyCharacters) {
  DataDir dir;
  dir.WriteDat("int-art.dat", {{"interview", Payload(4000)}});
  dir.WriteDat("BBS-PACK.DAT",
               {{"", Payload(10)}, {"|0Fpipe|07d", {}}, {"nineteen characters", {}}});
  std::vector<Record> many;
  for (int i = 1; i <= 22; ++i) many.push_back({"pic " + std::to_string(i), Payload(3)});
  dir.WriteDat("top20.dat", many);
  // about.dat is missing.
  pc::MachineConfig config;
  config.data_dir = dir.path();
  pc::Machine machine(config);
  DatReader reader(machine);
  MenuCatalogue catalogue;
  catalogue.LoadCatalogue(reader);

  EXPECT_EQ(catalogue.menu(1).FileName, "int-art.dat");
  EXPECT_EQ(catalogue.menu(1).ItemCount, 1);
  EXPECT_EQ(catalogue.menu(1).Titles[1], "interview           ");

  EXPECT_EQ(catalogue.menu(2).FileName, "bbs-pack.dat");
  EXPECT_EQ(catalogue.menu(2).ItemCount, 3);
  EXPECT_EQ(catalogue.menu(2).Titles[1], std::string(20, ' '));
  EXPECT_EQ(catalogue.menu(2).Titles[2], "|0Fpipe|07d         ");
  EXPECT_EQ(catalogue.menu(2).Titles[3], "nineteen characters ");

  // Records after the twentieth have no slot.
  EXPECT_EQ(catalogue.menu(3).ItemCount, 20);
  EXPECT_EQ(catalogue.menu(3).Titles[20], "pic 20              ");

  EXPECT_EQ(catalogue.menu(4).FileName, "about.dat");
  EXPECT_EQ(catalogue.menu(4).ItemCount, 0);
  EXPECT_EQ(machine.dos().open_count(), 0);
  EXPECT_EQ(machine.run_time().heap_used(), 0u);  // every block went back
}

// A record too long for 16 bits is an item like any other and hides none after it.
TEST(MenuCatalogue, ListsRecordsOf64KOrMoreAndEveryRecordAfterThem) {
  DataDir dir;
  for (const size_t length : {size_t{65'535}, size_t{65'536}, size_t{70'000}}) {
    SCOPED_TRACE(length);
    dir.WriteDat("int-art.dat",
                 {{"before", Payload(4800)}, {"long", Payload(length)}, {"after", Payload(4800)}});
    pc::MachineConfig config;
    config.data_dir = dir.path();
    pc::Machine machine(config);
    DatReader reader(machine);
    MenuCatalogue catalogue;
    catalogue.LoadCatalogue(reader);
    EXPECT_EQ(catalogue.menu(1).ItemCount, 3);
    EXPECT_EQ(catalogue.menu(1).Titles[2], "long                ");
    EXPECT_EQ(catalogue.menu(1).Titles[3], "after               ");
    EXPECT_EQ(machine.run_time().heap_used(), 0u);
  }
}

TEST(MenuCatalogue, MenuTitlesAreTwentyStoredCharacters) {
  for (const std::string_view title : MenuTitles) EXPECT_EQ(title.size(), 20u) << title;
}

}  // namespace
}  // namespace emag::data
