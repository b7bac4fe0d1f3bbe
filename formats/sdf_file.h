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
  static constexpr int kExchangeWidth = 30;  // columns 38-67

  SdfFile() = default;
  explicit SdfFile(const char* name) { Open(name, kInputMode); }

  int Open(const char* name, unsigned mode) override;
  int WriteHeader(LogHeader h) override;
  int ReadQso(QsoRecord&) override { return 0; }
  // Writes one record; 0 (nothing written) for a band the file has no code for.
  int WriteQso(const QsoRecord& q) override;

  std::shared_ptr<const AreaFile> areaFile;  // "stsec.dat": state and province codes
};

}  // namespace tarvune
