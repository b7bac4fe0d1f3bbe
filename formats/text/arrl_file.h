// The ARRL text log (read and written): one contact per line, blank-separated
// columns, no header; a value the record has none of is the word "-". The
// file names neither the station (but a Sweepstakes line its own call) nor
// the contest, so a log read from it needs "-c".
#pragma once

#include <memory>
#include <string_view>

#include "logfile/log_file.h"
#include "logfile/text.h"

namespace tarvune {

class ArrlFile : public LogFile {
 public:
  // Longest line read as one contact; the rest of a longer line is passed over.
  static constexpr int kLineSize = 512;

  ArrlFile() = default;

  int Open(const char* name, unsigned mode) override;
  // 0 for a contest without a line layout (a general log has none: every
  // layout is a contest's exchange); nothing is ever written here.
  int WriteHeader(LogHeader h) override;
  bool TakesContest(ContestId id) const override;
  // The lines are read by the contest's layout: a log read without a "-c"
  // code cannot be read (0).
  int ParseOptions(const char* options) override;
  int ReadQso(QsoRecord& q) override;
  int WriteQso(const QsoRecord& q) override;
  uint64_t LineOfLastRecord() const override { return lineNumber_; }

 private:
  // Appends a value as one word, left-aligned in width columns, and a
  // blank: the word for none ("-") where the record has none, or where the
  // text would not read back as one word (then field, or for "" the
  // exchange's field, is named not written). A value none because the log
  // gave it invalid (a kind of invalidKinds) is named too.
  void AppendWord(const QsoRecord& q, std::string_view text, int width, std::string_view field,
                  uint32_t invalidKinds);
  // Appends a number left-aligned in width columns and a blank (0 for
  // none); none because the log gave it invalid (invalidKind) is named.
  void AppendNumber(const QsoRecord& q, long value, int width, std::string_view field, uint32_t invalidKind);
  // The contest's received exchange text as such a word.
  void AppendExchange(const QsoRecord& q, std::string_view text, int width);
  // Names a value the log gave invalid and that is written as none, unless
  // the field's own check in ReportFields names it.
  void NameInvalid(const QsoRecord& q, std::string_view field);
  // The field an exchange text came from, to name it.
  std::string_view ExchangeField(const QsoRecord& q, std::string_view text) const;

  // Reads the next line that holds a contact into q; 0 at the end or for
  // a line that is no contact (problem says why).
  int ReadLine(QsoRecord& q);

  TextLine line_;
  // The number of the line last read (from 1), for a refusal.
  uint64_t lineNumber_ = 0;
  bool reading_ = false;
  // The record of the first line, read ahead for its station, and what
  // reading it returned.
  std::unique_ptr<QsoRecord> ahead_;
  int aheadRead_ = 0;
};

}  // namespace tarvune
