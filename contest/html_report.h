// The summary as one HTML page that needs nothing from elsewhere: the
// tables of the text summary and an SVG chart of the QSOs of each clock
// hour (day, month: as the summary counts them), stacked by band, with the
// rate as a line. No script.
#pragma once

#include <string>

#include "contest/log_summary.h"

namespace tarvune {

// The page's start (its head and style); each log's section; its end with
// the totals of the logs. Written one after the other, so a page of many
// logs is never held whole.
std::string HtmlReportStart();
std::string HtmlReportSection(const LogSummary& summary);
std::string HtmlReportEnd(uint64_t logs, uint64_t qsos, uint64_t dupes);

// The fill colour of a band's bars and legend swatch ("#1f77b4" for 40m),
// the same for the band in every chart.
std::string_view HtmlBandColour(BandNumber band);

}  // namespace tarvune
