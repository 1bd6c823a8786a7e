// Reading one record of a DAT file through the machine's DOS.
#include "src/data/dat_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "src/pc/machine.h"
#include "tests/data/data_dir.h"

namespace emag::data {
namespace {

using testing::DataDir;
using testing::Payload;
using testing::RawHeader;
using testing::Record;

class DatReaderTest : public ::testing::Test {
 protected:
  DatReaderTest() : machine_(Config()), reader_(machine_) {
    reader_.SetFileOpenMode(0x40);
    reader_.LastDatTitle = "before";
  }
  pc::MachineConfig Config() const {
    pc::MachineConfig config;
    config.data_dir = dir_.path();
    return config;
  }
  // Loads and checks that the call left no file open.
  bool Load(std::string_view name, uint8_t index) {
    const bool found = reader_.LoadDatRecord(name, index, block_);
    EXPECT_EQ(machine_.dos().open_count(), 0);
    return found;
  }
  std::vector<uint8_t> BlockBytes() const {
    return std::vector<uint8_t>(block_.data(), block_.data() + block_.size());
  }

  DataDir dir_;
  pc::Machine machine_;
  DatReader reader_;
  pc::HeapBlock block_;
};

TEST_F(DatReaderTest, ReadsRecordByNumber) {
  dir_.WriteDat("misc.dat", {{"first", Payload(4000, 1)}, {"second", Payload(3840, 7)}});
  struct Case {
    uint8_t index;
    bool found;
    size_t block_size;
    int32_t length;
    std::string title;
  };
  for (const Case& c : {Case{1, true, 4320, 4000, "first"}, Case{2, true, 4160, 3840, "second"},
                        Case{3, false, 3840, 3840, "second"}}) {
    SCOPED_TRACE(int{c.index});
    EXPECT_EQ(Load("misc.dat", c.index), c.found);
    EXPECT_EQ(block_.size(), c.block_size);
    EXPECT_EQ(reader_.LastDatLength, c.length);
    EXPECT_EQ(reader_.LastDatTitle, c.title);
  }
}

TEST_F(DatReaderTest, BlockIsPayloadThenZeros) {
  dir_.WriteDat("misc.dat", {{"first", Payload(4000, 1)}, {"second", Payload(3840, 7)}});
  ASSERT_TRUE(Load("MISC.DAT", 2));
  std::vector<uint8_t> expected = Payload(3840, 7);
  expected.resize(3840 + 320, 0);
  EXPECT_EQ(BlockBytes(), expected);
}

TEST_F(DatReaderTest, UnreadableFileLeavesTitleAndGivesEmptyBlock) {
  dir_.WriteBytes("empty.dat", {});
  dir_.WriteDat("misc.dat", {{"first", Payload(10)}});
  std::filesystem::create_directory(dir_.path() / "folder.dat");
  struct Case {
    std::string name;
    uint8_t index;
  };
  for (const Case& c : {Case{"absent.dat", 1}, Case{"empty.dat", 1}, Case{"misc.dat", 0},
                        Case{"folder.dat", 1}, Case{"../misc.dat", 1}}) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.index));
    reader_.LastDatLength = 1234;
    EXPECT_FALSE(Load(c.name, c.index));
    EXPECT_EQ(reader_.LastDatLength, 0);
    EXPECT_EQ(reader_.LastDatTitle, "before");
    EXPECT_EQ(block_.size(), 0u);
  }
}

TEST_F(DatReaderTest, ZeroLengthPayloadGivesPaddingOnly) {
  dir_.WriteDat("misc.dat", {{"", {}}});
  ASSERT_TRUE(Load("misc.dat", 1));
  EXPECT_EQ(reader_.LastDatLength, 0);
  EXPECT_EQ(reader_.LastDatTitle, "");
  EXPECT_EQ(BlockBytes(), std::vector<uint8_t>(320, 0));
}

TEST_F(DatReaderTest, PayloadCutShortByEndOfFileLeavesZeros) {
  std::vector<uint8_t> bytes = RawHeader(3, "cut", 4000);
  const std::vector<uint8_t> present = Payload(1000, 9);
  bytes.insert(bytes.end(), present.begin(), present.end());
  dir_.WriteBytes("misc.dat", bytes);
  ASSERT_TRUE(Load("misc.dat", 1));
  std::vector<uint8_t> expected = present;
  expected.resize(4320, 0);
  EXPECT_EQ(BlockBytes(), expected);
  EXPECT_EQ(reader_.LastDatLength, 4000);
}

