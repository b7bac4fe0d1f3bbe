#include "contest/html_report.h"

#include <array>

#include "logfile/calendar.h"
#include "logfile/read_problem.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// The colour of each band's bars (by BandNumber), the same in every chart
// of a page: the classic contest bands and their neighbours far apart, the
// other bands each a colour of their own, none the grid's, the axes' or the
// page's.
constexpr std::array<std::string_view, kBandCountAll + 1> kBandColours{
    "#525252",  // no band
    "#8c564b",  // 160m
    "#9467bd",  // 80m
    "#1f77b4",  // 40m
    "#aec7e8",  // 30m
    "#ff7f0e",  // 20m
    "#ffbb78",  // 17m
    "#2ca02c",  // 15m
    "#98df8a",  // 12m
    "#d62728",  // 10m
    "#e377c2",  // 6m
    "#f7b6d2",  // 4m
    "#17becf",  // 2m
    "#9edae5",  // 1.25m
    "#bcbd22",  // 70cm
    "#dbdb8d",  // 33cm
    "#7f7f7f",  // 23cm
    "#c7c7c7",  // 13cm
    "#393b79",  // 9cm
    "#5254a3",  // 6cm
    "#6b6ecf",  // 3cm
    "#9c9ede",  // 1.25cm
    "#637939",  // 6mm
    "#8ca252",  // 4mm
    "#b5cf6b",  // 2.5mm
    "#cedb9c",  // 2mm
    "#8c6d31",  // 1mm
    "#bd9e39",  // SAT
    "#e7ba52",  // PACK
    "#e7cb94",  // NOV
    "#843c39",  // submm
    "#ad494a",  // 2190m
    "#d6616b",  // 630m
    "#e7969c",  // 560m
    "#c49c94",  // 60m
    "#7b4173",  // 8m
    "#a55194",  // 5m
};

std::string Escaped(std::string_view text) {
  std::string s;
  for (char c : text) {
    switch (c) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) s += '?';
        else s += c;
    }
  }
  return s;
}

std::string Number(double v) {
  char text[32];
  FormatTo(text, sizeof text, "%.1f", v);
  return text;
}

// A row of the facts table: the key as the text summary names it.
void Fact(std::string& out, std::string_view key, const std::string& value) {
  out.append("<tr data-key=\"").append(key).append("\"><th>").append(key).append("</th><td>").append(Escaped(value)).append("</td></tr>\n");
}

// The step of the labels under the bars: the first of the steps whose
// labels stand at least `gap` pixels apart (the last when none does).
template <std::size_t N>
int LabelStep(const std::array<int, N>& steps, double pixelsPerStep, double gap) {
  for (int step : steps)
    if (step * pixelsPerStep >= gap) return step;
  return steps.back();
}

int DaysInMonth(int year, int month) {
  return static_cast<int>(DaysFromCivil(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1) - DaysFromCivil(year, month, 1));
}

// How the axis under the bars is labelled: a label of the period's own
// unit every few periods (the hour, the day of the month, the month) and,
// on a second line, the larger unit at its start (the date at each day's
// start, the month at the first of each month, the year in January).
class TimeAxis {
 public:
  TimeAxis(SummaryPeriod period, double slot) : period_(period) {
    constexpr double kMinorGap = 36, kYearGap = 48;
    switch (period) {
      case SummaryPeriod::kHour: minorStep_ = LabelStep(std::array{1, 2, 3, 6, 12, 24}, slot, kMinorGap); break;
      case SummaryPeriod::kDay: minorStep_ = LabelStep(std::array{1, 2, 7, 14, 31}, slot, kMinorGap); break;
      case SummaryPeriod::kMonth:
        minorStep_ = LabelStep(std::array{1, 2, 3, 6, 12}, slot, kMinorGap);
        if (minorStep_ * slot < kMinorGap) minorStep_ = 0;  // decades: the years alone
        yearStep_ = LabelStep(std::array{1, 2, 5, 10, 25, 50, 100}, 12 * slot, kYearGap);
        break;
    }
  }

