// Tasks spread over threads: each item once, handed on in order, never too far ahead.
#include "tools/emag-dat/jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "tools/emag-dat/cli.h"

namespace emag::dat {
namespace {

// The first callback is an item's task and returns the bytes it holds; the second hands the item
// on. Both change the same counters under one mutex, so each task sees how far the handing on has
// come as it starts.
TEST(Jobs, EachItemRunsOnceAndIsHandedOnInOrderWithinItsBounds) {
  struct Case {
    size_t count;
    int jobs;
    size_t window;
    size_t held_bytes;
  } const cases[] = {
      {0, 4, 8, 100},    {1, 4, 8, 100},   {7, 1, 1, 0},     {100, 3, 1, 1000},
      {200, 8, 4, 1000}, {200, 8, 64, 10}, {50, 16, 100, 0}, {300, 4, 16, 1 << 20},
  };
  for (const Case& c : cases) {
    std::mutex mutex;
    std::vector<int> runs(c.count, 0);
    std::vector<size_t> handed_order;
    size_t handed = 0, held = 0;
    bool too_far = false, too_much = false, bad_thread = false;
    std::vector<size_t> bytes(c.count);
    // Sizes cycle through 0, 2, 4, 1, 3, so no item holds more than 4 bytes and some hold none.
    for (size_t i = 0; i < c.count; ++i) bytes[i] = (i * 7) % 5;
    InOrderOnThreads(
        c.count, c.jobs, c.window, c.held_bytes,
        [&](int thread, size_t i) {
          std::lock_guard<std::mutex> lock(mutex);
          ++runs[i];
          bad_thread |= thread < 0 || thread >= c.jobs;
          // An item starts only as the next to hand on, or within the window while what waits
          // is under the bound (the bytes held count once their tasks are done).
          if (i != handed) {
            // With 10 items handed on and a window of 4, items 10 to 13 may start and 14 is too
            // far.
            too_far |= i >= handed + c.window;
            // Running tasks can still add up to 4 bytes each, hence the slack of 5 per thread: 8
            // threads with a bound of 10 give a limit of 50.
            too_much |= held >= c.held_bytes + 5 * static_cast<size_t>(c.jobs);
          }
          held += bytes[i];
          return bytes[i];
        },
        [&](size_t i) {
          std::lock_guard<std::mutex> lock(mutex);
          handed_order.push_back(i);
          // Takes off what the item's task added; handed on before its task, an item could wrap
          // this unsigned count.
          held -= bytes[i];
          ++handed;
        });
    std::vector<size_t> in_order(c.count);
    for (size_t i = 0; i < c.count; ++i) in_order[i] = i;
    EXPECT_EQ(handed_order, in_order) << c.count << " items on " << c.jobs;
    EXPECT_EQ(runs, std::vector<int>(c.count, 1)) << c.count << " items on " << c.jobs;
    EXPECT_FALSE(too_far) << c.count << " items on " << c.jobs << ", window " << c.window;
    EXPECT_FALSE(too_much) << c.count << " items on " << c.jobs;
    EXPECT_FALSE(bad_thread);
  }
}

TEST(Jobs, OnThreadsRunsEveryIndexOnce) {
  for (const int jobs : {1, 2, 15}) {
    // Sized once here, since atomics can be neither copied nor moved; they let the tasks count
    // without a mutex.
    std::vector<std::atomic<int>> runs(1000);
    OnThreads(runs.size(), jobs, [&](int thread, size_t i) {
      EXPECT_LT(thread, jobs);
      ++runs[i];
    });
    for (const std::atomic<int>& n : runs) EXPECT_EQ(n.load(), 1);
  }
}

TEST(Jobs, TheNumberOfThreadsAsked) {
  EXPECT_EQ(ParseJobs("1"), 1);
  EXPECT_EQ(ParseJobs("256"), 256);
  // 0 and 257 lie just outside the accepted ends, 1 and 256; "4x" has a valid number before its
  // stray character.
  for (const char* bad : {"", "0", "257", "-2", "4x", "\x1b[2J"}) {
    EXPECT_THROW(ParseJobs(bad), UsageError) << bad;
  }
  EXPECT_GE(DefaultJobs(), 1);
}

}  // namespace
}  // namespace emag::dat
