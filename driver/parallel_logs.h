// Many logs at once: each log's work runs on one of N worker threads, and
// what it gives is printed in the order the logs were named, so the output
// is the same for every N.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace tarvune {

// The default number of workers: the machine's processors (1 when unknown).
unsigned DefaultJobs();

// The message of a -j word without its number.
inline constexpr const char* kJobsProblem = "-j needs a number of workers, 1 to 1024 (e.g. -j 4)";
// Reads "-j N" (N the next word, i moved past it) or "-jN" at argv[i]: 0
// when the word is no -j word, 1 when jobs was read, -1 when its number is
// missing or not 1 to 1024.
int ReadJobsWord(int argc, const char* const* argv, int& i, unsigned& jobs);

// Calls work(i, worker, result) for every i below count, on `jobs` threads
// (worker is 0 to jobs-1: each thread's own state), and print(i, result) on
// the calling thread in the order of i, each as soon as it and every log
// before it are done. A worker takes a log only while fewer than four logs
// a worker wait to be printed, so memory stays that of a few results a
// worker however many logs there are. Result is default-constructible and
// swappable; a result is given to work as print left it.
template <class Result, class Work, class Print>
void ForEachInOrder(std::size_t count, unsigned jobs, Work&& work, Print&& print) {
  if (jobs <= 1 || count <= 1) {
    Result result;
    for (std::size_t i = 0; i < count; ++i) {
      work(i, 0u, result);
      print(i, result);
    }
    return;
  }
  if (jobs > count) jobs = static_cast<unsigned>(count);
  // A ring of slots: log i waits in slot i % window until it is printed.
  const std::size_t window = std::size_t{jobs} * 4;
  struct Slot {
    Result result;
    bool done = false;
  };
  std::vector<Slot> slots(window);
  std::mutex lock;
  std::condition_variable printable;  // a log was done
  std::condition_variable roomy;      // a log was printed
  std::size_t next = 0;               // the next log to take
  std::size_t printed = 0;            // logs printed so far

  auto worker = [&](unsigned id) {
    Result result;
    for (;;) {
      std::size_t i;
      {
        std::unique_lock<std::mutex> guard(lock);
        roomy.wait(guard, [&] { return next >= count || next < printed + window; });
        if (next >= count) return;
        i = next++;
      }
      work(i, id, result);
      {
        std::lock_guard<std::mutex> guard(lock);
        Slot& slot = slots[i % window];
        using std::swap;
        swap(slot.result, result);
        slot.done = true;
      }
      printable.notify_one();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(jobs);
  for (unsigned id = 0; id < jobs; ++id) threads.emplace_back(worker, id);
  Result result;
  while (printed < count) {
    {
      std::unique_lock<std::mutex> guard(lock);
      Slot& slot = slots[printed % window];
      printable.wait(guard, [&] { return slot.done; });
      using std::swap;
      swap(result, slot.result);
      slot.done = false;
    }
    print(printed, result);
    {
      std::lock_guard<std::mutex> guard(lock);
      ++printed;
    }
    roomy.notify_all();
  }
  for (std::thread& t : threads) t.join();
}

}  // namespace tarvune