  // Whether the period has a label of its own unit.
  bool Minor(const UtcTime& u) const {
    switch (period_) {
      case SummaryPeriod::kHour: return u.hour % minorStep_ == 0;
      case SummaryPeriod::kDay:  // the 1st and every few days, none just before the next 1st
        return (u.day - 1) % minorStep_ == 0 && DaysInMonth(u.year, u.month) - u.day + 1 >= minorStep_;
      case SummaryPeriod::kMonth: return minorStep_ != 0 && (u.month - 1) % minorStep_ == 0;
    }
    return false;
  }
  // "06" (hours), "6" (days), "Jun".
  void AppendMinor(std::string& out, const UtcTime& u) const {
    char text[8];
    if (period_ == SummaryPeriod::kHour) FormatTo(text, sizeof text, "%02d", u.hour);
    else if (period_ == SummaryPeriod::kDay) FormatTo(text, sizeof text, "%d", u.day);
    else FormatTo(text, sizeof text, "%s", MonthAbbreviation(u.month));
    out.append(text);
  }
  // Whether the period starts a larger unit (a day, a month, a year).
  bool Major(const UtcTime& u) const {
    switch (period_) {
      case SummaryPeriod::kHour: return u.hour == 0;
      case SummaryPeriod::kDay: return u.day == 1;
      case SummaryPeriod::kMonth: return u.month == 1 && u.year % yearStep_ == 0;
    }
    return false;
  }
  const char* MajorFormat() const { return period_ == SummaryPeriod::kHour ? "%Y-%m-%d" : period_ == SummaryPeriod::kDay ? "%b %Y" : "%Y"; }

 private:
  SummaryPeriod period_;
  int minorStep_ = 1;
  int yearStep_ = 1;
};

