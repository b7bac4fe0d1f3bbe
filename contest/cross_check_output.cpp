/*
 * Turns a contest that has been cross-checked into text: a report for one log, CSV rows, an HTML
 * results page and console lines. The functions only read the XContest, so the check must have
 * filled in the statuses, counts and checked scores before they run. A line's otherLog and
 * otherLine are positions in contest.logs and in that log's lines, so neither may be reordered
 * between the check and the output. Small helpers write words, times and rates into a TextLine;
 * the public functions put them together and return a string, except the QSO rows, which are
 * appended to the caller's string.
 */
#include "contest/cross_check_output.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

#include "logfile/bands.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// A count and its noun, one or many ("1 line", "3 lines").
TextLine& AppendCount(TextLine& out, std::size_t n, std::string_view one, std::string_view many) {
  // Only exactly 1 takes the singular, so an empty log reads "0 lines".
  return out.AppendNumber(static_cast<long>(n)).Append(' ').Append(n == 1 ? one : many);
}

// The size test has to come before the two lookups in kBandInfo. Band 0, a number past the table
// and an entry with no name all give "none", so the callers need no test of their own.
std::string_view BandWord(uint8_t band) {
  if (band == 0 || band >= kBandInfo.size() || kBandInfo[band].adifName.empty()) return "none";
  return kBandInfo[band].adifName;
}

std::string_view ModeWord(uint8_t mode) {
  switch (mode) {
    case 1: return "CW";
    case 2: return "PH";
    case 3: return "DG";
    default: return "none";
  }
}

// "2020-01-13 1631" (UTC) for seconds since 1970.
void AppendTime(TextLine& out, uint32_t seconds) {
  // Split into whole days and the second of the day; the date comes from the first alone, the
  // clock time from the second.
  const long days = static_cast<long>(seconds / 86400);
  const long inDay = static_cast<long>(seconds % 86400);
  // Days to a civil date (proleptic Gregorian).
  const long z = days + 719468;
  // An era is 400 years, always 146097 days. Years are counted from 1 March here, so a leap day
  // falls at the end of its year. For 2020-01-13 days is 18274 and z 737742, which gives era 5 and
  // day 7257 of the era.
  const long era = z / 146097;
  const long doe = z - era * 146097;
  // The leap days passed so far are taken out before dividing by 365: 7257 less 4 is 7253, so year
  // 19 of the era, and doy becomes 7257 - 6939 = 318.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, and each run of five months from there has 153 days. Day 318
  // gives mp 10, and 318 - 306 + 1 makes it the 13th.
  const long mp = (5 * doy + 2) / 153;
  const long day = doy - (153 * mp + 2) / 5 + 1;
  // Back to calendar months: mp 0 to 9 are March to December, 10 and 11 January and February, so
  // mp 10 is month 1.
  const long month = mp < 10 ? mp + 3 : mp - 9;
  // January and February still belong to the year that began the March before, so they need one
  // more: 19 + 2000 + 1 = 2020.
  const long year = yoe + era * 400 + (month <= 2);
  out.AppendNumber(year, 4).Append('-').AppendNumber(month, 2).Append('-').AppendNumber(day, 2).Append(' ');
  out.AppendNumber(inDay / 3600, 2).AppendNumber(inDay / 60 % 60, 2);
}

// Time of day only, with the seconds cut off and not rounded: 16:31:59 gives 1631.
void AppendHhmm(TextLine& out, uint32_t seconds) {
  out.AppendNumber(static_cast<long>(seconds % 86400 / 3600), 2).AppendNumber(static_cast<long>(seconds % 3600 / 60), 2);
}

