// The writers of logs of ADIF fields (ADX, CSV, TSV, JSON): AdifFieldWriter
// writes each record's fields as read, and gives the records that carry
// none (those of a log of the older formats, which hold only typed values)
// the fields this program's ADIF writer makes of them, header values and
// contest fields included, as the ADIF reader would read them back.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "logfile/field_list.h"
#include "logfile/log_file.h"
#include "logfile/text.h"

namespace tarvune {

class AdifFile;

// A writer of a log of fields. Its format writes the header's fields
// (BeginLog, with the header in `header`), then each record's fields
// (WriteRecord), then its end (EndLog). A log whose header carries fields
// (ADIF, Cabrillo, ADX...) is written as it comes; so is a log of the
// older formats, whose header and first record carry none: the header and
// each record with the fields the ADIF writer gives them (AdifFile's
// HeaderFieldsOf and RecordFieldsOf), from the first record on. A record
// without fields after records with them gets its fields so too.
class AdifFieldWriter : public LogFile {
 public:
  AdifFieldWriter();
  ~AdifFieldWriter() override;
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
  // Whether a field's data type indicator says what its name does not: an
  // APP_ field's (a program's own field) does; a field of ADIF's own has
  // the type ADIF gives it, whatever its tag repeats ("<qso_date:8:d>").
  static bool TypeIsItsOwn(std::string_view name) { return StartsWithNoCase(name, "APP_"); }
  // The time of writing as CREATED_TIMESTAMP gives it ("20240101 120000");
  // SOURCE_DATE_EPOCH, when set, stands for it, so that a file can be made
  // again byte for byte.
  static void AppendCreatedTimestamp(std::string& out);

 private:
  void UseHeader(LogHeader h);
  // The header and the ADIF writer that gives the records of a log of the
  // older formats their fields, from its first record on.
  void BeginAdifFields();
  // The ADIF writer, given the header h.
  void MakeAdifWriter(const LogHeader& h);
  std::string options_;
  bool headerPending_ = false;
  std::unique_ptr<AdifFile> adif_;
  // Whether every record goes through adif_ (a log of the older formats
  // from its first record on), or only those without fields (records of
  // the older formats after records with fields).
  bool allThroughAdif_ = false;
  FieldList fields_;  // the fields the ADIF writer gave the record written last
};

}  // namespace tarvune
