// Many logs at once: the output of --check and --summary over 200 logs,
// and of --xcheck over a whole contest round, is the same with -j 8 as
// with -j 1, and the printer gives each worker's text in the order of the
// logs. Built as its own program as well, so that
// the ThreadSanitizer build runs these alone.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "check_fixtures.h"
#include "driver/parallel_logs.h"
#include "test_util.h"

namespace {

using testutil::TempDir;

TEST(Parallel, OutputTheSameForEveryJobCount) {
  TempDir dir;
  checkfixture::WriteReference(dir, {"DL1AA", "JA1AB"});
  std::vector<std::string> args{"--check", "--summary"};
  for (int n = 0; n < 200; ++n) {
    const std::string name = "log" + std::to_string(n) + ".log";
    testutil::WriteFile(dir / name, checkfixture::GeneratedLog(n));
    args.push_back(name);
  }
  // ADIF logs among them: another reader on the workers.
  for (int n = 0; n < 20; ++n) {
    const std::string name = "log" + std::to_string(n) + ".adi";
    std::string adif = "<ADIF_VER:5>3.1.4<EOH>\n";
    for (int i = 0; i < 10 + n; ++i) {
      const std::string call = checkfixture::GeneratedCall(n + i * (n % 3 == 0 ? 0 : 1));
      adif += "<CALL:" + std::to_string(call.size()) + ">" + call + "<QSO_DATE:8>20241123<TIME_ON:4>00" +
              (i < 10 ? "0" : "") + std::to_string(i) + "<BAND:3>20m<MODE:2>CW<CONTEST_ID:8>CQ-WW-CW<CQZ:2>" +
              checkfixture::ZoneOf(call) + "<EOR>\n";
    }
    testutil::WriteFile(dir / name, adif);
    args.insert(args.begin() + 2 + n * 10, name);
  }
  args.push_back("missing.log");
  std::vector<std::string> one = args, eight = args;
  one.insert(one.begin(), {"-j", "1"});
  eight.insert(eight.begin(), {"-j", "8"});
  const auto a = checkfixture::RunChecked(dir, one);
  const auto b = checkfixture::RunChecked(dir, eight);
  EXPECT_EQ(a.status, 2);
  EXPECT_EQ(b.status, 2);
  EXPECT_EQ(a.output, b.output);
  // Each log's lines in the order given, then the totals.
  std::size_t at = 0;
  for (int n = 0; n < 200; ++n) {
    const std::string counts = "\nlog" + std::to_string(n) + ".log: ";
    const std::size_t found = a.output.find(counts, at);
    ASSERT_NE(found, std::string::npos) << n;
    at = found + 1;
  }
  EXPECT_NE(a.output.find("\ntotal: 221 logs, "), std::string::npos);
  EXPECT_NE(a.output.find("; 87 logs with errors\n"), std::string::npos) << a.output.substr(a.output.size() - 300);
  EXPECT_NE(a.output.find("log3.adi: record 2: warning dupe: "), std::string::npos);
}

// The cross-check reads its logs on the workers and matches them on the
// workers: a real round of 83 logs gives the same files either way.
TEST(Parallel, CrossCheckTheSameForEveryJobCount) {
  namespace fs = std::filesystem;
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  fs::create_directory(dir / "logs");
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(TEST_DATA_DIR) / "public-logs/ok1wc-2020-01-13"))
    if (e.path().extension() == ".log") fs::copy_file(e.path(), dir / ("logs/" + e.path().filename().string()));
  const auto one = checkfixture::RunChecked(dir, {"--xcheck", "logs", "--out=one", "-j", "1"});
  const auto eight = checkfixture::RunChecked(dir, {"--xcheck", "logs", "--out=eight", "-j", "8"});
  ASSERT_EQ(one.status, 0) << one.output;
  EXPECT_EQ(eight.status, 0);
  EXPECT_EQ(one.output, eight.output);
  std::size_t files = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir / "one")) {
    ++files;
    EXPECT_EQ(testutil::ReadFile(e.path()), testutil::ReadFile(dir / "eight" / e.path().filename()))
        << e.path().filename();
  }
  EXPECT_EQ(files, 83u + 3u);
}

TEST(Parallel, PrintsInOrder) {
  for (unsigned jobs : {1u, 3u, 8u}) {
    std::vector<std::string> printed;
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    tarvune::ForEachInOrder<std::string>(
        500, jobs,
        [&](std::size_t i, unsigned worker, std::string& text) {
          const int now = ++running;
          int seen = most.load();
          while (now > seen && !most.compare_exchange_weak(seen, now)) {
          }
          // Later logs are quicker, so that they finish first.
          if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
          text = std::to_string(i) + "@" + std::to_string(worker < jobs ? 1 : 0);
          --running;
        },
        [&](std::size_t i, std::string& text) {
          EXPECT_EQ(text, std::to_string(i) + "@1");
          printed.push_back(text);
        });
    EXPECT_EQ(printed.size(), 500u);
    EXPECT_LE(most.load(), static_cast<int>(jobs));
  }
}

}  // namespace