// A field of a CSV row: quoted when it holds a comma, a quote or a line end.
void AppendCsv(std::string& out, std::string_view text) {
  // Text with nothing to quote goes out unchanged, which keeps ordinary calls and file names bare.
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  // Inside the quotes each quote is doubled, so a"b is written as "a""b".
  out.push_back('"');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

// Works one character at a time on the original text, so the ampersand of an entity just written
// is not escaped again. Text must pass through here exactly once. The apostrophe is left as it is.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '"': out.append("&quot;"); break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Reads the check's stored tally and does not recount the lines; the enum value is the index into
// counts.
uint64_t Count(const XLog& log, XStatus s) { return log.counts[static_cast<std::size_t>(s)]; }

// The lines that lost their QSO by the check's own findings (NIL, busted
// call or exchange), per cent of the log's lines.
double ErrorRate(const XLog& log) {
  const uint64_t errors = Count(log, XStatus::kNil) + Count(log, XStatus::kBust) + Count(log, XStatus::kBadExchange);
  // A log without lines has rate 0, which also avoids dividing by zero. Three errors in 40 lines
  // give 7.5.
  return log.lines.empty() ? 0 : 100.0 * static_cast<double>(errors) / static_cast<double>(log.lines.size());
}

void AppendRate(TextLine& out, double rate) {
  const long tenths = static_cast<long>(rate * 10 + 0.5);
  out.AppendNumber(tenths / 10).Append('.').AppendNumber(tenths % 10).Append(" %");
}

// Looks up any number of the table, exchanges as well as calls. Number 0 is the empty text.
std::string_view Call(const XContest& c, uint32_t id) { return c.strings.Text(id); }

// "+5 minutes" for a clock offset.
void AppendOffset(TextLine& out, int32_t seconds) {
  // Whole minutes, the rest dropped: 330 seconds print as 5 minutes. The sign is shown by the
  // words that follow.
  const long minutes = std::labs(static_cast<long>(seconds)) / 60;
  // Ends without a space or an object, which the caller adds (" the other logs"). An offset of 0
  // would read as "behind", so callers test for it first.
  out.AppendNumber(minutes).Append(minutes == 1 ? " minute " : " minutes ").Append(seconds > 0 ? "ahead of" : "behind");
}

// The beginning of a line of the report about one QSO line:
// "  line 14, 1643 80m CW HG8C".
void AppendQso(TextLine& t, const XLine& l, std::string_view call) {
  // Leaves the line open: the section's detail, the penalty and the line end are added after it.
  t.Append("  line ").AppendNumber(static_cast<long>(l.line)).Append(", ");
  AppendHhmm(t, l.time);
  t.Append(' ').Append(BandWord(l.band)).Append(' ').Append(ModeWord(l.mode)).Append(' ').Append(call);
}

// The other log's line: "OK1LL's line 2 (1631 80m)".
void AppendOtherLine(TextLine& t, const XContest& c, uint32_t log, uint32_t line) {
  // Both indexes must be real ones, as neither is compared with kNoIndex here. The number printed
  // is the line's place in the other log's file, not its index.
  const XLog& o = c.logs[log];
  const XLine& y = o.lines[line];
  t.Append(o.callText).Append("'s line ").AppendNumber(static_cast<long>(y.line)).Append(" (");
  AppendHhmm(t, y.time);
  t.Append(' ').Append(BandWord(y.band)).Append(')');
}

// The quotes make an empty exchange visible as "".
void AppendExchange(TextLine& t, const XContest& c, uint32_t id) {
  t.Append('"').Append(Call(c, id)).Append('"');
}

}  // namespace

std::string XReportFileName(const XContest& contest, std::size_t log) {
  const XLog& x = contest.logs[log];
  std::string name;
  // Slashes and dots become hyphens, so a call with a slash cannot name a folder: OK1LL/P gives
  // OK1LL-P.txt.
  for (char ch : x.callText) name.push_back(ch == '/' || ch == '\\' || ch == '.' ? '-' : ch);
  TextLine t;
  // The position in the contest, counted from 1, names a log with no call and tells a repeated
  // call from the earlier log: the seventh log, if a second one of HG8C, gets HG8C-7.txt.
  if (name.empty()) t.Append("log-").AppendNumber(static_cast<long>(log + 1));
  else if (x.sameCallAsEarlier) t.Append(name).Append('-').AppendNumber(static_cast<long>(log + 1));
  else t.Append(name);
  t.Append(".txt");
  return t.str();
}

