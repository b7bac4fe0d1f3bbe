#include "driver/parallel_logs.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvune {

unsigned DefaultJobs() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

void ForEachInOrder(std::size_t count, unsigned jobs,
                    const std::function<void(std::size_t, unsigned, std::string&)>& work,
                    const std::function<void(std::size_t, std::string&)>& print) {
  if (jobs <= 1 || count <= 1) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
      text.clear();
      work(i, 0, text);
      print(i, text);
    }
    return;
  }
  if (jobs > count) jobs = static_cast<unsigned>(count);
  // A ring of slots: log i waits in slot i % window until it is printed.
  const std::size_t window = std::size_t{jobs} * 4;
  struct Slot {
    std::string text;
    bool done = false;
  };
  std::vector<Slot> slots(window);
  std::mutex lock;
  std::condition_variable printable;  // a log was done
  std::condition_variable roomy;      // a log was printed
  std::size_t next = 0;               // the next log to take
  std::size_t printed = 0;            // logs printed so far

  auto worker = [&](unsigned id) {
    std::string text;
    for (;;) {
      std::size_t i;
      {
        std::unique_lock<std::mutex> guard(lock);
        roomy.wait(guard, [&] { return next >= count || next < printed + window; });
        if (next >= count) return;
        i = next++;
      }
      text.clear();
      work(i, id, text);
      {
        std::lock_guard<std::mutex> guard(lock);
        Slot& slot = slots[i % window];
        slot.text.swap(text);
        slot.done = true;
      }
      printable.notify_one();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(jobs);
  for (unsigned id = 0; id < jobs; ++id) threads.emplace_back(worker, id);
  std::string text;
  while (printed < count) {
    {
      std::unique_lock<std::mutex> guard(lock);
      Slot& slot = slots[printed % window];
      printable.wait(guard, [&] { return slot.done; });
      text.swap(slot.text);
      slot.text.clear();
      slot.done = false;
    }
    print(printed, text);
    {
      std::lock_guard<std::mutex> guard(lock);
      ++printed;
    }
    roomy.notify_all();
  }
  for (std::thread& t : threads) t.join();
}

}  // namespace tarvune
