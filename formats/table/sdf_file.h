// The SD QSO file (write only): one fixed 127-column record per QSO, each
// followed by CR LF, no file header.
#pragma once

#include <memory>

#include "logfile/log_file.h"
#include "refdata/reference_tables.h"

namespace tarvune {

class SdfFile : public LogFile {
 public:
  static constexpr int kRecordWidth = 127;
  static constexpr int kCallWidth = 15;      // columns 0-14
  static constexpr int kExchangeWidth = 30;  // columns 38-67

  SdfFile() = default;
  explicit SdfFile(const char* name) { Open(name, kInputMode); }

  int Open(const char* name, unsigned mode) override;
  int WriteHeader(LogHeader h) override;
  int ReadQso(QsoRecord&) override { return 0; }
  // Writes one record; 0 (nothing written) for a band or mode the file has
  // no code for, a call wider than its columns, or a year its two digits
  // do not give (1970 to 2069).
  int WriteQso(const QsoRecord& q) override;

  std::shared_ptr<const AreaFile> areaFile;  // "stsec.dat": state and province codes

 private:
  bool stateIsExchange_ = false;  // StateIsExchange of the header's contest
};

}  // namespace tarvune
