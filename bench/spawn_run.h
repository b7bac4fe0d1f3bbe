// Running the built program as a process of its own, as the benchmarks of
// whole folders do: the wall time, the child's peak resident set and its
// exit status.
#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct RunResult {
  double seconds = 0;
  long maxRssKb = 0;
  int status = 0;
};

// Runs args in dir with its output to /dev/null.
inline RunResult Spawn(const std::string& dir, const std::vector<std::string>& args) {
  namespace fs = std::filesystem;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string cwd = fs::current_path().string();
  fs::current_path(dir);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) throw std::runtime_error("cannot run " + args[0]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  const auto t1 = std::chrono::steady_clock::now();
  fs::current_path(cwd);
  posix_spawn_file_actions_destroy(&actions);
  return RunResult{std::chrono::duration<double>(t1 - t0).count(), usage.ru_maxrss,
                   WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace bench
