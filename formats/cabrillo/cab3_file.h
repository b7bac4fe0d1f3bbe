// Cabrillo 3.0 contest log (written): the header tags, one "QSO:" line per
// contact in the contest's layout (formats/cabrillo/cab_template.h) and a closing
// "END-OF-LOG:". Some header tags can depend on the contacts (the mode in
// the contest's name when the header has none, the band of a single-band
// entry, the month of the VHF party, the call): then the QSO lines go to a
// temporary file first and follow the header when the log is closed, so
// memory stays the same whatever the log's length.
//
// A log read from Cabrillo (its header holding the tags as read) is written
// from its tags, every one as given, in their order, and its records from
// their fields (formats/cabrillo/cab_reader.h): a Cabrillo log of any contest, known,
// unknown or not named, comes back with each column's text. A record of
// another log that has fields (ADIF) takes each column from its field and
// the typed values where it has none; the fields the line has no place for,
// or writes changed, go to fieldReport.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "formats/cabrillo/cab_template.h"
#include "logfile/calendar.h"
#include "logfile/log_file.h"
#include "logfile/text.h"

namespace tarvune {

// The QSO lines of a log whose header waits for them: kept in memory up to
// kInMemory bytes, which holds most logs, and beyond that in a temporary
// file that is gone once closed, so that memory stays the same for any
// length of log.
class CabLineSpool {
 public:
  static constexpr std::size_t kInMemory = 64 * 1024;

  CabLineSpool() = default;
  CabLineSpool(const CabLineSpool&) = delete;
  CabLineSpool& operator=(const CabLineSpool&) = delete;
  ~CabLineSpool() { Clear(); }

  void Append(const char* text, std::size_t n);
  // Hands the lines over in order, a block at a time, to write(data, n).
  template <class Write>
  void CopyOut(Write write);
  // Whether a line was lost: the file could not be made, written or read.
  bool failed() const { return failed_; }
  // Forgets the lines, and the file with them.
  void Clear();

 private:
  std::string memory_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// A record's fields sorted by what the QSO line takes them for (the first
// field of each name).
struct CabFieldSlots {
  uint64_t present = 0;
  uint64_t used = 0;
  std::string_view value[kCabFieldCount];
  bool Has(CabField f) const { return (present >> static_cast<unsigned>(f) & 1u) != 0; }
  bool Used(CabField f) const { return (used >> static_cast<unsigned>(f) & 1u) != 0; }
  // The value, marked as written; "" when there is none.
  std::string_view Take(CabField f) {
    if (!Has(f)) return {};
    used |= uint64_t{1} << static_cast<unsigned>(f);
    return value[static_cast<std::size_t>(f)];
  }
};

// What the contests' rules files say of a log's contest where this
// program's own tables say nothing (a contest known only from its file, or
// a mode the tables have no name for, such as a CQ WW log all on FT8): for
// each kind of mode a contest is named by, the CONTEST name and the layout
// of the QSO lines. The run finds them (driver/run_steps.h) and gives them
// before WriteHeader.
struct CabRulesContest {
  enum Kind { kCw, kPhone, kRtty, kDigital, kKinds };
  // The kind of a mode: SSB, AM and FM are phone, TOR, packet, PACTOR and
  // GTOR digital; kNoMode is none (kKinds).
  static Kind KindOf(ModeNumber mode);
  std::array<std::string, kKinds> names;  // "" where the files give none
  std::array<CabTemplate, kKinds> layouts{};
  // The contest is one the program's tables do not know: every kind has a
  // name, and the log is taken with it.
  bool ownContest = false;
  // The kind the name the log was found by says (its CONTEST_ID, the -c
  // name), kKinds when it says none.
  Kind namedKind = kKinds;
  // The contest's one band (CATEGORY-BAND), 0 when it has several.
  BandNumber onlyBand = 0;
};

class Cab3File : public LogFile {
 public:
  // What the rules say of the log's contest; before WriteHeader.
  void SetRulesContest(CabRulesContest rules) { rules_ = std::move(rules); }

  Cab3File() = default;
  ~Cab3File() override;

