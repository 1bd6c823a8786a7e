// The run time: heap accounting and overflow, termination, and the processor check.
#include "src/pc/run_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "src/pc/machine.h"
#include "tests/support/temp_dir.h"

namespace emag::pc {
namespace {

// Checks the run time by its visible effects: bytes counted against a small configured heap, exit
// codes and text on standard output. The count follows the lifetime of the HeapBlock objects that
// GetMem returns. Cases that may end the program run inside Run, with a flag set last in the body
// to show whether it got that far. The halt test works outside Run, so it saves the vectors and
// catches the termination itself.
MachineConfig WithHeap(size_t heap_bytes) {
  MachineConfig config;
  config.heap_bytes = heap_bytes;
  return config;
}

TEST(RunTimeHeap, BlocksAreZeroAndCountedInEightByteGranules) {
  Machine m(WithHeap(1024));
  RunTime& rt = m.run_time();
  const struct {
    size_t size;
    // The size in bytes after rounding up to a multiple of 8, not a number of granules: 321
    // becomes 41 * 8 = 328.
    size_t granules;
  } cases[] = {{0, 0}, {1, 8}, {8, 8}, {9, 16}, {320, 320}, {321, 328}};
  for (const auto& c : cases) {
    HeapBlock block = rt.GetMem(c.size);
    EXPECT_EQ(block.size(), c.size);
    EXPECT_EQ(rt.heap_used(), c.granules) << c.size;
    EXPECT_TRUE(
        std::all_of(block.data(), block.data() + block.size(), [](uint8_t b) { return b == 0; }));
    block.Release();
    EXPECT_EQ(rt.heap_used(), 0u);
    // A released block is empty, so its destructor has nothing left to give back.
    EXPECT_EQ(block.size(), 0u);
  }
}

TEST(RunTimeHeap, MovedBlocksAreReturnedOnce) {
  Machine m(WithHeap(1024));
  RunTime& rt = m.run_time();
  {
    HeapBlock a = rt.GetMem(100);  // 104
    HeapBlock b = std::move(a);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(rt.heap_used(), 104u);
    a.Release();  // the moved-from block owns nothing
    EXPECT_EQ(rt.heap_used(), 104u);

    HeapBlock c = rt.GetMem(16);
    EXPECT_EQ(rt.heap_used(), 120u);
    c = std::move(b);  // c's own 16 bytes go back
    EXPECT_EQ(rt.heap_used(), 104u);
    EXPECT_EQ(c.size(), 100u);
  }
  EXPECT_EQ(rt.heap_used(), 0u);  // destroyed blocks go back too
}

TEST(RunTimeHeap, ExhaustionIsRunTimeError203) {
  struct Case {
    size_t first;
    size_t second;
    int exit_code;
  };
  // A heap of 64 bytes: 57 rounds up to the whole of it; 33 + 32 need 72.
  const Case cases[] = {{57, 0, 0}, {33, 32, 203}, {65, 0, 203}, {SIZE_MAX - 3, 0, 203}};
  for (const Case& c : cases) {
    Machine m(WithHeap(64));
    std::ostringstream out;
    m.set_standard_output(out);
    bool survived = false;
    const int code = m.Run([&](Machine& machine) {
      HeapBlock first = machine.run_time().GetMem(c.first);
      HeapBlock second = machine.run_time().GetMem(c.second);
      survived = true;
    });
    SCOPED_TRACE(c.first);
    EXPECT_EQ(code, c.exit_code);
    EXPECT_EQ(survived, c.exit_code == 0);
    EXPECT_EQ(out.str(), c.exit_code == 0 ? "" : "Runtime error 203\n");
  }
}

void SomeHandler(Platform&) {}

TEST(RunTimeHalt, RestoresVectorsClosesFilesAndKeepsTheLowByte) {
  const emag::testing::TempDir dir{"emag-rt"};
  // The temporary stream is closed at the end of the statement, so the file is complete before it
  // is opened below.
  std::ofstream(dir / "a.dat") << "a";
  MachineConfig config;
  config.data_dir = dir.path();
  Machine m(config);
  // Must come before the vectors are changed, since Halt puts back what was saved here.
  m.SaveVectors();
  m.set_vector(0x1B, SomeHandler);
  m.set_vector(0x10, SomeHandler);  // not one of the vectors the run time restores
  ASSERT_TRUE(m.dos().Open("a.dat", 0).ok);

  // -1 cannot come from a low byte, so it shows that Halt returned without throwing.
  int exit_code = -1;
  try {
    m.run_time().Halt(0x105);
  } catch (const ProgramTermination& termination) {
    exit_code = termination.exit_code;
  }
  EXPECT_EQ(exit_code, 0x05);
  EXPECT_EQ(m.vector(0x1B), nullptr);
  EXPECT_EQ(m.vector(0x10), SomeHandler);
  EXPECT_EQ(m.dos().open_count(), 0);
}

TEST(RunTimeProcessorCheck, OnlyAnOriginal8086Fails) {
  const struct {
    Cpu cpu;
    int exit_code;
    const char* output;
  } cases[] = {{Cpu::k8086, 254, "CPU > 8086 required\n"},
               {Cpu::k80186, 0, ""},
               {Cpu::k80286, 0, ""},
               {Cpu::k80486, 0, ""}};
  for (const auto& c : cases) {
    MachineConfig config;
    config.cpu = c.cpu;
    Machine m(config);
    std::ostringstream out;
    m.set_standard_output(out);
    bool started = false;
    const int code = m.Run([&](Machine& machine) {
      // When the check fails it does not return, and started stays false.
      machine.run_time().CheckProcessor();
      started = true;
    });
    EXPECT_EQ(code, c.exit_code);
    EXPECT_EQ(started, c.exit_code == 0);
    EXPECT_EQ(out.str(), c.output);
  }
}

}  // namespace
}  // namespace emag::pc
