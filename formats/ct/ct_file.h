// The binary log of the CT versions before 8 (read only): a 398-byte header
// that keeps the contest, mode and category as short texts, and 37-byte
// records in which band and mode share one byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "logfile/log_file.h"

namespace tarvune {

class CtFile : public LogFile {
 public:
  static constexpr int kHeaderSize = 398;
  static constexpr int kRecordSize = 37;

  CtFile() = default;
  explicit CtFile(const char* name) { Open(name, kInputMode); }

  int Open(const char* name, unsigned mode) override;
  int WriteHeader(LogHeader) override { return 0; }
  int ReadQso(QsoRecord& q) override;
  int WriteQso(const QsoRecord&) override { return 0; }
  // "record N at byte M": the records follow the header at a fixed size.
  void PlaceLastRecord(ReadProblem& problem, std::string reason) const override;

 private:
  std::array<uint8_t, kHeaderSize> headerBlock_{};
  // Mode of the records that do not name one, from the header's mode text.
  ModeNumber defaultMode_ = 0;
};

}  // namespace tarvune
