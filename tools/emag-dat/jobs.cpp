/*
 * Runs numbered tasks on threads that each take the next free index from a shared counter, so a
 * slow item occupies only its own thread. OnThreads needs no more than an atomic counter.
 * InOrderOnThreads guards its state with one mutex and releases it while a task or `hand` runs.
 * Both join their threads before returning, and do the work on the caller when one thread is
 * enough.
 */
#include "tools/emag-dat/jobs.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/emag-dat/cli.h"

namespace emag::dat {

int ParseJobs(const std::string& text) {
  return ParseWholeNumber(text, 1, 256, "-j takes 1 to 256 threads");
}

int DefaultJobs() {
  // hardware_concurrency may return 0 when the number is not known; that becomes 1.
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void OnThreads(size_t count, int jobs, const std::function<void(int, size_t)>& task) {
  const int threads_wanted = static_cast<int>(std::min<size_t>(std::max(jobs, 1), count));
  if (threads_wanted <= 1) {
    for (size_t i = 0; i < count; ++i) task(0, i);
    return;
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < threads_wanted; ++t) {
    threads.emplace_back([&, t] {
      // fetch_add gives each index to one thread only. The counter runs past the end, once for
      // each thread: 5 items on 2 threads leave it at 7.
      for (size_t i; (i = next.fetch_add(1)) < count;) task(t, i);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

void InOrderOnThreads(size_t count, int jobs, size_t window, size_t held_bytes,
                      const std::function<size_t(int, size_t)>& task,
                      const std::function<void(size_t)>& hand) {
  const int threads_wanted = static_cast<int>(std::min<size_t>(std::max(jobs, 1), count));
  if (threads_wanted <= 1) {
    for (size_t i = 0; i < count; ++i) {
      task(0, i);
      hand(i);
    }
    return;
  }
  window = std::max<size_t>(window, 1);
  // Each wakes the other only when it has to: a thread that finishes the item the caller waits
  // for, the caller when a thread waits for room. Waking for every item costs more than
  // reading a small file.
  std::mutex mutex;
  std::condition_variable ready, room;
  std::vector<size_t> bytes(count, 0);
  std::vector<bool> finished(count, false);
  size_t next = 0;     // the next item a thread takes
  size_t handed = 0;   // items handed on
  size_t waiting = 0;  // bytes the finished items not yet handed on hold
  int threads_waiting = 0;
  bool caller_waiting = false;
  // With a window of 4 and 10 items handed on, indexes up to 13 may start. When next == handed no
  // finished item is waiting, so one must be let through even with held_bytes of 0, or neither
  // side could go on. Past the last item the answer is true so that a waiting thread wakes and
  // leaves.
  const auto may_take = [&] {
    if (next >= count || next == handed) return true;
    return next < handed + window && waiting < held_bytes;
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < threads_wanted; ++t) {
    threads.emplace_back([&, t] {
      std::unique_lock<std::mutex> lock(mutex);
      for (;;) {
        if (!may_take()) {
          ++threads_waiting;
          room.wait(lock, may_take);
          --threads_waiting;
        }
        if (next >= count) return;
        const size_t i = next++;
        lock.unlock();
        const size_t held = task(t, i);
        lock.lock();
        bytes[i] = held;
        finished[i] = true;
        waiting += held;
        if (i == handed && caller_waiting) ready.notify_one();
      }
    });
  }
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (handed < count) {
      if (!finished[handed]) {
        caller_waiting = true;
        ready.wait(lock, [&] { return finished[handed]; });
        caller_waiting = false;
      }
      const size_t i = handed;
      // Unlocked so that tasks can go on during `hand`; the item's bytes count as waiting until it
      // returns.
      lock.unlock();
      hand(i);
      lock.lock();
      waiting -= bytes[i];
      ++handed;
      // One step can make room for several threads, so all are woken. The last item is handed on
      // after it was taken, so sleepers also get a wake-up that lets them see there is nothing
      // left.
      if (threads_waiting > 0) room.notify_all();
    }
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace emag::dat
