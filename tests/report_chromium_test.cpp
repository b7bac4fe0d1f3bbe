// The --report page in a real browser: headless Chromium (Debian's
// chromium) loads it without a console message, draws the chart's bars
// (the screenshot holds each band's colour over a bar's area, far more
// than the legend's swatch) and shows the numbers --summary prints. Skips
// without Chromium, fails under CI=true.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "check_fixtures.h"
#include "test_util.h"

namespace {

using testutil::TempDir;

constexpr const char* kChromium = "/usr/bin/chromium";

testutil::RunResult Chromium(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"timeout", "120", kChromium, "--headless", "--no-sandbox", "--disable-gpu",
                                "--enable-logging=stderr", "--v=0", "--user-data-dir=" + (dir / "profile")};
  argv.insert(argv.end(), args.begin(), args.end());
  return testutil::RunProgram(dir.path().string(), argv);
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The rows of the page that show --summary's numbers: each fact line
// ("  dupes: 2") as its row of the facts table, each band and hour line as
// its table row.
std::vector<std::string> ExpectedRows(const std::string& summary) {
  std::vector<std::string> rows;
  std::istringstream in(summary);
  enum { kNone, kBands, kHours } table = kNone;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("  band ", 0) == 0) {
      table = kBands;
      continue;
    }
    if (line.rfind("  hour ", 0) == 0) {
      table = kHours;
      continue;
    }
    const std::size_t colon = line.find(": ");
    if (line.rfind("  ", 0) == 0 && colon != std::string::npos) {
      table = kNone;
      const std::string key = line.substr(2, colon - 2);
      rows.push_back("<tr data-key=\"" + key + "\"><th>" + key + "</th><td>" + line.substr(colon + 2) + "</td></tr>");
      continue;
    }
    if (line.rfind("  ", 0) != 0 || table == kNone) continue;
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    std::string head = words[0];
    std::size_t first = 1;
    if (table == kHours && words.size() > 1) {
      head += " " + words[1];
      first = 2;
    }
    std::string row = "<tr><th>" + head + "</th>";
    for (std::size_t i = first; i < words.size(); ++i) row += "<td>" + words[i] + "</td>";
    rows.push_back(row + "</tr>");
  }
  return rows;
}

TEST(ReportInChromium, LoadsDrawsAndShowsTheSummary) {
  TESTUTIL_READER_OR_SKIP(std::filesystem::exists(kChromium), "chromium");
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  testutil::WriteFile(dir / "k.log", checkfixture::KnownSummaryLog());
  const auto summary = checkfixture::RunChecked(dir, {"--summary", "k.log"});
  ASSERT_EQ(summary.status, 0) << summary.output;
  const auto report = checkfixture::RunChecked(dir, {"--report=k.html", "k.log"});
  ASSERT_EQ(report.status, 0) << report.output;
  EXPECT_EQ(report.output, "total: 1 log, 92 QSOs, 2 dupes\n");
  const std::string page = testutil::ReadFile(dir / "k.html");
  // Self-contained: nothing fetched from elsewhere, no script.
  for (const char* outside : {"<script", "src=", "href=", "@import", "url("}) EXPECT_EQ(page.find(outside), std::string::npos) << outside;

  // A page that logs to the console shows how a console message reads.
  testutil::WriteFile(dir / "control.html", "<html><body><script>console.error('seen')</script></body></html>");
  const auto control = Chromium(dir, {"--dump-dom", "file://" + (dir / "control.html")});
  ASSERT_NE(control.output.find("CONSOLE"), std::string::npos) << control.output;

  const auto dom = Chromium(dir, {"--dump-dom", "file://" + (dir / "k.html")});
  ASSERT_EQ(dom.status, 0) << dom.output;
  EXPECT_EQ(dom.output.find("CONSOLE"), std::string::npos) << dom.output;
  const std::vector<std::string> rows = ExpectedRows(summary.output);
  EXPECT_EQ(rows.size(), 3u + 13u + 4u);  // two bands and the total, the facts with the score, four hours
  for (const std::string& row : rows) EXPECT_NE(dom.output.find(row), std::string::npos) << row;

  const auto shot = Chromium(dir, {"--window-size=1000,1400", "--screenshot=" + (dir / "shot.png"), "file://" + (dir / "k.html")});
  ASSERT_TRUE(testutil::Exists(dir / "shot.png")) << shot.output;
  EXPECT_EQ(shot.output.find("CONSOLE"), std::string::npos) << shot.output;
  // 40m (the first band, #1f77b4) has 30 QSOs in one hour, 20m (#ff7f0e)
  // 60 and 2: bars thousands of pixels large; the legend's swatch is 100.
  const auto counts = testutil::RunProgram(
      dir.path().string(), {"/usr/bin/python3", std::string(TEST_DATA_DIR) + "/../report_png_pixels.py", "shot.png", "1f77b4", "ff7f0e"});
  ASSERT_EQ(counts.status, 0) << counts.output;
  const std::vector<std::string> n = Words(counts.output);
  ASSERT_EQ(n.size(), 2u) << counts.output;
  EXPECT_GT(std::stol(n[0]), 2000) << counts.output;
  EXPECT_GT(std::stol(n[1]), 2000) << counts.output;
}

}  // namespace
