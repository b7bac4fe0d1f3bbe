/*
 * Builds the HTML form of the log summary as strings: a page head, a section for a log and a
 * closing totals line. The caller must join them in that order, since HtmlReportStart leaves the
 * body open and HtmlReportEnd closes it. A section holds a chart drawn as inline SVG, a table by
 * band and mode, a table of facts and one by hour, taken from a single LogSummary. The order of
 * s.bands is shared by them: position b in an hour's byBand, the bar and legend colours and the
 * hour table's columns refer to s.bands[b].
 */
#include "driver/html_report.h"

#include <array>

#include "logfile/calendar.h"
#include "logfile/read_problem.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

constexpr std::array<std::string_view, 10> kColours{"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                                    "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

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
  // The keys passed in are literals of this file and go in as they stand; the value can hold text
  // from the log, so it is escaped.
  out.append("<tr data-key=\"").append(key).append("\"><th>").append(key).append("</th><td>").append(Escaped(value)).append("</td></tr>\n");
}

void Chart(std::string& out, const LogSummary& s) {
  constexpr double kWidth = 900, kHeight = 320, kLeft = 48, kRight = 12, kTop = 16, kBottom = 40;
  // The plot area is 840 by 264 units (900 less 48 and 12, 320 less 16 and 40), with its base line
  // at y = 280. SVG counts y downwards, so a higher rate means a smaller y throughout.
  const double plotWidth = kWidth - kLeft - kRight, plotHeight = kHeight - kTop - kBottom;
  // Starts at 1, not 0, so that a log without hours still gets an axis; the heights below are
  // divided by the top derived from this.
  uint32_t highest = 1;
  for (const LogSummary::Hour& h : s.hours) highest = h.total > highest ? h.total : highest;
  // A round top for the axis.
  // A round top for the axis: four steps of 1, 2 or 5 times a power of ten.
  uint32_t step = 1;
  // For a highest hour of 130 the steps tried are 1, 2, 5, 10, 20 and 50. Four times 50 is 200,
  // the first top to reach 130, so the axis ends at 200.
  for (uint32_t scale = 1; 4 * step < highest; scale *= 10) {
    for (uint32_t m : {1u, 2u, 5u}) {
      step = m * scale;
      if (4 * step >= highest) break;
    }
  }
  const uint32_t top = 4 * step;
  // 24 hours give slots of 35 units and bars of 28, with 3.5 left free on either side. From 280
  // hours on a slot is 3 units or less and the bar fills it, as a gap would hardly show.
  const double slot = s.hours.empty() ? plotWidth : plotWidth / static_cast<double>(s.hours.size());
  const double barWidth = slot > 3 ? slot * 0.8 : slot;
  out.append("<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"900\" height=\"320\" viewBox=\"0 0 900 320\" role=\"img\" aria-label=\"QSOs per hour by band\">\n");
  out.append("<rect x=\"0\" y=\"0\" width=\"900\" height=\"320\" fill=\"#ffffff\"/>\n");
  // The axes and the grid lines of the rate.
  for (int i = 0; i <= 4; ++i) {
    const double y = kTop + plotHeight - plotHeight * i / 4.0;
    out.append("<line x1=\"").append(Number(kLeft)).append("\" y1=\"").append(Number(y)).append("\" x2=\"").append(Number(kWidth - kRight))
        .append("\" y2=\"").append(Number(y)).append("\" stroke=\"#dddddd\"/>\n");
    // The division by 4 is exact because top is four whole steps: 200 gives the labels 0, 50, 100,
    // 150 and 200.
    out.append("<text x=\"").append(Number(kLeft - 6)).append("\" y=\"").append(Number(y + 4)).append("\" font-size=\"11\" text-anchor=\"end\">")
        .append(std::to_string(top * static_cast<uint32_t>(i) / 4)).append("</text>\n");
  }
  for (std::size_t i = 0; i < s.hours.size(); ++i) {
    const LogSummary::Hour& h = s.hours[i];
    const double x = kLeft + slot * static_cast<double>(i) + (slot - barWidth) / 2;
    // The stack starts at the base line. Each band's height is taken off y before its rectangle is
    // written, because SVG places a rectangle by its upper edge. With a top of 200, 130 QSOs are
    // 264 * 130 / 200 = 171.6 units high.
    double y = kTop + plotHeight;
    for (std::size_t b = 0; b < h.byBand.size(); ++b) {
      if (h.byBand[b] == 0) continue;
      const double height = plotHeight * h.byBand[b] / top;
      y -= height;
      out.append("<rect class=\"bar\" x=\"").append(Number(x)).append("\" y=\"").append(Number(y)).append("\" width=\"").append(Number(barWidth))
          .append("\" height=\"").append(Number(height)).append("\" fill=\"").append(HtmlBandColour(b)).append("\"><title>");
      // The time stops at the hour and the "00 " appended next completes it, so hour 13 reads
      // "1300".
      AppendUtc(out, h.start, "%Y-%m-%d %H");
      out.append("00 ").append(SummaryBandName(s.bands[b].band)).append(": ").append(std::to_string(h.byBand[b]))
          .append("</title></rect>\n");
    }
    // An hour label every six hours.
    if (BreakUtc(h.start).hour % 6 == 0) {
      // The test is on the hour of the day, not on the position in the chart, so the labels are
      // 00, 06, 12 and 18 wherever the log starts.
      out.append("<text x=\"").append(Number(kLeft + slot * (static_cast<double>(i) + 0.5))).append("\" y=\"").append(Number(kHeight - kBottom + 14))
          .append("\" font-size=\"10\" text-anchor=\"middle\">");
      AppendUtc(out, h.start, "%H");
      out.append("</text>\n");
    }
  }
  if (!s.hours.empty()) {
    out.append("<polyline class=\"rate\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" points=\"");
    // The line runs through the middles of the slots on the same scale as the bars, so it meets
    // the top of a stack whose bands add up to the hour's total.
    for (std::size_t i = 0; i < s.hours.size(); ++i) {
      const double x = kLeft + slot * (static_cast<double>(i) + 0.5);
      const double y = kTop + plotHeight - plotHeight * s.hours[i].total / top;
      out.append(Number(x)).append(",").append(Number(y)).append(" ");
    }
    out.append("\"/>\n");
  }
  // Written after the bars, so that it lies over their lower edges; SVG paints in document order.
  out.append("<line x1=\"").append(Number(kLeft)).append("\" y1=\"").append(Number(kTop + plotHeight)).append("\" x2=\"").append(Number(kWidth - kRight))
      .append("\" y2=\"").append(Number(kTop + plotHeight)).append("\" stroke=\"#000000\"/>\n");
  // The legend.
  double x = kLeft;
  for (std::size_t b = 0; b < s.bands.size(); ++b) {
    out.append("<rect x=\"").append(Number(x)).append("\" y=\"").append(Number(kHeight - 14)).append("\" width=\"10\" height=\"10\" fill=\"")
        .append(HtmlBandColour(b)).append("\"/><text x=\"").append(Number(x + 14)).append("\" y=\"").append(Number(kHeight - 5))
        .append("\" font-size=\"11\">").append(SummaryBandName(s.bands[b].band)).append("</text>\n");
    x += 64;
  }
  out.append("<text x=\"").append(Number(x + 10)).append("\" y=\"").append(Number(kHeight - 5)).append("\" font-size=\"11\">line: QSOs per hour (UTC hours below)</text>\n");
  out.append("</svg>\n");
}

}  // namespace