std::string XReportText(const XContest& contest, std::size_t index) {
  const XLog& x = contest.logs[index];
  TextLine t;
  t.Append("Log check of ").Append(x.name).Append(": ").Append(x.callText.empty() ? "(no call)" : x.callText);
  if (!x.claimed.contest.empty()) t.Append(", ").Append(x.claimed.contest);
  if (!x.category.empty()) t.Append(", category ").Append(x.category);
  t.Append("\n\n");
  // A log that was not read has no findings to show, so its report ends here.
  if (!x.problem.empty()) {
    t.Append("The log was not checked: ").Append(x.problem).Append("\n");
    return t.str();
  }
  const ContestScore& s = x.claimed;
  t.Append("            QSOs   points  mults  score\n");
  t.Append("raw lines ").AppendNumberPadded(static_cast<long>(x.lines.size()), 6).Append('\n');
  // This row is the scorer's result for the lines as logged; the figure the log itself states goes
  // in the brackets below, when it has one.
  t.Append("claimed   ").AppendNumberPadded(static_cast<long>(s.qsos), 6).Append(' ').AppendAtLeast(ScoreAmount(s.points), 8, true);
  t.Append(' ').AppendNumberPadded(static_cast<long>(s.mults), 6).Append(' ').AppendAtLeast(ScoreAmount(s.score), 6, true);
  if (s.claimed) t.Append("  (the log claims ").Append(s.claimedText).Append(')');
  t.Append('\n');
  t.Append("checked   ").AppendNumberPadded(static_cast<long>(x.checkedQsos), 6).Append(' ');
  t.AppendAtLeast(ScoreAmount(x.checkedPoints), 8, true).Append(' ').AppendNumberPadded(static_cast<long>(x.checkedMults), 6);
  t.Append(' ').AppendAtLeast(ScoreAmount(x.checkedScore), 6, true).Append('\n');
  if (x.penaltyPoints > 0) t.Append("penalties: ").Append(ScoreAmount(x.penaltyPoints)).Append(" points\n");
  t.Append("error rate: ");
  AppendRate(t, ErrorRate(x));
  // The inner Append runs before AppendCount is entered and returns t itself, so the pieces come
  // out in reading order.
  AppendCount(t.Append(" (not-in-log, busted calls and busted exchanges of "), x.lines.size(), "line", "lines").Append(")\n");
  t.Append("lines:");
  // Goes through the statuses in enum order. Status 0 is always printed, so testing k for 0 is
  // enough to place the commas; only the unreadable count is left out when zero.
  for (std::size_t k = 0; k < kXStatusCount; ++k)
    if (k != static_cast<std::size_t>(XStatus::kUnreadable) || x.counts[k] != 0)
      t.Append(k == 0 ? " " : ", ").Append(XStatusWord(static_cast<XStatus>(k))).Append(' ').AppendNumber(static_cast<long>(x.counts[k]));
  t.Append('\n');
  if (x.sameCallAsEarlier) t.Append("another log of ").Append(x.callText).Append(" came first: this one is matched with no other\n");
  t.Append("clock: ");
  if (x.clockOffset != 0) {
    AppendOffset(t, x.clockOffset);
    AppendCount(t.Append(" the other logs (from "), x.clockSamples, "QSO", "QSOs").Append("); taken out before matching\n");
  } else {
    AppendCount(t.Append("no offset found (from "), x.clockSamples, "QSO", "QSOs").Append(")\n");
  }

  // Writes one block of the report: nothing at all for a count of zero, else the title and the
  // lines with that status in the log's order. The detail callback appends straight to t, between
  // the start of the line and its penalty. The number in the title comes from counts and the rows
  // from the lines' statuses, so the two have to agree.
  auto section = [&](XStatus status, std::string_view title, auto&& detail) {
    if (Count(x, status) == 0) return;
    t.Append('\n').Append(title).Append(" (").AppendNumber(static_cast<long>(Count(x, status))).Append("):\n");
    for (const XLine& l : x.lines) {
      if (l.status != status) continue;
      // An unreadable line has no call, band or time to print, only its number.
      if (l.status == XStatus::kUnreadable) t.Append("  line ").AppendNumber(static_cast<long>(l.line));
      else AppendQso(t, l, Call(contest, l.call));
      detail(l);
      if (l.penalty > 0) t.Append("; penalty ").Append(ScoreAmount(l.penalty)).Append(l.penalty == 1 ? " point" : " points");
      t.Append('\n');
    }
  };
  const uint32_t window = XWindowSeconds(x) / 60;
  section(XStatus::kNil, "Not in log", [&](const XLine& l) {
    // With no other log recorded there is nothing to compare with, and the row ends after the
    // call.
    if (l.otherLog == kNoIndex) return;
    const XLog& o = contest.logs[l.otherLog];
    t.Append(": ").Append(o.callText).Append("'s log has no QSO with ").Append(x.callText).Append(" on ").Append(BandWord(l.band));
    t.Append(' ').Append(ModeWord(l.mode)).Append(" within ").AppendNumber(static_cast<long>(window)).Append(" minutes");
    // Asked without band or mode, so a QSO the other station logged on another band is found too
    // and can explain the miss.
    const XRange r = LinesNaming(o, x.call);
    const XLine* nearest = nullptr;
    for (const uint32_t* p = r.begin; p != r.end; ++p) {
      const XLine& y = o.lines[*p];
      // The times are unsigned, so the difference is taken in 64 bits; in 32 bits 100 - 160 would
      // wrap to a huge number instead of -60. Of two equally near lines the first in byCall order
      // stays.
      if (nearest == nullptr || std::llabs(int64_t{y.time} - l.time) < std::llabs(int64_t{nearest->time} - l.time)) nearest = &y;
    }
    if (nearest == nullptr) {
      t.Append(" (no line of it has ").Append(x.callText).Append(')');
    } else {
      t.Append(" (nearest: its line ").AppendNumber(static_cast<long>(nearest->line)).Append(" at ");
      AppendHhmm(t, nearest->time);
      t.Append(" on ").Append(BandWord(nearest->band)).Append(')');
    }
  });
  section(XStatus::kBust, "Busted calls", [&](const XLine& l) {
    t.Append(": the station worked was ").Append(Call(contest, l.correct));
    // With another log the proof is its line naming this station; without one the right call rests
    // on other logs having it on the band at that time.
    if (l.otherLog != kNoIndex) {
      t.Append(" (").Append(x.callText).Append(" on ");
      AppendOtherLine(t, contest, l.otherLog, l.otherLine);
      t.Append(')');
    } else {
      t.Append(" (no log; on the band then in other logs)");
    }
    if (l.alternative != 0) t.Append("; also possible: ").Append(Call(contest, l.alternative));
  });
  section(XStatus::kBadExchange, "Busted exchanges", [&](const XLine& l) {
    // Used without a test for kNoIndex, because a busted exchange is found only by comparing with
    // a matched line. Any new way of setting this status must fill in both indexes.
    const XLine& y = contest.logs[l.otherLog].lines[l.otherLine];
    t.Append(": received ");
    AppendExchange(t, contest, l.rcvd);
    t.Append(", ").Append(contest.logs[l.otherLog].callText).Append(" sent ");
    AppendExchange(t, contest, y.sent);
    t.Append(" (its line ").AppendNumber(static_cast<long>(y.line)).Append(')');
  });
  // Default rules for a log that has none. They need a named local, as the reference below may
  // bind to it and the lambda reads it later.
  const CheckRules none;
  const CheckRules& rules = x.rules != nullptr ? x.rules->check : none;
  section(XStatus::kUnique, "Uniques", [&](const XLine& l) {
    // Credit given is reported first; a unique that is neither credited nor removed by the rules
    // gets no remark.
    t.Append(": in no other log, and no log of it").Append(l.credited ? " (credited)" : rules.unique == CheckCredit::kRemove ? " (removed by the rules)" : "");
  });
  section(XStatus::kNoLog, "Stations that sent no log", [&](const XLine&) {});
  section(XStatus::kOtherBust, "Your call busted by the other station (no penalty)", [&](const XLine& l) {
    // Here this log's line is right and the other one wrong: y.call is the call the other station
    // wrote down in place of this one.
    const XLog& o = contest.logs[l.otherLog];
    const XLine& y = o.lines[l.otherLine];
    t.Append(": ").Append(o.callText).Append(" logged ").Append(Call(contest, y.call)).Append(" (its line ").AppendNumber(static_cast<long>(y.line)).Append(')');
  });
  section(XStatus::kDupe, "Dupes", [&](const XLine&) {});
  section(XStatus::kOutOfPeriod, "Out of the period", [&](const XLine&) {});
  section(XStatus::kXQso, "X-QSO lines", [&](const XLine&) {});
  section(XStatus::kUnreadable, "Lines the reader could not read (no QSO; --check names why)", [&](const XLine&) {});

  // How others copied this station: the matched lines of the other logs
  // (the exchange each received) and the calls they busted.
  uint64_t copies = 0, wrongExchange = 0, wrongCall = 0;
  // Filled while the lines are counted, because the summary with the totals has to stand above
  // these details.
  TextLine wrong;
  for (const XLine& l : x.lines) {
    // The other's line of a QSO matched, of a bust of its call by the other
    // side, or of this log's own bust (the other logged this call right).
    const bool evidence = l.status == XStatus::kOtherBust || (l.status == XStatus::kBust && l.otherLine != kNoIndex);
    // Another log being named is not enough: a not-in-log line can name one too, yet nobody copied
    // that QSO.
    if (l.otherLog == kNoIndex || (!l.matched && !evidence)) continue;
    const XLog& o = contest.logs[l.otherLog];
    const XLine& y = o.lines[l.otherLine];
    ++copies;
    // The first test looks at this log's line, the second at the other's, since the exchange
    // received wrongly is recorded in the log that received it. Each copy adds to one of the two
    // counts at most, so the subtraction below cannot go under zero.
    if (l.status == XStatus::kOtherBust) {
      ++wrongCall;
      wrong.Append("  ").Append(o.callText).Append("'s line ").AppendNumber(static_cast<long>(y.line)).Append(": call ").Append(Call(contest, y.call));
      wrong.Append(" for ").Append(x.callText).Append('\n');
    } else if (y.status == XStatus::kBadExchange) {
      ++wrongExchange;
      wrong.Append("  ").Append(o.callText).Append("'s line ").AppendNumber(static_cast<long>(y.line)).Append(": exchange ");
      AppendExchange(wrong, contest, y.rcvd);
      wrong.Append(" where you sent ");
      AppendExchange(wrong, contest, l.sent);
      wrong.Append(" (your line ").AppendNumber(static_cast<long>(l.line)).Append(")\n");
    }
  }
  AppendCount(t.Append("\nHow others copied you: "), copies, "QSO", "QSOs").Append(" in other logs, ");
  t.AppendNumber(static_cast<long>(copies - wrongCall - wrongExchange)).Append(" copied right, ").AppendNumber(static_cast<long>(wrongCall));
  t.Append(wrongCall == 1 ? " busted call, " : " busted calls, ").AppendNumber(static_cast<long>(wrongExchange));
  t.Append(wrongExchange == 1 ? " busted exchange\n" : " busted exchanges\n").Append(wrong.str());
  return t.str();
}

