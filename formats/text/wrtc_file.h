// The WRTC text log (read only): one line of space-separated words per QSO,
// the logging station's call on every line, no header.
#pragma once

#include "logfile/log_file.h"

namespace tarvune {

class WrtcFile : public LogFile {
 public:
  static constexpr int kLineSize = 80;

  WrtcFile() = default;
  explicit WrtcFile(const char* name) { Open(name, kInputMode); }

  int Open(const char* name, unsigned mode) override;
  int WriteHeader(LogHeader) override { return 0; }
  int ReadQso(QsoRecord& q) override;
  int WriteQso(const QsoRecord&) override { return 0; }
  uint64_t LineOfLastRecord() const override { return lineNumber_; }

 private:
  // The first line, which Open reads for the header: it is the first QSO
  // as well (kept rather than read again, so that a pipe can be read).
  char firstLine_[kLineSize] = {};
  bool firstPending_ = false;
  // The number of the line last read (from 1), for a refusal.
  uint64_t lineNumber_ = 0;
};

}  // namespace tarvune
