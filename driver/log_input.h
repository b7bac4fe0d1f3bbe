// What the check and the summary share: a log opened without a message on
// the console (each worker prints nothing; the run prints what it gives
// back, in the order of the logs), the reference tables and contest rules
// every log of a run reads, the line numbers of a Cabrillo log's lines, and
// the reading of an exchange word as the typed field a contest's rules file
// puts there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_rules_set.h"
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
// Standard input ("-") is opened as its copy (StandardInputCopy). With
// onePass, a log whose header lines may follow its records is read once
// (LogFile::onePass).
OpenedLog OpenLogQuietly(const std::string& name, const std::string& options, bool onePass = false);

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
  ContestRulesSet contests;                  // the contests' rules files (RulesFolders)

  // Reads them from where the program finds them (the working directory
  // first; the rules from the installed folder, TARVUNE_RULES and
  // rulesFolder, the --rules=DIR of the command line), and keeps the
  // readers' own tables loaded for the whole run.
  static std::shared_ptr<const LogReference> Load(std::string_view rulesFolder = {});
};

// The rules of a Cabrillo CONTEST name, as a file names it (an alias too,
// letter case ignored), or as it is written with blanks for its '-' ("WAE
// CW", the way one sponsor's upload rewrites the names of its contest).
NamedRules FindCabrilloContest(const ContestRulesSet& set, std::string_view name);
// The rules file of a contest of the classic numbering, by its -c code;
// nullptr for none.
const ContestRules* RulesOfContest(const ContestRulesSet& set, ContestId contest);

// Whether a station is of the kind a rule names, from its call and its
// country (nullptr when the country file has none): yes, no, or not to be
// known from these (a club's member, an HQ station, a continent the
// country file does not give).
enum class Holds : uint8_t { kNo, kYes, kUnknown };
// Whether the call and its country can tell a station of the kind (a
// country, a continent, W/VE) or never (a member, an HQ station).
bool KnownFromCall(StationKind kind);
Holds StationHolds(const StationClass& kind, std::string_view call, const CountryEntry* country,
                   const ContestRules& rules);

// An exchange word read as the field a contest's rules put there: by the
// one reading of its kind (logfile/value_reading.h), by the values of its
// list where the rules or the program give them, else by the state and
// section file (areas, when it is loaded) for states, provinces and
// sections.
bool ExchangeWordValid(const ExchangeField& field, std::string_view word, const ContestRules& rules,
                       const AreaFile* areas);
// What the field holds, as a problem says it after "is no": "CQ zone
// (1-40)", "state of the list us-states-48", "section or state of stsec.dat".
std::string ExchangeFieldWhat(const ExchangeField& field, const ContestRules& rules, const AreaFile* areas);
// The field's kind in a word or two: "CQ zone", "serial number", "state".
std::string_view FieldNoun(FieldType type);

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