// The names must stay in step, in number and order, with the 13 fields XAppendQsosCsv writes.
std::string XQsosCsvHeader() {
  return "log,line,call,band,mode,time,status,correct_call,other_log,other_line,penalty,points,credited\n";
}

// Adds to out and never clears it, so the rows of many logs can follow one header in the same
// string.
void XAppendQsosCsv(const XContest& contest, std::size_t index, std::string& out) {
  const XLog& x = contest.logs[index];
  TextLine t;
  for (const XLine& l : x.lines) {
    // Fields that may need quoting go straight into out; the rest are gathered in t, which is
    // flushed to out before each such field and cleared after it to keep the columns in order.
    AppendCsv(out, x.name);
    t.Clear();
    t.Append(',').AppendNumber(static_cast<long>(l.line)).Append(',');
    out.append(t.str());
    AppendCsv(out, Call(contest, l.call));
    t.Clear();
    if (l.status == XStatus::kUnreadable) {
      // Three commas, as many as the other branch writes, leave band, mode and time empty and the
      // status in its column.
      t.Append(",,,");
    } else {
      t.Append(',').Append(BandWord(l.band)).Append(',').Append(ModeWord(l.mode)).Append(',');
      AppendTime(t, l.time);
    }
    t.Append(',').Append(XStatusWord(l.status)).Append(',');
    if (l.correct != 0) t.Append(Call(contest, l.correct));
    t.Append(',');
    out.append(t.str());
    if (l.otherLog != kNoIndex) AppendCsv(out, contest.logs[l.otherLog].name);
    t.Clear();
    t.Append(',');
    // Prints the other file's own line number, not the index; the field stays empty when no single
    // line is the evidence.
    if (l.otherLog != kNoIndex && l.otherLine != kNoIndex) t.AppendNumber(static_cast<long>(contest.logs[l.otherLog].lines[l.otherLine].line));
    // The points are what the QSO is worth if it counts, and are printed even where credited is 0,
    // so a sum of that column must look at credited.
    t.Append(',').Append(ScoreAmount(l.penalty)).Append(',').Append(ScoreAmount(l.points)).Append(',').Append(l.credited ? "1" : "0").Append('\n');
    out.append(t.str());
  }
}

