// ADX, ADIF 3.1.6's XML form, read and written:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <ADX>
//     <HEADER>
//       <ADIF_VER>3.1.6</ADIF_VER>
//       <USERDEF FIELDID="1" TYPE="E" ENUM="{S,M,L}">SWEATERSIZE</USERDEF>
//       <APP PROGRAMID="TARVUNE" FIELDNAME="CALL" TYPE="S">K1ABC</APP>
//     </HEADER>
//     <RECORDS>
//       <RECORD>
//         <CALL>W1AW</CALL> <QSO_DATE>20240101</QSO_DATE> ...
//         <APP PROGRAMID="MONOLOG" FIELDNAME="COMPRESSION" TYPE="S">off</APP>
//         <USERDEF FIELDNAME="SWEATERSIZE">M</USERDEF>
//       </RECORD>
//     </RECORDS>
//   </ADX>
//
// Every field is kept as the ADIF reader keeps it: an element by its name,
// an APP element as APP_<PROGRAMID>_<FIELDNAME> with its TYPE, a USERDEF
// element of a record by its FIELDNAME; a header's USERDEF<n> as
// <USERDEF FIELDID="n" TYPE=".." ENUM/RANGE="{..}">name</USERDEF>. The
// reading streams in constant memory (expat, a buffer at a time, stopped at
// the end of each record); entities and character references are decoded,
// and written where a value needs them (a CR as &#xD;, which XML would
// otherwise turn into a line feed). A value XML cannot hold (a control
// character other than tab, CR and LF, or bytes that are no UTF-8) is not
// written and named in the run's loss line. ADX has no place for a data
// type indicator on a field of ADIF's own (its type is the field's): only
// APP fields keep theirs.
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

class AdxFile : public AdifFieldWriter {
 public:
  AdxFile();
  ~AdxFile() override;

  // Reading: the header's fields up to the records, and the first record
  // ahead (its contest and station stand in for what the header lacks).
  int Open(const char* name, unsigned mode) override;
  // Every record is delivered, one whose values are invalid marked so
  // (QsoRecord::MarkInvalid); 0 without the end for XML that cannot be
  // read (the line and expat's reason in problem).
  int ReadQso(QsoRecord& q) override;
  uint64_t LineOfLastRecord() const override { return lastRecordLine_; }

  // Used by the parser's callbacks.
  struct Parse;

 private:
  enum class Step { kRecord, kEnd, kError };
  // Parses on until a record is complete (into q), the input ends or the
  // XML is broken.
  Step ReadRecord(QsoRecord& q);
  bool ParseMore();
  void TakeHeader() override;
  void BeginLog() override;
  void WriteRecord(const FieldList& fields) override;
  void EndLog() override;
  void WriteFields(const FieldList& fields, bool inHeader);
  void WriteField(const FieldList::Field& f, bool inHeader);
  // A field the header defines, or one whose name no element can take,
  // written as a USERDEF element.
  bool IsUserdef(std::string_view name) const;
  void MakeElements(const FieldList& fields);
  void Flush();

  std::unique_ptr<Parse> parse_;
  ReadAheadRecord first_;
  Step firstStep_ = Step::kEnd;
  uint64_t lastRecordLine_ = 0;

  // Writing.
  std::string out_;
  // The names the header's USERDEF fields define, written in records as
  // USERDEF elements.
  std::vector<std::string> userdefNames_;
  // Each field's opening and closing text for the names of the record
  // written last, in elementText_.
  struct Element {
    enum Kind : uint8_t { kElement, kNotWritten, kOther } kind;
    uint32_t openAt, closeAt, end;
  };
  NameOrder elementNames_;
  std::string elementText_;
  std::vector<Element> elements_;
};

}  // namespace tarvune
