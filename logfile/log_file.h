// LogFile: the shape every log format has for the conversion run.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include <string_view>

#include "logfile/field_report.h"
#include "logfile/file.h"
#include "logfile/log_header.h"
#include "logfile/qso_record.h"

namespace tarvune {

class LogFile : public File {
 public:
  LogFile();
  ~LogFile() override = default;

  // Opens the log for reading (the out bit of mode clear) or writing; an
  // input reads its header here. 1 on success.
  virtual int Open(const char* name, unsigned mode) = 0;
  // Stores the header and writes the file's own header; 0 when the format
  // cannot represent the contest.
  virtual int WriteHeader(LogHeader h) = 0;
  // Whether this output can write a log of the contest; kNoContest asks for
  // a general log, one that names no contest. The run lists the -c codes an
  // output takes from it when the output refuses a log's contest.
  virtual bool TakesContest(ContestId) const { return true; }
  // The line of the file the record read last stands on, counted from 1,
  // for the text logs that count their lines; 0 for the others (binary
  // logs and ADIF name records by number).
  virtual uint64_t LineOfLastRecord() const { return 0; }
  // Reads the option words; a "-c" code sets header.contest. A log that
  // names no contest (0 afterwards) is a general log: 1 all the same, unless
  // the format cannot read one (it overrides this and says 0).
  virtual int ParseOptions(const char* options);
  // Clears q and fills it from the next record; 1 when one was delivered.
  virtual int ReadQso(QsoRecord& q) = 0;
  // A log whose header lines may stand after its first record (a Cabrillo
  // log's tags) is read twice by its reader: the header lines through at
  // Open, so that the header an output is given first holds them all, then
  // the records. With onePass set before Open, such a reader reads the file
  // once: its header is what the lines before the first record give
  // (HeaderMayGrow true), and HeaderGrew says whether a line after them
  // would have added to it, which makes that header not the log's. Other
  // readers read once anyway and leave the flag alone.
  bool onePass = false;
  virtual bool HeaderMayGrow() const { return false; }
  virtual bool HeaderGrew() const { return false; }
  // Writes one record; 0 when this format cannot hold it.
  virtual int WriteQso(const QsoRecord& q) = 0;
  // Whether this output writes a record's fields as their text (ADIF).
  virtual bool KeepsFieldText() const { return false; }
  // Whether this output can write q, a record whose date, time, call or
  // band is invalid (RecordValueInvalid()), with the texts of those values
  // as read. No output is given such a record otherwise: the run names it
  // instead. By default an output that keeps the fields' text (ADIF) can,
  // where the record's fields hold each such text: an invalid band in its
  // BAND or FREQ (a Cabrillo frequency column that is no number is no
  // FREQ, and the record is named).
  virtual bool CarriesRecordText(const QsoRecord& q) const;
  // Sets problem to the place of the record read last and the reason: its
  // line for the text logs that count lines (LineOfLastRecord), else its
  // number, and the byte offset where the reader knows it.
  virtual void PlaceLastRecord(ReadProblem& problem, std::string reason) const;

  LogHeader header;
  uint32_t qsoCount = 0;
  uint8_t approachTime = 0;  // "-tApproach"
  uint8_t numericBand = 0;   // "-bNumeric"
  uint8_t extraFields = 0;   // 2: "-freq", 1: "-qsonum"
  char comment[40];          // "-n" text
  // An output's count of the record fields it did not write, or wrote
  // changed to fit (FieldReport); the run prints it at the end.
  FieldReport fieldReport;
  // The ADIF names of the record fields this output writes as they are
  // (set by a writer once it knows its layout, in WriteHeader); the rest of
  // a record's fields ReportFields counts as not written.
  FieldPlaces fieldPlaces;

 protected:
  void ReportRecord(const QsoRecord& q);

  // What ReportRecord found for the fields of the record before: a log's
  // records repeat one order of names, so while a record's names are those
  // of the record before (reportOrder_), its fields without a place are
  // counted by their tallies (unplaced_) and only the placed ones whose
  // text the output checks (checked_) are looked at.
  static constexpr std::size_t kNoTally = static_cast<std::size_t>(-1);
  struct CheckedSlot {
    uint32_t index;          // the field's position in the record
    FieldCheck check;
    std::size_t notWritten;  // tally index, kNoTally until needed
    std::size_t changed;     // tally index, kNoTally until needed
  };
  void CheckField(const QsoRecord& q, CheckedSlot& slot);
  std::vector<std::size_t> unplaced_;
  std::vector<CheckedSlot> checked_;
  NameOrder reportOrder_;
  uint32_t reportPlaces_ = 0;  // the fieldPlaces generation layout_ was made with
  // The header's call, section, grid and CONTEST tag as the checks
  // compare them, taken when the layout is made.
  std::string_view headerCall_, headerSection_, headerGrid_;
  std::string headerContestTag_;  // a copy: the tags' text can move

  // For formats that open their file with File::Open under the LogFile name.
  int OpenFile(const char* name, unsigned mode) { return File::Open(name, mode | kModeBinary); }
  // For a record that carries fields (read from ADIF or Cabrillo; records
  // of the older logs carry none, and cost nothing here), after the record
  // was written: every field whose name has no place in fieldPlaces is
  // counted not written, once a QSO, and every placed field whose text the
  // output could not keep as it is (its FieldCheck) changed to fit.
  void ReportFields(const QsoRecord& q) {
    if (!q.fields.Empty()) ReportRecord(q);
  }
  // ModeNumber -> the ADIF mode name this output writes the mode as; a mode
  // whose entry is empty (or beyond the list) is not kept. Every classic
  // mode unless a writer says otherwise.
  std::span<const std::string_view> writtenModes;
  // Decimals of MHz a FREQ keeps (kFrequency): 3 for kHz.
  int frequencyDecimals = 4;

  // True when mode opens for writing.
  static bool IsOutput(unsigned mode) { return (mode & kModeOut) != 0; }
};

// Whether a field's check finds its text equal to the typed value's none
// (0 for a number, kNoCheck for a check): the text of a value its reader
// found invalid that reads as that none ("0" for a zone) is not counted by
// ReportFields, and is for the writer that writes none to name.
bool FieldReadsAsNone(FieldCheck check, std::string_view text);

constexpr uint8_t kExtraQsoNumber = 1;
constexpr uint8_t kExtraFrequency = 2;

}  // namespace tarvune