std::string XResultsCsv(const XContest& contest) {
  std::string out = "log,call,category,claimed_score,checked_score,raw_qsos,final_qsos,nil,bust,bad_exchange,unique,error_rate\n";
  for (const XLog& x : contest.logs) {
    // A file that is no log gets no row, but a log that could not be read still does.
    if (x.passedOver) continue;
    AppendCsv(out, x.name);
    out.push_back(',');
    AppendCsv(out, x.callText);
    out.push_back(',');
    AppendCsv(out, x.category);
    TextLine t;
    t.Append(',').Append(ScoreAmount(x.claimed.score)).Append(',').Append(ScoreAmount(x.checkedScore)).Append(',');
    t.AppendNumber(static_cast<long>(x.lines.size())).Append(',').AppendNumber(static_cast<long>(x.checkedQsos));
    // The same order as the nil, bust, bad_exchange and unique columns of the header.
    for (XStatus s : {XStatus::kNil, XStatus::kBust, XStatus::kBadExchange, XStatus::kUnique})
      t.Append(',').AppendNumber(static_cast<long>(Count(x, s)));
    // Rounded as in AppendRate, but without the per cent sign, so the column stays a plain number.
    const long tenths = static_cast<long>(ErrorRate(x) * 10 + 0.5);
    t.Append(',').AppendNumber(tenths / 10).Append('.').AppendNumber(tenths % 10).Append('\n');
    out.append(t.str());
  }
  return out;
}