  int Close() override;
  int Open(const char* name, unsigned mode) override;
  // 0 for a contest without a Cabrillo name; nothing is written then.
  int WriteHeader(LogHeader h) override;
  int ReadQso(QsoRecord& q) override;
  // Any contest when the header holds Cabrillo tags to write it from (a
  // Cabrillo log of a contest this program does not know, or that names
  // none); otherwise a contest with a Cabrillo name. Asks of the header
  // WriteHeader was given.
  bool TakesContest(ContestId contest) const override;
  // 0 for a contact the layout cannot hold whole: a band without a Cabrillo
  // column, no mode (or one its reader found invalid), a value with a blank
  // inside (of a record without fields), or its date, time, call or band
  // invalid where CarriesRecordText says no.
  int WriteQso(const QsoRecord& q) override;
  // A record whose date, time, call or band is invalid is written when it
  // is a QSO line of a Cabrillo log (its fields as the Cabrillo reader made
  // them): with its date, time, frequency and call columns as the line had
  // them. A record of another log (ADIF) is not: its texts are not the
  // columns' (a date of eight digits, a frequency in MHz).
  bool CarriesRecordText(const QsoRecord& q) const override;

 private:
  // Counts of the contacts' modes, for the header.
  enum ModeClass { kClassCw, kClassPhone, kClassFm, kClassRtty, kClassDigital, kClassCount };

  // The CONTEST of a general log that names its contest in Cabrillo's
  // spelling; "" otherwise.
  std::string_view OwnContestName() const;
  // Writes the header tags; returns the kind of mode the contest's name was
  // given (kKinds: none).
  CabRulesContest::Kind WriteHeaderLines();
  // The layout of the lines of a log named for the kind of mode: the
  // rules' where they name the contest for it and the tables do not, else
  // the tables' (kKinds: the layout of a log whose mode is still open).
  const CabTemplate& LayoutOfKind(CabRulesContest::Kind kind) const;
  // The rules' name for the kind, "" when they give none the tables lack.
  std::string_view RulesName(CabRulesContest::Kind kind) const;
  // "YYYY-MM-DD " of the day (days since 1970) of the last contact written.
  struct DateText {
    uint32_t day = UINT32_MAX;
    int month = 0;
    char text[11];
    // The contacts of a log come in time order: a day's date is broken
    // down once, when the day changes.
    void Set(uint32_t timeOn) {
      if (timeOn / 86400 != day) SetDay(timeOn);
    }
    void SetDay(uint32_t timeOn);
  };
  // The date, time and frequency columns of a record whose date, time,
  // call or band is invalid, as its fields give them (frequency "" where
  // the record's frequency is valid: made as for any record).
  struct ColumnsAsRead {
    std::string_view date, time, frequency;
    char dashed[10];  // a valid date as the column writes it
  };
  // Those columns of q; false for a record that is no Cabrillo log's QSO
  // line, or a text that cannot stand in its column.
  static bool ColumnsOf(const QsoRecord& q, ColumnsAsRead& columns);
  // The QSO line of the layout into qsoLine_; false when a value cannot
  // stand in a column. asRead: the date and time columns as read, for a
  // record whose date or time is invalid (date then stands for nothing).
  bool BuildLine(const CabTemplate& layout, const QsoRecord& q, const DateText& date, std::string_view modeCode,
                 std::string_view frequencyText, std::string_view ownCall, std::string_view call,
                 CabFieldSlots* slots = nullptr, bool report = false, const ColumnsAsRead* asRead = nullptr);
  // The QSO line built (qsoLine_) goes out, written or spooled while the
  // header waits; while lines are kept in another kind's layout too (the
  // RTTY layout of CQ WW, a digital contest's), build(other) builds the
  // record's line in other.layout, which is spooled apart. False when that
  // line cannot be built in the tables' layout of its kind; a layout of the
  // rules that cannot hold it is given up instead.
  template <class Build>
  bool PutQsoLine(Build build);
  void HeaderLine(std::string_view tag, std::string_view value);
  // The header as the Cabrillo log gave its tags.
  void WriteTagLines();
  // A record with fields: its line made from them, by the plan below where
  // it can be, else from the record's slots (WriteBySlots).
  // asRead: the columns as read of a record whose date, time, call or band
  // is invalid, which takes the slots' way.
  int WriteFromFields(const QsoRecord& q, const ColumnsAsRead* asRead = nullptr);
  int WriteBySlots(const QsoRecord& q, const ColumnsAsRead* asRead = nullptr);
  // Counts a contact written, for the header.
  void CountWritten(std::string_view modeCode, BandNumber band, std::string_view stationCall);
  // Counts the record's fields the line had no place for.
  void ReportUnwritten(const QsoRecord& q, const CabFieldSlots& slots);

