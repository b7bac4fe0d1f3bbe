// A log of ADIF fields as JSON, read and written:
//
//   {"HEADER": {"ADIF_VER": "3.1.6", "PROGRAMID": "Tarvune", ...},
//   "RECORDS": [
//   {"CALL": "W1AW", "QSO_DATE": "20240101", "TIME_ON": "1200", ...},
//   ...
//   ]}
//
// Each record is an object of its fields by their ADIF names, every value a
// JSON string (a record that holds a field twice holds the key twice); the
// header's fields (USERDEFn as ADIF writes them, "SweaterSize,{S,M,L}")
// likewise. A field's data type indicator follows its name as ADIF tags it,
// in a record as in the header ("APP_MONOLOG_BIRTHDAY:D", "USERDEF1:E"),
// and is read back so (a record's field of ADIF's own is written without
// the type ADIF gives it anyway, as in ADX); a key without a name (":D", "") is refused. A field
// whose name holds a ':' itself is not written (it would read back as
// another name and a type) and is named in the run's loss line, as is a
// value that is not UTF-8. Text is UTF-8.
//
// Reading streams in constant memory: yajl, a push parser, is given the
// file a buffer at a time, each up to its next '}' at once, so that the
// record it completes is filled where the reader wants it. A number stands as its text; null is a field not given;
// other values (true, false, an object, an array) are refused. Other keys
// of the top object are passed over.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/adif/adif_field_writer.h"
#include "formats/adif/adif_record_values.h"
#include "logfile/field_report.h"
#include "logfile/log_file.h"

namespace tarvune {

class JsonFile : public AdifFieldWriter {
 public:
  JsonFile();
  ~JsonFile() override;

  // Reading: the header up to the records, and the first record ahead (its
  // contest and station stand in for what the header lacks).
  int Open(const char* name, unsigned mode) override;
  // Every record is delivered, one whose values are invalid marked so; 0
  // without the end for JSON that cannot be read (the record's number and
  // the byte where reading stopped in problem).
  int ReadQso(QsoRecord& q) override;
  // "record 3 at byte 1124": the record read last and the offset of its '{'.
  void PlaceLastRecord(ReadProblem& problem, std::string reason) const override;

  // Used by the parser's callbacks.
  struct Parse;

 private:
  // Parses the next buffer; false at the end of the input or on an error.
  bool ParseMore();
  void BeginLog() override;
  void WriteRecord(const FieldList& fields) override;
  void EndLog() override;

  std::unique_ptr<Parse> parse_;
  uint64_t lastRecordOffset_ = 0;
  ReadAheadRecord first_;

  std::string out_;
  bool firstRecord_ = true;
  // The keys of the records' fields, made for the names of the record
  // written last: keys_ up to keyEnds_[i] holds field i's.
  NameOrder keyNames_;
  std::string keys_;
  std::vector<uint32_t> keyEnds_;
  std::string typedKey_;  // a key being made
};

}  // namespace tarvune
