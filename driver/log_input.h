// What the check and the summary share: a log opened without a message on
// the console (each worker prints nothing; the run prints what it gives
// back, in the order of the logs), the reference tables every log of a run
// reads, and the line numbers of a Cabrillo log's lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/field_list.h"
#include "logfile/log_file.h"
#include "refdata/area_file.h"
#include "refdata/cty_csv.h"
#include "refdata/cty_file.h"
#include "refdata/master_scp.h"

namespace tarvune {

struct OpenedLog {
  std::unique_ptr<LogFile> log;  // nullptr when it could not be opened
  int type = 0;                  // the input type found from its content
  std::string problem;           // why not: a phrase for "NAME: ..." (no line end)
};

// Finds the log's format from its content, opens it and reads the option
// words (a -c code for a log that names no contest). Prints nothing.
// Standard input ("-") is opened as its copy (StandardInputCopy).
OpenedLog OpenLogQuietly(const std::string& name, const std::string& options);

// Standard input copied whole, the first time a log of the run is read
// from it, into a file of its own that goes when the run ends: the name to
// open it by, again and again, as a log file is opened ("" when it could
// not be made; problem then says why). So a log from standard input is read
// as a file is, beside its reader by the check's own reading of its lines,
// and by the check and the summary both, and gives the same findings.
std::string StandardInputCopy(std::string& problem);
// The name a log is opened by: name itself, or for "-" its copy's.
std::string LogPath(const std::string& name, std::string& problem);

// The tables of a run, loaded once before the workers start and only read
// by them.
struct LogReference {
  std::shared_ptr<const CtyFile> countries;  // empty table when no list is found
  std::shared_ptr<const AreaFile> areas;     // stsec.dat, empty when missing
  MasterScp masterScp;                       // empty when there is no MASTER.SCP
  CtyCsv dxcc;                               // empty when there is no cty.csv

  // Reads them from where the program finds them (the working directory
  // first), and keeps the readers' own tables loaded for the whole run.
  static std::shared_ptr<const LogReference> Load();
};

// A second, plain reading of a Cabrillo log beside its reader: the number
// and text of each QSO line (the reader gives only the records), the header
// tags with their lines (those after the first QSO line too, as the reader
// takes them into the header), and whether END-OF-LOG comes. Memory stays
// that of the longest line, whatever the file's size.
class CabLines {
 public:
  static constexpr std::size_t kMaxTags = 2000;  // header lines kept; a header is never longer

  CabLines() = default;
  ~CabLines() { Close(); }
  CabLines(const CabLines&) = delete;
  CabLines& operator=(const CabLines&) = delete;

  // Opens the log ("-": the copy of standard input) and reads its header:
  // the tag lines before the first QSO or X-QSO line. False when it cannot
  // be opened (no line numbers).
  bool Open(const std::string& name);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  // The next QSO or X-QSO line: its number (from 1) and its text after the
  // colon; the tag lines passed on the way join the tags. False at
  // END-OF-LOG or the end of the file.
  bool NextQso(uint64_t& line, std::string_view& text);
  // Reads on to END-OF-LOG or the end; then EndOfLogLine is known, and
  // every tag.
  void ReadToEnd();
  uint64_t EndOfLogLine() const { return endLine_; }  // 0: none

  // The log's tags (name without the colon, value trimmed), in order, with
  // the line of each: those before the first QSO line once Open is done,
  // the others as the QSO lines are read past them.
  const FieldList& Tags() const { return tags_; }
  uint64_t TagLine(std::size_t index) const { return index < tagLines_.size() ? tagLines_[index] : 0; }
  // The line of the first tag of the name, 0 when there is none.
  uint64_t LineOfTag(std::string_view name) const;
  int Version() const { return version_; }

 private:
  bool NextLine(std::string_view& text);
  // What a line holds: a QSO line (text set to what follows the colon),
  // END-OF-LOG, or another line.
  enum class Kind { kQso, kEnd, kOther };
  Kind Classify(std::string_view line, std::string_view& rest) const;
  // A line of another kind: its tag and value added when it is a tag line.
  void AddTag(std::string_view line);

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
  uint64_t lineNumber_ = 0;
  uint64_t endLine_ = 0;
  bool ended_ = false;
  // The first QSO line, read with the header.
  bool hasPending_ = false;
  uint64_t pendingLine_ = 0;
  std::string pending_;
  FieldList tags_;
  std::vector<uint64_t> tagLines_;
  int version_ = 3;
};

// Text between blanks and tabs, trimmed.
std::string_view TrimBlanks(std::string_view text);

}  // namespace tarvune
