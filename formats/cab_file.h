// Cabrillo 2.0 contest log (written only): header lines from the log's
// header, one "QSO:" line per contact and a closing "END-OF-LOG:" line.
#pragma once

#include <cstdint>

#include "logfile/log_file.h"
#include "logfile/text.h"

namespace tarvune {

class CabFile : public LogFile {
 public:
  CabFile() = default;

  int Close() override;
  int Open(const char* name, unsigned mode) override;
  // 0 for a contest without a Cabrillo name, and for a general log (a 2.0
  // log names its contest); nothing is written then.
  int WriteHeader(LogHeader h) override;
  bool TakesContest(ContestId id) const override;
  int ReadQso(QsoRecord& q) override;
  int WriteQso(const QsoRecord& q) override;

 private:
  void WriteLine();

  TextLine line_;
  // "YYYY-MM-DD " of the day (days since 1970) of the last QSO written: a
  // log's QSOs come in time order, and a day's date is made once.
  uint32_t dateDay_ = UINT32_MAX;
  char dateText_[11] = {};
};

}  // namespace tarvune