// The colours repeat after ten, so index 10 looks like index 0. Bars and legend both ask here,
// which keeps them in agreement.
std::string_view HtmlBandColour(std::size_t index) { return kColours[index % kColours.size()]; }

std::string HtmlReportStart() {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Log summary</title>\n"
         "<style>\nbody{font-family:sans-serif;margin:12px;color:#000;background:#fff}\n"
         "table{border-collapse:collapse;margin:8px 0}\nth,td{border:1px solid #999;padding:2px 8px;text-align:right}\n"
         "th{background:#eee}\nsection{margin-bottom:32px}\nh2{font-size:18px}\n</style>\n</head>\n<body>\n"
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
  // A log with a problem and no QSO gets its heading and the reason, and the section is closed at
  // once. One that has QSOs as well is shown in full, with the problem below the tables.
  if (!s.problem.empty() && s.qsos == 0) {
    out.append("<p class=\"problem\">").append(Escaped(s.problem)).append("</p>\n</section>\n");
    return out;
  }
  Chart(out, s);
  // Modes without a QSO in the whole log get no column. The heading and the rows both walk this
  // list, which keeps their cells in line.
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
  Fact(out, "dupes", std::to_string(s.dupes));
  Fact(out, "unique calls", std::to_string(s.uniqueCalls));
  Fact(out, s.dxccNumbers ? "DXCC entities" : "countries", std::to_string(s.totals.entities));
  if (s.dxccNumbers && !s.entityNumbers.empty()) {
    std::string numbers;
    for (int n : s.entityNumbers) numbers.append(numbers.empty() ? "" : " ").append(std::to_string(n));
    Fact(out, "DXCC numbers", numbers);
  }
  Fact(out, "CQ zones", std::to_string(s.totals.zones));
  std::string continents;
  for (std::size_t c = 0; c < kContinents.size(); ++c)
    continents.append(c == 0 ? "" : " ").append(kContinents[c]).append(" ").append(std::to_string(s.continents[c]));
  // continents has one element more than kContinents; the last one counts the QSOs whose continent
  // is unknown and is shown only when it is not zero.
  if (s.continents[kContinents.size()] != 0) continents.append(" unknown ").append(std::to_string(s.continents[kContinents.size()]));
  Fact(out, "continents", continents);
  // A firstQso of 0 stands for no time at all, and the facts that rest on times are then left out.
  if (s.firstQso != 0) {
    Fact(out, "first QSO", SummaryTime(s.firstQso));
    Fact(out, "last QSO", SummaryTime(s.lastQso));
    Fact(out, "operating time", SummaryDuration(s.operatingSeconds));
    Fact(out, "best 60 minutes", std::to_string(s.best60.count) + " QSOs from " + SummaryTime(s.best60.start));
    Fact(out, "best 10 minutes", std::to_string(s.best10.count) + " QSOs from " + SummaryTime(s.best10.start));
  }
  if (s.scored) Fact(out, "score", ScoreFactText(s.score));
  out.append("</table>\n");
  if (!s.hours.empty()) {
    out.append("<table class=\"hours\">\n<tr><th>hour (UTC)</th>");
    for (const LogSummary::BandRow& r : s.bands) out.append("<th>").append(SummaryBandName(r.band)).append("</th>");
    out.append("<th>total</th></tr>\n");
    for (const LogSummary::Hour& h : s.hours) {
      out.append("<tr><th>");
      AppendUtc(out, h.start, "%Y-%m-%d %H");
      out.append("</th>");
      // The cells come in the order of s.bands, which also wrote the headings, so no lookup by
      // band is needed.
      for (uint32_t n : h.byBand) out.append("<td>").append(std::to_string(n)).append("</td>");
      out.append("<td>").append(std::to_string(h.total)).append("</td></tr>\n");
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
