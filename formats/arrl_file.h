// The ARRL text log (read and written): one contact per line, blank-separated
// columns, no header. The file names neither the station nor the contest, so
// a log read from it needs "-c".
#pragma once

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
  TextLine line_;
  // The number of the line last read (from 1), for a refusal.
  uint64_t lineNumber_ = 0;
};

}  // namespace tarvune