TEST_F(DatReaderTest, StepsOverLongPayloadWithAll32Bits) {
  dir_.WriteDat("misc.dat", {{"big", Payload(70'000, 3)}, {"after", Payload(16, 200)}});
  ASSERT_TRUE(Load("misc.dat", 2));
  EXPECT_EQ(reader_.LastDatTitle, "after");
  std::vector<uint8_t> expected = Payload(16, 200);
  expected.resize(16 + 320, 0);
  EXPECT_EQ(BlockBytes(), expected);
}

TEST_F(DatReaderTest, BrokenRecordsAreUnreadable) {
  const std::vector<uint8_t> good = EncodeDatRecord("good", Payload(8));
  auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<uint8_t> partial_header(good.begin(), good.begin() + 10);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint8_t index;
    bool found;
  };
  const std::vector<Case> cases = {
      {"negative length, wanted", RawHeader(4, "bad!", -1), 1, false},
      {"negative length, stepped over", join(RawHeader(4, "bad!", -16), good), 2, false},
      {"file ends inside the wanted header", join(good, partial_header), 2, false},
      {"the record before a cut header", join(good, partial_header), 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.WriteBytes("misc.dat", c.file);
    EXPECT_EQ(Load("misc.dat", c.index), c.found);
    if (!c.found) {
      EXPECT_LE(block_.size(), 320u);
    }
  }
}

// A length that does not fit 16 bits loads the first 409 rows; the next record is found after
// the whole payload.
TEST_F(DatReaderTest, RecordsOf64KOrMoreLoadTheirFirst409Rows) {
  struct Case {
    int32_t length;
    uint16_t loaded;
  };
  for (const Case& c : {Case{65'535, 65'535}, Case{65'536, 65'440}, Case{70'000, 65'440}}) {
    SCOPED_TRACE(c.length);
    const std::vector<uint8_t> long_payload = Payload(static_cast<size_t>(c.length), 9);
    dir_.WriteDat("int-art.dat", {{"long", long_payload}, {"after", Payload(4800, 50)}});

    ASSERT_TRUE(Load("int-art.dat", 1));
    EXPECT_EQ(reader_.LastDatLength, c.length);
    EXPECT_EQ(reader_.LoadedDatLength, c.loaded);
    std::vector<uint8_t> expected(long_payload.begin(), long_payload.begin() + c.loaded);
    expected.resize(c.loaded + 320u, 0);
    EXPECT_EQ(BlockBytes(), expected);

    ASSERT_TRUE(Load("int-art.dat", 2));
    EXPECT_EQ(reader_.LastDatTitle, "after");
    EXPECT_EQ(reader_.LoadedDatLength, 4800);
    expected = Payload(4800, 50);
    expected.resize(4800 + 320, 0);
    EXPECT_EQ(BlockBytes(), expected);

    EXPECT_FALSE(Load("int-art.dat", 3));
    EXPECT_EQ(reader_.LoadedDatLength, 0);
  }
}

TEST_F(DatReaderTest, WriteProtectedFileReadsOnlyWithReadAccess) {
  dir_.WriteDat("intrface.dat", {{"screen", Payload(3840)}});
  std::filesystem::permissions(dir_.path() / "intrface.dat",
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::group_read |
                                   std::filesystem::perms::others_read);
  struct Case {
    uint8_t mode;
    bool found;
  };
  for (const Case& c : {Case{0x40, true}, Case{0x00, true}, Case{0x42, false}, Case{0x02, false}}) {
    SCOPED_TRACE(int{c.mode});
    reader_.SetFileOpenMode(c.mode);
    EXPECT_EQ(Load("intrface.dat", 1), c.found);
    EXPECT_EQ(block_.size(), c.found ? 3840u + 320u : 0u);
  }
}

TEST_F(DatReaderTest, PathIsFirst79Characters) {
  const std::string name(79, 'a');
  dir_.WriteDat(name, {{"long", Payload(4)}});
  EXPECT_TRUE(Load(name + ".dat", 1));
  EXPECT_EQ(reader_.LastDatTitle, "long");
}

}  // namespace
}  // namespace emag::data
