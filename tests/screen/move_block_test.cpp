#include "src/screen/move_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace emag::screen {
namespace {

std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  return bytes;
}

TEST(MoveBlock, OverlappingCopiesMatchACopyThroughABuffer) {
  struct Case {
    uint16_t from, to, count;
  };
  const Case cases[] = {{0, 2, 5}, {2, 0, 5}, {0, 1, 6}, {1, 0, 6}, {0, 3, 7},
                        {3, 0, 8}, {4, 4, 5}, {0, 5, 1}, {5, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to) + " x" +
                 std::to_string(c.count));
    const std::vector<uint8_t> start = Counting(16);
    std::vector<uint8_t> expected = start;
    std::memmove(expected.data() + c.to, start.data() + c.from, c.count);

    pc::Memory memory;
    memory.CopyToText(100, start.data(), start.size());
    MoveBlock(memory, BlockAddress::Text(100 + c.from), BlockAddress::Text(100 + c.to), c.count);
    EXPECT_EQ(std::vector<uint8_t>(memory.text().begin() + 100, memory.text().begin() + 116),
              expected);

    std::vector<uint8_t> host = start;
    MoveBlock(memory, BlockAddress::Host(host.data() + c.from),
              BlockAddress::Host(host.data() + c.to), c.count);
    EXPECT_EQ(host, expected);
  }
}

TEST(MoveBlock, CopiesBetweenHostAndTextWindow) {
  pc::Memory memory;
  std::vector<uint8_t> source = Counting(4001);
  MoveBlock(memory, BlockAddress::Host(source.data()), BlockAddress::Text(4000), 4001);
  EXPECT_EQ(std::vector<uint8_t>(memory.text().begin() + 4000, memory.text().begin() + 8001),
            source);
  EXPECT_EQ(memory.text()[8001], 0);
  EXPECT_EQ(memory.text()[3999], 0);

  std::vector<uint8_t> back(4001, 0);
  MoveBlock(memory, BlockAddress::Text(4000), BlockAddress::Host(back.data()), 4001);
  EXPECT_EQ(back, source);
}

TEST(MoveBlock, NothingLandsPastTheTextWindow) {
  pc::Memory memory;
  const std::vector<uint8_t> source = Counting(16);
  const auto near_end = static_cast<uint16_t>(pc::kTextWindowBytes - 6);
  MoveBlock(memory, BlockAddress::Host(const_cast<uint8_t*>(source.data())),
            BlockAddress::Text(near_end), 16);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(memory.text()[near_end + i], source[i]);
  // Reading past the window gives FFh, as a bus with nothing behind it does.
  std::vector<uint8_t> back(16, 0);
  MoveBlock(memory, BlockAddress::Text(near_end), BlockAddress::Host(back.data()), 16);
  EXPECT_EQ(back[5], source[5]);
  EXPECT_EQ(back[6], 0xFF);
  // Within the window, a copy that runs off its end drops the rest.
  MoveBlock(memory, BlockAddress::Text(0), BlockAddress::Text(near_end), 16);
  EXPECT_EQ(memory.text()[near_end], 0);
}

}  // namespace
}  // namespace emag::screen