void Chart(std::string& out, const LogSummary& s) {
  constexpr double kWidth = 900, kLeft = 48, kRight = 12, kTop = 16, kPlotHeight = 264;
  constexpr double kPlotBottom = kTop + kPlotHeight, kLegendItem = 60, kLegendRow = 16;
  constexpr double kMajorRoom = 72;  // pixels a date needs before the next one
  const double plotWidth = kWidth - kLeft - kRight;
  const std::string_view period = SummaryPeriodName(s.period);
  // The legend: a swatch a band, then the rate line's words, in rows.
  const std::size_t perRow = static_cast<std::size_t>(plotWidth / kLegendItem);
  std::size_t lineItem = s.bands.size();  // where the line's words stand: four items' room
  if (lineItem % perRow + 4 > perRow) lineItem += perRow - lineItem % perRow;
  const std::size_t legendRows = lineItem / perRow + 1;
  const double height = kPlotBottom + 44 + kLegendRow * static_cast<double>(legendRows);
  uint32_t highest = 1;
  for (const LogSummary::Period& p : s.periods) highest = p.total > highest ? p.total : highest;
  // A round top for the axis: four steps of 1, 2 or 5 times a power of ten.
  uint32_t step = 1;
  for (uint32_t scale = 1; 4 * step < highest; scale *= 10) {
    for (uint32_t m : {1u, 2u, 5u}) {
      step = m * scale;
      if (4 * step >= highest) break;
    }
  }
  const uint32_t top = 4 * step;
  const double slot = s.periods.empty() ? plotWidth : plotWidth / static_cast<double>(s.periods.size());
  const double barWidth = slot > 3 ? slot * 0.8 : slot;
  out.append("<svg class=\"chart\" data-period=\"").append(period).append("\" xmlns=\"http://www.w3.org/2000/svg\" width=\"900\" height=\"")
      .append(Number(height)).append("\" viewBox=\"0 0 900 ").append(Number(height)).append("\" role=\"img\" aria-label=\"QSOs per ")
      .append(period).append(" by band\">\n");
  out.append("<rect x=\"0\" y=\"0\" width=\"900\" height=\"").append(Number(height)).append("\" fill=\"#ffffff\"/>\n");
  // The grid lines of the rate, and their numbers.
  for (int i = 0; i <= 4; ++i) {
    const double y = kPlotBottom - kPlotHeight * i / 4.0;
    out.append("<line x1=\"").append(Number(kLeft)).append("\" y1=\"").append(Number(y)).append("\" x2=\"").append(Number(kWidth - kRight))
        .append("\" y2=\"").append(Number(y)).append("\" stroke=\"#dddddd\"/>\n");
    out.append("<text x=\"").append(Number(kLeft - 6)).append("\" y=\"").append(Number(y + 4)).append("\" font-size=\"11\" text-anchor=\"end\">")
        .append(std::to_string(top * static_cast<uint32_t>(i) / 4)).append("</text>\n");
  }
  // The labels under the bars, and a line at the start of each day (month,
  // year) behind them.
  const TimeAxis axis(s.period, slot);
  for (std::size_t i = 0; i < s.periods.size(); ++i) {
    const UtcTime u = BreakUtc(s.periods[i].start);
    const double left = kLeft + slot * static_cast<double>(i);
    if (axis.Minor(u)) {
      out.append("<text class=\"tick\" x=\"").append(Number(left + slot / 2)).append("\" y=\"").append(Number(kPlotBottom + 14))
          .append("\" font-size=\"10\" text-anchor=\"middle\">");
      axis.AppendMinor(out, u);
      out.append("</text>\n");
    }
    bool major = axis.Major(u);
    if (major) {
      out.append("<line x1=\"").append(Number(left)).append("\" y1=\"").append(Number(kTop)).append("\" x2=\"").append(Number(left))
          .append("\" y2=\"").append(Number(kPlotBottom + 30)).append("\" stroke=\"#aaaaaa\"/>\n");
    } else if (i == 0) {
      // The first period's date too, where the next one leaves it room.
      std::size_t nextMajor = 1;
      while (nextMajor < s.periods.size() && !axis.Major(BreakUtc(s.periods[nextMajor].start))) ++nextMajor;
      major = nextMajor == s.periods.size() || slot * static_cast<double>(nextMajor) >= kMajorRoom;
    }
    if (major) {
      out.append("<text class=\"date\" x=\"").append(Number(left + 3)).append("\" y=\"").append(Number(kPlotBottom + 28))
          .append("\" font-size=\"10\">");
      AppendUtc(out, s.periods[i].start, axis.MajorFormat());
      out.append("</text>\n");
    }
  }
  for (std::size_t i = 0; i < s.periods.size(); ++i) {
    const LogSummary::Period& p = s.periods[i];
    const double x = kLeft + slot * static_cast<double>(i) + (slot - barWidth) / 2;
    double y = kPlotBottom;
    for (std::size_t b = 0; b < p.byBand.size(); ++b) {
      if (p.byBand[b] == 0) continue;
      const double barHeight = kPlotHeight * p.byBand[b] / top;
      y -= barHeight;
      out.append("<rect class=\"bar\" x=\"").append(Number(x)).append("\" y=\"").append(Number(y)).append("\" width=\"").append(Number(barWidth))
          .append("\" height=\"").append(Number(barHeight)).append("\" fill=\"").append(HtmlBandColour(s.bands[b].band)).append("\"><title>");
      AppendPeriodStart(out, s.period, p.start);
      if (s.period == SummaryPeriod::kHour) out.append("00");
      out.append(" ").append(SummaryBandName(s.bands[b].band)).append(": ").append(std::to_string(p.byBand[b])).append("</title></rect>\n");
    }
  }
  if (!s.periods.empty()) {
    out.append("<polyline class=\"rate\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" points=\"");
    for (std::size_t i = 0; i < s.periods.size(); ++i) {
      const double x = kLeft + slot * (static_cast<double>(i) + 0.5);
      const double y = kPlotBottom - kPlotHeight * s.periods[i].total / top;
      out.append(Number(x)).append(",").append(Number(y)).append(" ");
    }
    out.append("\"/>\n");
  }
  out.append("<line x1=\"").append(Number(kLeft)).append("\" y1=\"").append(Number(kPlotBottom)).append("\" x2=\"").append(Number(kWidth - kRight))
      .append("\" y2=\"").append(Number(kPlotBottom)).append("\" stroke=\"#000000\"/>\n");
  // The legend.
  for (std::size_t b = 0; b <= s.bands.size(); ++b) {
    const std::size_t item = b == s.bands.size() ? lineItem : b;
    const double x = kLeft + kLegendItem * static_cast<double>(item % perRow);
    const double y = kPlotBottom + 44 + kLegendRow * static_cast<double>(item / perRow);
    if (b == s.bands.size()) {
      out.append("<text x=\"").append(Number(x)).append("\" y=\"").append(Number(y)).append("\" font-size=\"11\">line: QSOs per ")
          .append(period).append(" (UTC)</text>\n");
      break;
    }
    out.append("<rect class=\"swatch\" x=\"").append(Number(x)).append("\" y=\"").append(Number(y - 9)).append("\" width=\"10\" height=\"10\" fill=\"")
        .append(HtmlBandColour(s.bands[b].band)).append("\"/><text class=\"legend\" x=\"").append(Number(x + 14)).append("\" y=\"").append(Number(y))
        .append("\" font-size=\"11\">").append(SummaryBandName(s.bands[b].band)).append("</text>\n");
  }
  out.append("</svg>\n");
}

}  // namespace

std::string_view HtmlBandColour(BandNumber band) { return kBandColours[band < kBandColours.size() ? band : 0]; }

std::string HtmlReportStart() {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Log summary</title>\n"
         "<style>\nbody{font-family:sans-serif;margin:12px;color:#000;background:#fff}\n"
         "table{border-collapse:collapse;margin:8px 0}\nth,td{border:1px solid #999;padding:2px 8px;text-align:right}\n"
         "th{background:#eee}\ntable.facts{max-width:900px}\ntable.facts td{text-align:left}\nsection{margin-bottom:32px}\nh2{font-size:18px}\n</style>\n</head>\n<body>\n"
         "<h1>Log summary</h1>\n";
}

