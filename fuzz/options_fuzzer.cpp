// The option text and the command line. The fuzzed bytes are
//  - an option text (NULs read as blanks) given to ParseOptions of a fresh
//    object of every input and output class, and
//  - the program's arguments, split at NUL bytes, given to RunCommandLine in
//    the private directory, which holds a small sample log of every reading
//    class under the name <reader>.<extension> (ct8.bin, adif.adi, ...).
// The first two arguments are file names; a '/' in them becomes '_', so the
// run can only read and create files of its own directory. Checked: the exit
// status is 0, 1 or 2, no sample log is ever changed, ParseOptions leaves a
// terminated comment and a contest of the catalogue.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "fuzz/conversion_harness.h"
#include "fuzz/work_dir.h"

namespace fs = std::filesystem;
using namespace tarvune;
using namespace tarvune::fuzzing;

namespace {

// What a file the directory starts with must keep: its bytes, and the
// inode, size and change times, which any write or replacement alters.
struct KeptFile {
  std::string bytes;
  struct stat st {};
};
std::map<std::string, KeptFile> keptFiles;
unsigned long runs = 0;

bool SameStat(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mode == b.st_mode &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::string ReadWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first seed of each reader's corpus, without its selector bytes, as a
// sample log for the command line to convert.
void WriteSampleLogs() {
  const fs::path corpus = TARVUNE_FUZZ_CORPUS_DIR;
  for (const ReaderTarget& t : kReaderTargets) {
    const fs::path dir = corpus / ("fuzz_read_" + std::string(t.name));
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    std::vector<fs::path> seeds;
    for (const auto& e : fs::directory_iterator(dir)) seeds.push_back(e.path());
    if (seeds.empty()) continue;
    std::sort(seeds.begin(), seeds.end());
    std::string bytes = ReadWhole(seeds.front());
    bytes.erase(0, std::min(bytes.size(), kSelectorBytes));
    const std::string name = std::string(t.name) + "." + std::string(t.extension);
    std::ofstream(name, std::ios::binary) << bytes;
  }
  for (const auto& e : fs::directory_iterator(fs::current_path()))
  {
    KeptFile& kept = keptFiles[e.path().filename().string()];
    kept.bytes = ReadWhole(e.path());
    if (::stat(e.path().c_str(), &kept.st) != 0) std::abort();
  }
}

void CheckOptionFields(const LogFile& f) {
  if (std::memchr(f.comment, 0, sizeof f.comment) == nullptr) {
    std::fputs("fuzz_options: comment left without a terminator\n", stderr);
    std::abort();
  }
  if (f.header.contest > kContestCount) {
    std::fputs("fuzz_options: contest outside the catalogue\n", stderr);
    std::abort();
  }
}

void ParseEverywhere(const std::string& text) {
  for (const ReaderTarget& t : kReaderTargets) {
    if (std::unique_ptr<LogFile> f = NewInputFormat(t.type)) {
      f->ParseOptions(text.c_str());
      CheckOptionFields(*f);
    }
  }
  for (const WriterTarget& t : kWriterTargets) {
    if (std::unique_ptr<LogFile> f = NewOutputFormat(t.type)) {
      f->ParseOptions(text.c_str());
      CheckOptionFields(*f);
    }
  }
}

// Removes every file the run made and checks that the kept ones are intact.
void RestoreDirectory() {
  std::vector<fs::path> made;
  std::size_t seen = 0;
  for (const auto& e : fs::directory_iterator(fs::current_path())) {
    const std::string name = e.path().filename().string();
    auto kept = keptFiles.find(name);
    if (kept == keptFiles.end()) {
      made.push_back(e.path());
      continue;
    }
    ++seen;
    // The status of every kept file is compared on each run; the bytes too
    // on every 256th (reading them all each time would halve the speed).
    struct stat now {};
    if (::stat(e.path().c_str(), &now) != 0 || !SameStat(now, kept->second.st) ||
        (runs % 256 == 0 && ReadWhole(e.path()) != kept->second.bytes)) {
      std::fprintf(stderr, "fuzz_options: existing file %s was changed\n", name.c_str());
      std::abort();
    }
  }
  if (seen != keptFiles.size()) {
    std::fputs("fuzz_options: an existing file was removed\n", stderr);
    std::abort();
  }
  for (const fs::path& p : made) fs::remove_all(p);
  ++runs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterWorkDir();
  WriteSampleLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string spaced = text;
  for (char& c : spaced)
    if (c == '\0') c = ' ';
  ParseEverywhere(spaced);

  constexpr std::size_t kMaxWords = 24;
  std::vector<std::string> words;
  std::size_t start = 0;
  while (words.size() < kMaxWords) {
    std::size_t end = text.find('\0', start);
    words.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (size == 0) words.clear();
  for (std::size_t i = 0; i < words.size() && i < 2; ++i)
    for (char& c : words[i])
      if (c == '/') c = '_';

  std::vector<const char*> argv{"dtarvune"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  const int status = RunCommandLine(static_cast<int>(argv.size() - 1), argv.data());
  std::fflush(stdout);
  if (status < 0 || status > 2) {
    std::fprintf(stderr, "fuzz_options: exit status %d\n", status);
    std::abort();
  }
  RestoreDirectory();
  return 0;
}
