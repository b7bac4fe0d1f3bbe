// The DX-cluster spot log (read only): 86-byte text records with frequency,
// call, date and time in fixed columns. Band and mode follow from the
// frequency; the exchange comes from the contest's default rule.
#pragma once

#include <cstddef>
#include <memory>

#include "logfile/log_file.h"
#include "refdata/reference_tables.h"

namespace tarvune {

class DxClusFile : public LogFile {
 public:
  static constexpr int kRecordSize = 86;

  DxClusFile() = default;
  explicit DxClusFile(const char* name) { Open(name, kInputMode); }

  int Open(const char* name, unsigned mode) override;
  int WriteHeader(LogHeader) override { return 0; }
  int ReadQso(QsoRecord& q) override;
  int WriteQso(const QsoRecord&) override { return 0; }
  uint64_t LineOfLastRecord() const override { return lineNumber_; }
  LogHeader GetHeader() const { return header; }

  std::shared_ptr<const CtyFile> countryFile;  // the country list, for the CQ WW zones

 private:
  // The number of the line (record) last read, from 1, for a refusal.
  uint64_t lineNumber_ = 0;
  // The row of the frequency table of the QSO before (dx::SetBandAndMode).
  std::size_t frequencyRow_ = 0;
};

}  // namespace tarvune