std::string HtmlReportSection(const LogSummary& s) {
  std::string out;
  // Room for the section of a log of a day or two (the chart alone is some
  // kilobytes), so that it is not grown and copied ten times on the way; the
  // hours' times are written into it, not made as strings of their own.
  out.reserve(8192);
  out.append("<section>\n<h2>").append(Escaped(MessageName(s.name)));
  if (!s.call.empty()) out.append(": ").append(Escaped(s.call));
  if (!s.contest.empty()) out.append(", ").append(Escaped(s.contest));
  out.append("</h2>\n");
  if (!s.problem.empty() && s.qsos == 0) {
    out.append("<p class=\"problem\">").append(Escaped(s.problem)).append("</p>\n</section>\n");
    return out;
  }
  Chart(out, s);
  std::vector<std::size_t> modes;
  for (std::size_t m = 0; m < kSummaryModes.size(); ++m)
    if (s.totals.byMode[m] != 0) modes.push_back(m);
  out.append("<table class=\"bands\">\n<tr><th>band</th>");
  for (std::size_t m : modes) out.append("<th>").append(kSummaryModes[m]).append("</th>");
  out.append("<th>QSOs</th><th>").append(s.dxccNumbers ? "DXCC" : "ctry").append("</th><th>zones</th></tr>\n");
  auto row = [&](std::string_view label, const LogSummary::BandRow& r) {
    out.append("<tr><th>").append(label).append("</th>");
    for (std::size_t m : modes) out.append("<td>").append(std::to_string(r.byMode[m])).append("</td>");
    out.append("<td>").append(std::to_string(r.total)).append("</td><td>").append(std::to_string(r.entities))
        .append("</td><td>").append(std::to_string(r.zones)).append("</td></tr>\n");
  };
  for (const LogSummary::BandRow& r : s.bands) row(SummaryBandName(r.band), r);
  row("total", s.totals);
  out.append("</table>\n<table class=\"facts\">\n");
  Fact(out, "QSOs", std::to_string(s.qsos));
  if (s.xQsoLines != 0) out.append("<tr data-key=\"X-QSO\"><td colspan=\"2\">").append(XQsoText(s.xQsoLines)).append("</td></tr>\n");
  Fact(out, "dupes", std::to_string(s.dupes));
  Fact(out, "unique calls", std::to_string(s.uniqueCalls));
  Fact(out, s.dxccNumbers ? "DXCC entities" : "countries", std::to_string(s.totals.entities));
  if (!s.entities.empty()) {
    std::string names;
    for (const LogSummary::Entity& e : s.entities) AppendEntity(names.append(names.empty() ? "" : ", "), e);
    Fact(out, "entities", names);
  }
  Fact(out, "CQ zones", std::to_string(s.totals.zones));
  std::string continents;
  for (std::size_t c = 0; c < kContinents.size(); ++c)
    continents.append(c == 0 ? "" : " ").append(kContinents[c]).append(" ").append(std::to_string(s.continents[c]));
  if (s.continents[kContinents.size()] != 0) continents.append(" unknown ").append(std::to_string(s.continents[kContinents.size()]));
  Fact(out, "continents", continents);
  if (s.firstQso != 0) {
    Fact(out, "first QSO", SummaryTime(s.firstQso));
    Fact(out, "last QSO", SummaryTime(s.lastQso));
    Fact(out, "operating time", SummaryDuration(s.operatingSeconds));
    Fact(out, "best 60 minutes", SummaryRateText(s.best60));
    Fact(out, "best 10 minutes", SummaryRateText(s.best10));
  }
  if (s.scored) Fact(out, "score", ScoreFactText(s.score));
  out.append("</table>\n");
  if (!s.periods.empty()) {
    out.append("<table class=\"periods\">\n<tr><th>").append(SummaryPeriodName(s.period)).append(" (UTC)</th>");
    for (const LogSummary::BandRow& r : s.bands) out.append("<th>").append(SummaryBandName(r.band)).append("</th>");
    out.append("<th>total</th></tr>\n");
    for (const LogSummary::Period& p : s.periods) {
      out.append("<tr><th>");
      AppendPeriodStart(out, s.period, p.start);
      out.append("</th>");
      for (uint32_t n : p.byBand) out.append("<td>").append(std::to_string(n)).append("</td>");
      out.append("<td>").append(std::to_string(p.total)).append("</td></tr>\n");
    }
    out.append("</table>\n");
  }
  if (!s.problem.empty()) out.append("<p class=\"problem\">").append(Escaped(s.problem)).append("</p>\n");
  out.append("</section>\n");
  return out;
}

std::string HtmlReportEnd(uint64_t logs, uint64_t qsos, uint64_t dupes) {
  std::string out = "<p class=\"totals\">";
  out.append(Escaped(SummaryTotalsLine(logs, qsos, dupes))).append("</p>\n</body>\n</html>\n");
  return out;
}

}  // namespace tarvune
