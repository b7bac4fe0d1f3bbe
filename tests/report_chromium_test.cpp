// The --report page in a real browser: headless Chromium (Debian's
// chromium) loads it without a console message, draws the chart's bars
// (the screenshot holds each band's colour over a bar's area, far more
// than the legend's swatch) and shows the numbers --summary prints; a
// contest weekend is charted by the hour, a logbook of 40 days by the day
// and one of 14 months by the month, each band in its own colour in every
// chart. Skips without Chromium, fails under CI=true.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check_fixtures.h"
#include "summary_fixtures.h"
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
// ("  dupes: 2", a list with the lines it goes on in) as its row of the
// facts table, the X-QSO line as its row, each band and period line as its
// table row.
std::vector<std::string> ExpectedRows(const std::string& summary) {
  std::vector<std::string> rows;
  std::istringstream in(summary);
  enum { kNone, kBands, kHours, kDaysOrMonths } table = kNone;
  std::string key, value;  // the fact being read
  auto endFact = [&] {
    if (!key.empty()) rows.push_back("<tr data-key=\"" + key + "\"><th>" + key + "</th><td>" + value + "</td></tr>");
    key.clear();
  };
  for (std::string line; std::getline(in, line);) {
    if (!key.empty() && line.rfind("    ", 0) == 0) {
      value += " " + line.substr(4);
      continue;
    }
    endFact();
    if (line.rfind("  band ", 0) == 0 || line.rfind("  hour ", 0) == 0 || line.rfind("  day ", 0) == 0 ||
        line.rfind("  month ", 0) == 0) {
      table = line[2] == 'b' ? kBands : line[2] == 'h' ? kHours : kDaysOrMonths;
      continue;
    }
    if (line.find(" X-QSO line") != std::string::npos) {
      rows.push_back("<tr data-key=\"X-QSO\"><td colspan=\"2\">" + line.substr(2) + "</td></tr>");
      continue;
    }
    const std::size_t colon = line.find(": ");
    if (line.rfind("  ", 0) == 0 && colon != std::string::npos) {
      table = kNone;
      key = line.substr(2, colon - 2);
      value = line.substr(colon + 2);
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
  endFact();
  return rows;
}

// Each band's colour, in every chart (as the page writes it, without '#').
const std::map<std::string, std::string> kBandColours{
    {"2190m", "ad494a"}, {"160m", "8c564b"}, {"80m", "9467bd"}, {"60m", "c49c94"}, {"40m", "1f77b4"},
    {"20m", "ff7f0e"},   {"15m", "2ca02c"},  {"10m", "d62728"}, {"2m", "17becf"},
};

// A chart as the browser's DOM holds it: the period of its bars, the labels
// under them (of the period's unit; the dates of the larger one), its
// legend, and the fills of each band's bars.
struct ChartSeen {
  std::string period;
  std::vector<std::string> ticks, dates, legend;
  std::map<std::string, std::set<std::string>> barFills, swatchFills;  // by band
  std::size_t bars = 0;
};

std::vector<std::string> AllOf(const std::string& text, const std::regex& pattern) {
  std::vector<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.push_back((*it)[1]);
  return found;
}

std::vector<ChartSeen> ChartsOf(const std::string& dom) {
  static const std::regex kPeriod("^<svg class=\"chart\" data-period=\"([a-z]+)\"");
  static const std::regex kTick("<text class=\"tick\"[^>]*>([^<]*)</text>");
  static const std::regex kDate("<text class=\"date\"[^>]*>([^<]*)</text>");
  static const std::regex kLegend("<text class=\"legend\"[^>]*>([^<]*)</text>");
  static const std::regex kBar("<rect class=\"bar\"[^>]* fill=\"#([0-9a-f]{6})\"><title>[^<]* ([^ <]+): [0-9]+</title>");
  static const std::regex kSwatch("<rect class=\"swatch\"[^>]* fill=\"#([0-9a-f]{6})\"[^>]*>(?:</rect>)?<text class=\"legend\"[^>]*>([^<]*)<");
  std::vector<ChartSeen> charts;
  for (std::size_t at = dom.find("<svg class=\"chart\""); at != std::string::npos; at = dom.find("<svg class=\"chart\"", at + 1)) {
    const std::string svg = dom.substr(at, dom.find("</svg>", at) - at);
    ChartSeen c;
    std::smatch m;
    if (std::regex_search(svg, m, kPeriod)) c.period = m[1];
    c.ticks = AllOf(svg, kTick);
    c.dates = AllOf(svg, kDate);
    c.legend = AllOf(svg, kLegend);
    for (std::sregex_iterator it(svg.begin(), svg.end(), kBar), end; it != end; ++it, ++c.bars) c.barFills[(*it)[2]].insert((*it)[1]);
    for (std::sregex_iterator it(svg.begin(), svg.end(), kSwatch), end; it != end; ++it) c.swatchFills[(*it)[2]].insert((*it)[1]);
    charts.push_back(std::move(c));
  }
  return charts;
}

// The screenshot's count of pixels of each colour.
std::vector<long> PixelCounts(const TempDir& dir, const std::string& png, const std::vector<std::string>& colours) {
  std::vector<std::string> argv{"/usr/bin/python3", std::string(TEST_DATA_DIR) + "/../report_png_pixels.py", png};
  argv.insert(argv.end(), colours.begin(), colours.end());
  const auto counts = testutil::RunProgram(dir.path().string(), argv);
  std::vector<long> n;
  for (const std::string& w : Words(counts.output)) n.push_back(std::stol(w));
  EXPECT_EQ(counts.status, 0) << counts.output;
  EXPECT_EQ(n.size(), colours.size()) << counts.output;
  n.resize(colours.size());
  return n;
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
  EXPECT_EQ(rows.size(), 3u + 13u + 4u);  // two bands and the total, the facts with the score and the entities, four hours
  for (const std::string& row : rows) EXPECT_NE(dom.output.find(row), std::string::npos) << row;

  const auto shot = Chromium(dir, {"--window-size=1000,1400", "--screenshot=" + (dir / "shot.png"), "file://" + (dir / "k.html")});
  ASSERT_TRUE(testutil::Exists(dir / "shot.png")) << shot.output;
  EXPECT_EQ(shot.output.find("CONSOLE"), std::string::npos) << shot.output;
  // 40m (#1f77b4) has 30 QSOs in one hour, 20m (#ff7f0e) 60 and 2: bars
  // thousands of pixels large; the legend's swatch is 100.
  const std::vector<long> n = PixelCounts(dir, "shot.png", {kBandColours.at("40m"), kBandColours.at("20m")});
  EXPECT_GT(n[0], 2000);
  EXPECT_GT(n[1], 2000);
}

// Three logs on one page, and each on a page of its own: a contest weekend
// of 48 hours charted by the hour (a label every three hours, the date at
// each day's start), a logbook of 40 days by the day (every other day, the
// month at its first), one of 14 months by the month (each month, the
// year in January and at the first month). Every bar and swatch of a band
// has the band's colour in every chart, the legend lists the bands in
// frequency order, and each page's screenshot shows the colours of its
// bands over bars' areas and no other band's.
TEST(ReportInChromium, ChartsByHourDayAndMonthWithOneColourPerBand) {
  TESTUTIL_READER_OR_SKIP(std::filesystem::exists(kChromium), "chromium");
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  testutil::WriteFile(dir / "weekend.log", summaryfixture::ContestWeekendLog());
  testutil::WriteFile(dir / "days.adi", summaryfixture::FortyDayLogbook());
  testutil::WriteFile(dir / "book.adi", summaryfixture::FourteenMonthLogbook());
  const struct Case {
    const char* log;
    const char* period;
    std::string ticks, dates, bands;
  } cases[] = {
      {"weekend.log", "hour", "00 03 06 09 12 15 18 21 00 03 06 09 12 15 18 21", "2024-11-23|2024-11-24", "160m 80m 40m 20m 15m 10m"},
      {"days.adi", "day", "21 23 25 27 29 1 3 5 7 9 11 13 15 17 19 21 23 25 27", "Oct 2024|Nov 2024", "80m 40m 20m"},
      {"book.adi", "month", "Mar Apr May Jun Jul Aug Sep Oct Nov Dec Jan Feb Mar Apr", "2023|2024", "2190m 60m 40m 20m 2m"},
  };
  const auto summary = checkfixture::RunChecked(dir, {"--summary", "weekend.log", "days.adi", "book.adi"});
  ASSERT_EQ(summary.status, 0) << summary.output;
  EXPECT_NE(summary.output.find("weekend.log: summary of K1ABC, CQ-WW-CW\n"), std::string::npos) << summary.output;
  EXPECT_NE(summary.output.find("  QSOs: 576\n  1 X-QSO line not counted\n"), std::string::npos) << summary.output;
  const auto report = checkfixture::RunChecked(dir, {"--report=all.html", "weekend.log", "days.adi", "book.adi"});
  ASSERT_EQ(report.status, 0) << report.output;

  const auto dom = Chromium(dir, {"--dump-dom", "file://" + (dir / "all.html")});
  ASSERT_EQ(dom.status, 0) << dom.output;
  EXPECT_EQ(dom.output.find("CONSOLE"), std::string::npos) << dom.output;
  const std::vector<std::string> rows = ExpectedRows(summary.output);
  EXPECT_GT(rows.size(), 48u + 40u + 14u);  // the periods' rows among them
  for (const std::string& row : rows) EXPECT_NE(dom.output.find(row), std::string::npos) << row;
  EXPECT_NE(dom.output.find("<tr data-key=\"X-QSO\"><td colspan=\"2\">1 X-QSO line not counted</td></tr>"), std::string::npos);
  const std::vector<ChartSeen> charts = ChartsOf(dom.output);
  ASSERT_EQ(charts.size(), 3u) << dom.output;
  for (std::size_t i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    const ChartSeen& chart = charts[i];
    SCOPED_TRACE(c.log);
    EXPECT_EQ(chart.period, c.period);
    EXPECT_EQ(chart.ticks, Words(c.ticks));
    std::string dates;
    for (const std::string& d : chart.dates) dates += (dates.empty() ? "" : "|") + d;
    EXPECT_EQ(dates, c.dates);
    EXPECT_EQ(chart.legend, Words(c.bands));
    EXPECT_GT(chart.bars, 0u);
    std::set<std::string> seen;
    for (const auto& [band, fills] : chart.barFills) seen.insert(band);
    EXPECT_EQ(seen, std::set<std::string>(chart.legend.begin(), chart.legend.end()));
    for (const auto& fillsOf : {chart.barFills, chart.swatchFills})
      for (const auto& [band, fills] : fillsOf) {
        ASSERT_TRUE(kBandColours.count(band)) << band;
        EXPECT_EQ(fills, std::set<std::string>{kBandColours.at(band)}) << band;
      }
    EXPECT_EQ(chart.swatchFills.size(), chart.legend.size());
  }

  // Each log's page as a person sees its top: the heading and the chart.
  std::vector<std::string> colours;
  for (const auto& [band, colour] : kBandColours) colours.push_back(colour);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    const std::string page = std::string(c.log) + ".html", png = std::string(c.log) + ".png";
    ASSERT_EQ(checkfixture::RunChecked(dir, {"--report=" + page, c.log}).status, 0);
    const auto shot = Chromium(dir, {"--window-size=1000,520", "--screenshot=" + (dir / png), "file://" + (dir / page)});
    ASSERT_TRUE(testutil::Exists(dir / png)) << shot.output;
    const std::vector<long> n = PixelCounts(dir, png, colours);
    const std::vector<std::string> bands = Words(c.bands);
    std::size_t i = 0;
    for (const auto& [band, colour] : kBandColours) {
      const bool charted = std::find(bands.begin(), bands.end(), band) != bands.end();
      if (charted) EXPECT_GT(n[i], 1000) << band << " #" << colour;
      else EXPECT_LT(n[i], 100) << band << " #" << colour;
      ++i;
    }
  }
}

}  // namespace
