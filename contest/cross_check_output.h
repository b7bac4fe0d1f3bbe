// What the cross-check of a contest writes (contest/cross_check.h): each
// log's checking report (CALL.txt), one row of qsos.csv for each QSO line,
// results.csv and results.html with a row for each log, and the console's
// line for each log and the totals. Every text here is built from the
// findings alone, so it is the same for every number of threads.
#pragma once

#include <cstddef>
#include <string>

#include "contest/cross_check.h"

namespace tarvune {

// The report's file name: the log's call with '/' as '-', ".txt" after it
// ("DL1ABC.txt"); a log without a call, or a second log of the same call,
// is named by its index too ("log-12.txt", "DL1ABC-12.txt").
std::string XReportFileName(const XContest& contest, std::size_t log);
// The log-checking report of one log.
std::string XReportText(const XContest& contest, std::size_t log);

// The header row of qsos.csv, and the rows of one log's lines appended to out.
std::string XQsosCsvHeader();
void XAppendQsosCsv(const XContest& contest, std::size_t log, std::string& out);

std::string XResultsCsv(const XContest& contest);
// A page of its own, no file beside it: the results by category.
std::string XResultsHtml(const XContest& contest);

// "DL1ABC.log: DL1ABC claimed 1815, checked 1700 (90 lines, 86 final QSOs; 2 nil, 1 bust, ...)".
std::string XConsoleLine(const XContest& contest, std::size_t log);
std::string XTotalsLine(const XContest& contest);

}  // namespace tarvune
