// Work spread over threads for the commands that go through many files: how many threads, and
// two ways of running a task per item on them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace emag::dat {

// The threads `-j N` asks for: 1 to 256; anything else is a UsageError naming it.
int ParseJobs(const std::string& text);

// The machine's hardware threads, at least 1.
int DefaultJobs();

// Calls task(thread, index) once for each index below `count`, on min(jobs, count) threads
// numbered from 0, and returns when every call has returned. A task must not throw.
void OnThreads(size_t count, int jobs, const std::function<void(int thread, size_t index)>& task);

// The same, and hands each item on in order: hand(index) is called on the calling thread for
// every index in turn, as soon as that item's task has returned. A task returns how many bytes
// its item holds until it is handed on; no task starts more than `window` items ahead of the
// next one to hand on, nor ahead of it at all while the finished items waiting hold
// `held_bytes` or more, so that what waits stays bounded however slow the next item is. With
// one thread, each item is handed on right after its task.
void InOrderOnThreads(size_t count, int jobs, size_t window, size_t held_bytes,
                      const std::function<size_t(int thread, size_t index)>& task,
                      const std::function<void(size_t index)>& hand);

}  // namespace emag::dat