  CabLineSpool spool_;
  // The lines in the layout of another kind of mode (RTTY, digital), while
  // the mode is open: its layout, nullptr when it is the first's.
  struct OtherKindLines {
    explicit OtherKindLines(CabRulesContest::Kind k) : kind(k) {}
    CabRulesContest::Kind kind;
    const CabTemplate* layout = nullptr;
    CabLineSpool lines;
    FieldReport report;  // what the lines in this layout could not keep
  };
  std::array<OtherKindLines, 2> otherKinds_{OtherKindLines(CabRulesContest::kRtty),
                                            OtherKindLines(CabRulesContest::kDigital)};
  bool spoolingOther_ = false;  // a layout of otherKinds_ is kept
  std::optional<CabRulesContest> rules_;
  bool rulesOnly_ = false;  // the contest is known only from the rules
  bool headerWritten_ = false;  // the log was taken (its header written, or to be)
  bool direct_ = false;         // the header did not wait for the contacts
  bool fromTags_ = false;       // the header is written from its Cabrillo tags
  ModeNumber layoutMode_ = kCW;  // the mode whose layout the lines of a Cabrillo log have
  // The kind of mode whose layout the lines of another log have (kKinds:
  // the mode is open).
  CabRulesContest::Kind layoutKind_ = CabRulesContest::kKinds;
  const CabTemplate* typedLayout_ = nullptr;  // its layout, for records without fields
  const CabTemplate* fieldLayout_ = nullptr;  // its layout, found once
  CabFieldSlots slots_;
  // What each position of the record's fields is for, found once for an
  // order of names (records of one log mostly have the same fields in the
  // same order; a Cabrillo log's always do, per layout): the field of each
  // position, and the positions whose value fills a slot.
  struct SlotFill {
    uint32_t index;
    CabField field;
  };
  NameOrder fieldOrder_;
  std::vector<CabField> fieldIds_;
  std::vector<SlotFill> fills_;
  uint64_t fillsPresent_ = 0;
  void MakeFills(const FieldList& fields);

  // The line of the records of that order laid out once in the layout of
  // fieldLayout_: the position of the field each part of the line takes
  // (-1: none, the typed values give it), as the slots' first-taken rules
  // pick them, and the fields the line has no place for. A record whose
  // values all fit their columns is then written by copying those values
  // into the line, without looking at a name; any other record (a value
  // with a blank, a line too long, a call missing...) takes the slots'
  // way, which says what to do with it.
  struct Unwritten {
    uint32_t index;
    std::size_t tally;  // FieldReport's NotWrittenTally of its name, once met
  };
  struct LinePlan {
    bool valid = false;
    int32_t timeOn = -1, mode = -1, freq = -1, stationCall = -1, call = -1, unscored = -1, transmitter = -1;
    int32_t sent[4] = {-1, -1, -1, -1}, rcvd[4] = {-1, -1, -1, -1};
    // A sent column without a field whose value is the header's, the same
    // for every contact: made once.
    bool sentFixed[4] = {};
    std::string_view sentFixedValue[4];
    char sentFixedText[4][24];
    // The line's width beyond its values' own bytes, at most.
    std::size_t fixedWidth = 0;
    std::vector<Unwritten> unwritten;
    // Later fields of a name and the position of the first: should a value
    // lie where the first's does (two empty values), the slots decide.
    std::vector<std::pair<uint32_t, uint32_t>> twins;
  };
  LinePlan plan_;
  void MakePlan(const CabTemplate& layout, const QsoRecord& q);
  // A record the plan can write: 1 written, 0 refused by the layout, -1
  // for the slots' way.
  int WriteByPlan(const QsoRecord& q);
  static constexpr std::size_t kNoTally = static_cast<std::size_t>(-1);
  std::size_t timeTally_ = kNoTally, modeTally_ = kNoTally, freqTally_ = kNoTally;
  // The kHz text of the FREQ value before (they repeat from line to line).
  char lastMhz_[16];
  std::size_t lastMhzSize_ = SIZE_MAX;
  char lastKhz_[48];
  std::size_t lastKhzSize_ = 0;
  bool lastKhzEdge_ = false;  // the kHz text is a band's code (IsBandCodeText)
  TextLine line_;           // a header line
  // A QSO line, with its line end; blank from qsoLineReach_ on.
  alignas(64) char qsoLine_[2048];
  std::size_t qsoLineLength_ = 0;
  std::size_t qsoLineReach_ = sizeof qsoLine_;  // the whole buffer is blanked for the first line
  DateText date_;
  unsigned long modeCounts_[kClassCount] = {};
  unsigned long bandCounts_[64] = {};
  int firstMonth_ = 0;
  // The station's grid as the header line and the sent column write it;
  // pending while a record may still give it whole (TakeGrid).
  std::string ownGrid_;
  bool gridPending_ = false;
  // The grid, when it is the header's seven characters and more.
  void TakeGrid(std::string_view grid);
  char firstStationCall_[14] = {};
};

}  // namespace tarvune
