// The ADIF fields of records that carry none (the records of a log of the
// older formats, which hold only typed values), as this program's ADIF
// writer makes them: the records are written as ADIF into a temporary file
// and read back with the ADIF reader, so that a writer of fields (ADX, CSV,
// TSV, JSON) writes exactly the fields an ADIF output would hold, header
// values and contest fields included. Memory stays that of one record; the
// file is gone once the spool is closed.
#pragma once

#include <memory>
#include <string>

#include "logfile/log_file.h"

namespace tarvune {

class AdifFieldSpool {
 public:
  AdifFieldSpool();
  ~AdifFieldSpool();
  AdifFieldSpool(const AdifFieldSpool&) = delete;
  AdifFieldSpool& operator=(const AdifFieldSpool&) = delete;

  // Makes the file and gives the ADIF writer the header (and the run's
  // option words, which name its contest); false when no file could be made.
  bool Begin(const LogHeader& header, const char* options);
  bool Begun() const { return writer_ != nullptr; }
  // 0 when the ADIF writer cannot write the record.
  int Write(const QsoRecord& q);
  // Ends the writing and reads the log back: header takes the header read
  // (its ADIF header fields and Cabrillo tags), then each(record) is called
  // for each record, in order, with its fields. false when the file could
  // not be written or read whole.
  template <class Each>
  bool ReadBack(LogHeader& header, Each each) {
    LogFile* reader = OpenReader();
    if (reader == nullptr) return false;
    header = reader->header;
    auto q = std::make_unique<QsoRecord>();
    while (reader->ReadQso(*q)) each(*q);
    return FinishReading();
  }

 private:
  LogFile* OpenReader();
  bool FinishReading();
  std::string path_;
  std::unique_ptr<LogFile> writer_, reader_;
};

}  // namespace tarvune
