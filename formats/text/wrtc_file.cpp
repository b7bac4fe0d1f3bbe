#include "formats/text/wrtc_file.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "formats/text/dx_common.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// Band word -> band number (1 to 9 in list order); any other word is band 0.
constexpr std::array<std::string_view, 10> kBandWords{"", "160", "80", "40", "30", "20", "18", "15", "12", "10"};

constexpr int kWordCount = 9;

// The words of a NUL-terminated line: runs of spaces separate them, a CR
// ends the line. Returns how many were found (at most max). One pass, the
// line's end found on the way.
int SplitWords(const char* p, std::string_view* words, int max) {
  int n = 0;
  while (n < max) {
    while (*p == ' ') ++p;
    if (*p == '\0' || *p == '\r') break;
    const char* start = p;
    while (*p != ' ' && *p != '\0' && *p != '\r') ++p;
    words[n++] = std::string_view(start, static_cast<std::size_t>(p - start));
  }
  return n;
}

// Splits a word such as 2000/07/08 or 12:34:56 into its three parts;
// false unless it has exactly three. One pass over the word's few bytes.
bool ThreeParts(std::string_view word, char separator, std::string_view (&parts)[3]) {
  std::size_t at[2] = {};
  int found = 0;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (word[i] == separator) {
      if (found == 2) return false;
      at[found++] = i;
    }
  if (found != 2) return false;
  parts[0] = word.substr(0, at[0]);
  parts[1] = word.substr(at[0] + 1, at[1] - at[0] - 1);
  parts[2] = word.substr(at[1] + 1);
  return true;
}

// A report of the usual digits (59, 599: readability 1-5, strength and tone
// 1-9), read here; any other goes to the strict reading of a report.
bool PlainReport(std::string_view rst, int16_t& value) {
  if (rst.size() != 2 && rst.size() != 3) return false;
  int v = 0;
  for (std::size_t i = 0; i < rst.size(); ++i) {
    const char c = rst[i];
    if (c < '1' || c > (i == 0 ? '5' : '9')) return false;
    v = v * 10 + (c - '0');
  }
  value = static_cast<int16_t>(v);
  return true;
}

bool IsBlank(const char* line) {
  for (; *line != '\0'; ++line)
    if (*line != ' ' && *line != '\t' && *line != '\r') return false;
  return true;
}

}  // namespace

int WrtcFile::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  firstPending_ = false;
  lineNumber_ = 0;
  if (!IsOutput(mode)) {
    // A byte order mark and blank lines before the first line are passed over.
    lineNumber_ = SkipLeadingBlankLines();
    firstLine_[0] = '\0';
    firstPending_ = GetLine(firstLine_, sizeof firstLine_) != 0;
    const std::string_view text(firstLine_);
    // The station's call: the first word at or after column 5.
    if (text.size() > 5) {
      std::string_view word;
      if (SplitWords(firstLine_ + 5, &word, 1) == 1) CopyText(header.call, word.data(), word.size());
    }
    // The year: the text from column 18 up to the next '/', its first four characters.
    if (text.size() > 18) {
      std::string_view rest = text.substr(18);
      CopyText(header.year, rest.data(), rest.substr(0, rest.find('/')).size());
    }
    header.contest = kIARU;
    CopyText(header.contestName, "IARU HF Championships");
  }
  qsoCount = 0;
  return 1;
}

int WrtcFile::ReadQso(QsoRecord& q) {
  q.Clear();
  char buffer[kLineSize];
  const char* line = buffer;
  do {  // blank lines hold no QSO and are passed over
    if (firstPending_) {
      firstPending_ = false;
      line = firstLine_;
    } else {
      line = buffer;
      if (!GetLine(buffer, sizeof buffer)) return 0;
    }
    ++lineNumber_;
  } while (IsBlank(line));
  const auto refuse = [&](std::string reason) {
    problem.AtLine(lineNumber_, std::move(reason));
    return 0;
  };
  // A line that lacks any of the nine words is not a QSO line.
  std::string_view words[kWordCount];
  if (const int n = SplitWords(line, words, kWordCount); n < kWordCount)
    return refuse("a QSO line has nine words (number, call, band, mode, date, time, call worked, report, "
                  "exchange); this one has " + std::to_string(n));

  if (int64_t number = 0; dx::ReadDigits(words[0], 9, number)) q.serialRcvd = static_cast<int32_t>(number);
  else if (const Reading<int32_t> serial = ReadSerial(words[0]); serial.Valid()) q.serialRcvd = serial.value;
  else q.MarkInvalid(kValueSerial);
  std::size_t b = 1;
  while (b < kBandWords.size() && words[2] != kBandWords[b]) ++b;
  if (b < kBandWords.size()) q.band = static_cast<BandNumber>(b);
  else q.MarkInvalid(kValueBand, InvalidValueText("band", words[2], "band of a WRTC log", "160 80 40 30 20 18 15 12 10"));
  if (words[3] == "CW") q.mode = kCW;
  else if (words[3] == "SSB") q.mode = kSSB;
  else return refuse(Quoted(words[3]) + " is no mode of a WRTC log (CW, SSB)");

  // A date or time whose words lack a part is no QSO line; one whose parts
  // name no day or time of day is a QSO whose date or time is invalid.
  std::string_view date[3], time[3];
  if (!ThreeParts(words[4], '/', date) || !ThreeParts(words[5], ':', time))
    return refuse(Quoted(std::string(words[4]) + " " + std::string(words[5])) +
                  " is no date and time (yyyy/mm/dd hh:mm:ss) from 1970 to 2106");
  if (int64_t month = 0; !dx::ReadDigits(date[1], 2, month) || month < 1 || month > 12) {
    const Reading<int32_t> number = ReadWholeNumber(date[1], 0, 99);
    q.MarkInvalid(kValueDate, InvalidValueText("date", words[4], "date",
                                               number.Valid() ? "month " + std::to_string(number.value) : number.why));
  } else {
    dx::SetTime(q, {.year = date[0], .day = date[2], .hour = time[0], .minute = time[1], .second = time[2],
                    .month0 = static_cast<int>(month - 1), .dateText = words[4], .timeText = words[5]});
  }

  q.SetCall(words[6].data(), static_cast<int>(words[6].size()));
  if (!PlainReport(words[7], q.rstRcvd)) {
    if (const Reading<Report> report = ReadReport(words[7]); report.Valid()) q.rstRcvd = report.value.value;
    else q.MarkInvalid(kValueReport);
  }
  q.SetExchange(words[8].data(), static_cast<int>(words[8].size()));
  ++qsoCount;
  return 1;
}

}  // namespace tarvune
