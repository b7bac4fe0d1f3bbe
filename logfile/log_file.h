// LogFile: the shape every log format has for the conversion run.
#pragma once

#include <cstdint>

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
  // Reads the option words; 0 when no contest is known afterwards.
  virtual int ParseOptions(const char* options);
  // Clears q and fills it from the next record; 1 when one was delivered.
  virtual int ReadQso(QsoRecord& q) = 0;
  // Writes one record; 0 when this format cannot hold it.
  virtual int WriteQso(const QsoRecord& q) = 0;

  LogHeader header;
  uint32_t qsoCount = 0;
  uint8_t approachTime = 0;  // "-tApproach"
  uint8_t numericBand = 0;   // "-bNumeric"
  uint8_t extraFields = 0;   // 2: "-freq", 1: "-qsonum"
  char comment[40];          // "-n" text
  // An output's count of the record fields it did not write, or wrote
  // changed to fit (FieldReport); the run prints it at the end.
  FieldReport fieldReport;

 protected:
  // For formats that open their file with File::Open under the LogFile name.
  int OpenFile(const char* name, unsigned mode) { return File::Open(name, mode | kModeBinary); }
  // True when mode opens for writing.
  static bool IsOutput(unsigned mode) { return (mode & kModeOut) != 0; }
};

constexpr uint8_t kExtraQsoNumber = 1;
constexpr uint8_t kExtraFrequency = 2;

}  // namespace tarvune
