// The TR printed contest listing: a paginated text report with a title line,
// a column heading and one fixed-column line per QSO, 50 QSOs to a page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "logfile/log_file.h"
#include "logfile/text.h"

namespace tarvune {

class TrFile : public LogFile {
 public:
  static constexpr int kQsosPerPage = 50;
  static constexpr int kQsosPerBlock = 10;
  // Longest listing line read whole; longer lines are read in pieces.
  static constexpr int kLineSize = 512;

  TrFile() = default;
  explicit TrFile(const char* name) { Open(name, kInputMode); }

  // For reading: parses the title, finds the contest and, for a contest
  // the title does not name, looks at the column heading.
  int Open(const char* name, unsigned mode) override;
  // Keeps the header when the listing can title its contest; writes nothing.
  // A general log is listed as the general QSO listing (the contest QSO,
  // whose title names no contest), which is how the reader takes a listing
  // without a contest name.
  int WriteHeader(LogHeader h) override;
  bool TakesContest(ContestId id) const override { return id <= kContestCount; }
  int ReadQso(QsoRecord& q) override;
  // Writes the page header when a page begins, then the QSO line.
  int WriteQso(const QsoRecord& q) override;
  uint64_t LineOfLastRecord() const override { return lineNumber_; }
  virtual LogHeader GetHeader() const { return header; }

  // Set when the contest was found from a column heading with a "Sent" column.
  uint8_t sentColumn = 0;

 private:
  // Reads the next line into line_ without its line end; returns the
  // length of the line as read (with its carriage return), or -1 when no
  // line could be read.
  int ReadLine();
  std::string_view Line() const { return {line_, lineLength_}; }
  // Takes the year, the station's call and the contest from the title;
  // false when the title has no contest name.
  bool ReadTitle();
  void ReadExchange(QsoRecord& q) const;
  void AppendPageHeader(const QsoRecord& q);
  // The exchange's cells and the multipliers and points after them, each
  // in its columns of the line begun at lineStart_.
  void AppendExchange(const QsoRecord& q);
  // Names in the loss line an invalid value written as none, unless the
  // field's own check names it.
  void NameInvalid(const QsoRecord& q, std::string_view name);
  // The ADIF name of the contest's exchange text, for the loss line.
  std::string_view ExchangeName(const QsoRecord& q) const;

  char line_[kLineSize] = {};
  std::size_t lineLength_ = 0;
  // The line last read was cut at kLineSize - 1 characters.
  bool droppingRest_ = false;
  // line_ holds a QSO line that Open read while looking for the heading.
  bool pendingQso_ = false;
  // General-QSO lines carry the sent and received reports before the
  // exchange (from a "Sent" heading, or the listing this program writes).
  bool reportColumns_ = false;
  // The number of the line last read (from 1), for a refusal.
  uint64_t lineNumber_ = 0;
  TextLine out_;
  // Where the QSO line being written begins in out_.
  std::size_t lineStart_ = 0;
  // "DD-Mon-YY " of the day (days since 1970) of the last QSO written: a
  // log's QSOs come in time order, and a day's date is made once.
  uint32_t dateDay_ = UINT32_MAX;
  char dateText_[10] = {};
};

}  // namespace tarvune