std::string XResultsHtml(const XContest& contest) {
  // The page names the contest its logs' rules file gives.
  std::string heading = "Results";
  // The first log whose rules have a title names the whole page. The title is escaped here once
  // and then used in both the title and the heading.
  for (const XLog& log : contest.logs)
    if (log.rules != nullptr && !log.rules->title.empty()) {
      heading = "Results: " + Escaped(log.rules->title);
      break;
    }
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + heading + "</title>\n"
      "<style>\nbody{font-family:sans-serif;margin:12px;color:#000;background:#fff}\n"
      "table{border-collapse:collapse;margin:8px 0}\nth,td{border:1px solid #999;padding:2px 8px;text-align:right}\n"
      "th{background:#eee}\ntd.call{text-align:left;font-weight:bold}\nh2{font-size:18px}\n</style>\n</head>\n<body>\n"
      "<h1>" + heading + "</h1>\n";
  // The map puts the categories in byte order, whatever the order of the logs. It holds positions
  // in contest.logs, and logs with a problem are left out of the page.
  std::map<std::string, std::vector<std::size_t>> byCategory;
  for (std::size_t i = 0; i < contest.logs.size(); ++i)
    if (contest.logs[i].problem.empty()) byCategory[contest.logs[i].category.empty() ? "(no category)" : contest.logs[i].category].push_back(i);
  for (auto& [category, logs] : byCategory) {
    // Highest checked score first; the stable sort keeps equal scores in the order the logs were
    // given, so the page comes out the same each time.
    std::stable_sort(logs.begin(), logs.end(), [&](std::size_t a, std::size_t b) {
      return contest.logs[a].checkedScore > contest.logs[b].checkedScore;
    });
    out.append("<h2>").append(Escaped(category)).append("</h2>\n<table>\n<tr><th>place</th><th>call</th><th>claimed</th><th>checked</th>"
                                                        "<th>lines</th><th>final QSOs</th><th>NIL</th><th>bust</th><th>bad exchange</th>"
                                                        "<th>unique</th><th>error rate</th></tr>\n");
    std::size_t place = 0;
    for (std::size_t i : logs) {
      const XLog& x = contest.logs[i];
      TextLine t;
      // Places simply count up, so two logs with equal scores get, for example, 1 and 2. The count
      // starts again in each category.
      t.Append("<tr><td>").AppendNumber(static_cast<long>(++place)).Append("</td><td class=\"call\">").Append(Escaped(x.callText));
      t.Append("</td><td>").Append(ScoreAmount(x.claimed.score)).Append("</td><td>").Append(ScoreAmount(x.checkedScore));
      t.Append("</td><td>").AppendNumber(static_cast<long>(x.lines.size())).Append("</td><td>").AppendNumber(static_cast<long>(x.checkedQsos));
      for (XStatus s : {XStatus::kNil, XStatus::kBust, XStatus::kBadExchange, XStatus::kUnique})
        t.Append("</td><td>").AppendNumber(static_cast<long>(Count(x, s)));
      t.Append("</td><td>");
      AppendRate(t, ErrorRate(x));
      t.Append("</td></tr>\n");
      out.append(t.str());
    }
    out.append("</table>\n");
  }
  out.append("</body>\n</html>\n");
  return out;
}

