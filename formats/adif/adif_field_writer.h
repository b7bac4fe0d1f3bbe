// The writers of logs of ADIF fields (ADX, CSV, TSV, JSON): AdifFieldWriter
// writes each record's fields as read, and gives the records that carry
// none their fields through AdifFieldSpool.
//
// AdifFieldSpool: the ADIF fields of records that carry none (the records of a log of the
// older formats, which hold only typed values), as this program's ADIF
// writer makes them: the records are written as ADIF into a temporary file
// and read back with the ADIF reader, so that a writer of fields (ADX, CSV,
// TSV, JSON) writes exactly the fields an ADIF output would hold, header
// values and contest fields included. Memory stays that of one record; the
// file is gone once the spool is closed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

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

// A writer of a log of fields. Its format writes the header's fields
// (BeginLog, with the header in `header`), then each record's fields
// (WriteRecord), then its end (EndLog). A log whose header carries fields
// (ADIF, Cabrillo, ADX...) is written as it comes; a log of the older
// formats, whose header and first record carry none, goes through the
// spool: its header and records are written at Close, with the fields the
// ADIF writer gives them.
class AdifFieldWriter : public LogFile {
 public:
  int WriteHeader(LogHeader h) override;
  int ParseOptions(const char* options) override;
  int WriteQso(const QsoRecord& q) override;
  bool KeepsFieldText() const override { return true; }
  int Close() override;

 protected:
  // Set by the format's Open for an output.
  bool writing_ = false;
  // The format's part; WriteRecord counts the record (qsoCount).
  virtual void BeginLog() = 0;
  virtual void WriteRecord(const FieldList& fields) = 0;
  virtual void EndLog() = 0;
  // What the format notes of a header before it is written (AdxFile: the
  // names its USERDEF fields define).
  virtual void TakeHeader() {}
  // The header fields every log of fields gets from this program anew
  // (ADIF_VER, CREATED_TIMESTAMP, PROGRAMID, PROGRAMVERSION), not copied.
  static bool IsOwnHeaderField(std::string_view name);
  // The time of writing as CREATED_TIMESTAMP gives it ("20240101 120000");
  // SOURCE_DATE_EPOCH, when set, stands for it, so that a file can be made
  // again byte for byte.
  static void AppendCreatedTimestamp(std::string& out);

 private:
  void UseHeader(LogHeader h);
  std::string options_;
  bool headerPending_ = false;
  AdifFieldSpool spool_;
};

}  // namespace tarvune
