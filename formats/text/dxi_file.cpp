#include "formats/text/dxi_file.h"

#include <string_view>

#include "formats/text/dx_common.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// Takes words off the front of a record's text, each ended by any of the
// separators given for it; line ends separate words as well.
class Words {
 public:
  explicit Words(std::string_view text) : rest_(text) {}
  std::string_view Next(std::string_view separators) {
    // The separator sets hold one or two characters: comparing with each is
    // cheaper than a library search per character of the record.
    auto isSeparator = [&](char c) {
      if (c == '\r' || c == '\n') return true;
      for (char s : separators)
        if (c == s) return true;
      return false;
    };
    std::size_t i = 0;
    while (i < rest_.size() && isSeparator(rest_[i])) ++i;
    std::size_t start = i;
    while (i < rest_.size() && !isSeparator(rest_[i])) ++i;
    std::string_view word = rest_.substr(start, i - start);
    rest_.remove_prefix(i);
    return word;
  }

 private:
  std::string_view rest_;
};

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

}  // namespace

int DxiFile::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  // A byte order mark and blank lines before the first record are passed
  // over: the records then lie at multiples of their size from there.
  lineNumber_ = IsOutput(mode) ? 0 : SkipLeadingBlankLines();
  header.contest = kCQWW;
  countryFile = LoadCountryTable();
  qsoCount = 0;
  return 1;
}

int DxiFile::ReadQso(QsoRecord& q) {
  q.Clear();
  char record[kRecordSize];
  int got;
  do {  // a last, shorter record of blanks and line ends is no record
    got = ReadUpTo(record, kRecordSize);
    if (got == 0) return 0;
    ++lineNumber_;
  } while (got < kRecordSize && IsPadding(std::string_view(record, static_cast<std::size_t>(got))));

  std::string_view text(record, static_cast<std::size_t>(got));
  text = text.substr(0, text.find('\0'));
  Words words(text);
  const auto refuse = [&](std::string reason) {
    problem.AtLine(lineNumber_, std::move(reason));
    return 0;
  };
  const std::string_view tag = words.Next(" ");
  if (tag.empty() || tag[0] != 'O')
    return refuse("a DXI record begins with \"O\"; this one with " + Quoted(text.substr(0, 20)));
  const std::string_view frequency = words.Next(" ");
  const std::string_view call = words.Next(" ");
  const std::string_view day = words.Next(" -");
  const std::string_view month = words.Next(" -");
  const std::string_view year = words.Next(" -");
  const std::string_view time = words.Next(" ");
  // Every word must be there, and the time must have its four digits hhmm.
  if (time.size() < 4 || !AllDigits(time.substr(0, 4)))
    return refuse("no time (hhmm) after the date: the record holds " + Quoted(text.substr(0, 40)));

  dx::SetBandAndMode(q, frequency, frequencyRow_);
  q.SetCall(call.data(), static_cast<int>(call.size()));
  const int month0 = dx::MonthIndex(month);
  if (month0 < 0) return refuse(Quoted(month) + " is no month (Jan to Dec)");
  // The date's text as the record has it (day-month-year), for a message.
  const std::string_view dateText(day.data(), static_cast<std::size_t>(year.data() + year.size() - day.data()));
  if (time.size() != 4) {
    // More than the four digits hhmm ("12345", "1234Z"): no time of the record's.
    q.MarkInvalid(kValueTime, InvalidValueText("time", time, "time", ReadHhmm(time).why));
  } else {
    dx::SetTime(q, {.year = year, .day = day, .hour = time.substr(0, 2), .minute = time.substr(2, 2), .second = {},
                    .month0 = month0, .dateText = dateText, .timeText = time});
  }
  q.rstRcvd = dx::ReceivedReport(q.mode);
  if (!dx::SetDefaultExchange(q, header.contest, *countryFile)) return refuse(dx::NoExchangeReason(header.contest));
  ++qsoCount;
  return 1;
}

}  // namespace tarvune
