// Many logs at once: each log's work runs on one of N worker threads, and
// what it gives is printed in the order the logs were named, so the output
// is the same for every N.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tarvune {

// The default number of workers: the machine's processors (1 when unknown).
unsigned DefaultJobs();

// Calls work(i, worker, text) for every i below count, on `jobs` threads
// (worker is 0 to jobs-1: each thread's own state), and print(i, text) on
// the calling thread in the order of i, each as soon as it and every log
// before it are done. A worker takes a log only while fewer than a few
// logs a worker wait to be printed, so memory stays that of a few logs a
// worker however many logs there are.
void ForEachInOrder(std::size_t count, unsigned jobs,
                    const std::function<void(std::size_t, unsigned, std::string&)>& work,
                    const std::function<void(std::size_t, std::string&)>& print);

}  // namespace tarvune