std::string XConsoleLine(const XContest& contest, std::size_t index) {
  const XLog& x = contest.logs[index];
  TextLine t;
  t.Append(x.name).Append(": ");
  // Tested before the problem, because a file passed over uses that text as well, with its own
  // wording in front.
  if (x.passedOver) {
    t.Append("passed over, not a log: ").Append(x.problem).Append('\n');
    return t.str();
  }
  if (!x.problem.empty()) {
    t.Append(x.problem).Append('\n');
    return t.str();
  }
  t.Append(x.callText).Append(" claimed ").Append(ScoreAmount(x.claimed.score)).Append(", checked ").Append(ScoreAmount(x.checkedScore));
  AppendCount(t.Append(" ("), x.lines.size(), "line", "lines").Append(", ");
  AppendCount(t, x.checkedQsos, "final QSO", "final QSOs").Append("; ");
  bool first = true;
  for (XStatus s : {XStatus::kNil, XStatus::kBust, XStatus::kBadExchange, XStatus::kUnique, XStatus::kDupe}) {
    t.Append(first ? "" : ", ").AppendNumber(static_cast<long>(Count(x, s))).Append(' ').Append(XStatusWord(s));
    first = false;
  }
  t.Append(')');
  if (x.clockOffset != 0) {
    t.Append("; clock ");
    // Leaves the sentence open for the words after it, as in "clock 5 minutes ahead of the
    // others".
    AppendOffset(t, x.clockOffset);
    t.Append(" the others");
  }
  t.Append('\n');
  return t.str();
}

std::string XTotalsLine(const XContest& contest) {
  uint64_t logs = 0, unread = 0, passedOver = 0, lines = 0, counts[kXStatusCount] = {};
  for (const XLog& x : contest.logs) {
    // Files passed over are counted apart and add nothing to the logs, lines or statuses.
    if (x.passedOver) {
      ++passedOver;
      continue;
    }
    ++logs;
    // An unread log is still one of the logs: ten of which two failed print as "10 logs, 2 not
    // read".
    if (!x.problem.empty()) ++unread;
    lines += x.lines.size();
    for (std::size_t k = 0; k < kXStatusCount; ++k) counts[k] += x.counts[k];
  }
  TextLine t;
  t.Append("total: ").AppendNumber(static_cast<long>(logs)).Append(logs == 1 ? " log, " : " logs, ");
  if (unread != 0) t.AppendNumber(static_cast<long>(unread)).Append(" not read, ");
  if (passedOver != 0) t.AppendNumber(static_cast<long>(passedOver)).Append(passedOver == 1 ? " other file passed over, " : " other files passed over, ");
  // The colon is part of the noun, so the status counts can follow directly after it.
  AppendCount(t, lines, "line:", "lines:");
  for (std::size_t k = 0; k < kXStatusCount; ++k)
    if (k != static_cast<std::size_t>(XStatus::kUnreadable) || counts[k] != 0)
      t.Append(k == 0 ? " " : ", ").AppendNumber(static_cast<long>(counts[k])).Append(' ').Append(XStatusWord(static_cast<XStatus>(k)));
  t.Append('\n');
  return t.str();
}

}  // namespace tarvune
