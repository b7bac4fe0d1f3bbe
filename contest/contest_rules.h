// One contest's rules as its file in contests/ states them: its names, bands
// and modes, periods, exchange, dupe rule, QSO points, multipliers, score,
// operating time, the Cabrillo header and columns, and the log check's
// penalties. The program knows the kinds of rules (the enumerations below);
// the files say which a contest has. contests/README.md describes each key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contest/period_rule.h"
#include "logfile/contests.h"

namespace tarvune {

// The modes a contest names. Phone is SSB, AM and FM; digital is RTTY, FT8,
// FT4 and DIGI (every other digital mode): a "band and mode" dupe rule counts
// CW, phone and digital apart.
enum class ContestMode : uint8_t { kCw, kSsb, kAm, kFm, kRtty, kFt8, kFt4, kDigi };

// How well a fact is known: by two or more independent sources, by one, or
// only from loggers' and analyzers' data (no sponsor text seen).
enum class Confidence : uint8_t { kUnstated, kTwoSources, kOneSource, kLoggerOnly };

// The confidence and the source keys of one block of a file. A block that
// states none has the file's.
struct Provenance {
  Confidence confidence = Confidence::kUnstated;
  std::string source;
  std::string note;
};

// A kind of station, for "who sends this", "whose score", "worked with".
enum class StationKind : uint8_t {
  kAll,           // every station
  kWve,           // the 48 contiguous US states, DC and Canada
  kUs,            // the USA (KH6 and KL7 too)
  kCanada,        // VE
  kDx,            // not kWve
  kNorthAmerica,  // continent NA
  kMaritime,      // /MM
  kHq,            // an IARU member society's HQ station
  kOfficial,      // an IARU official (AC, R1, R2, R3)
  kMember,        // a member of the sponsoring club (a member number to send)
  kIsland,        // on an island of the IOTA list (an IOTA reference to send)
  kHome,          // in the sponsor's own area (a state QSO party's state: a county to send)
  kNonMember,
  kContinent,     // on the continent of `words` (EU, NA, SA, AF, AS, OC, AN)
  kCountry,       // in one of the DXCC entities of `words` (by prefix: JA, SP, EA)
  kGroup,         // in one of the entities of a group the file lists ([groups])
};

struct StationClass {
  StationKind kind = StationKind::kAll;
  bool negated = false;            // "not-..."
  std::vector<std::string> words;  // continents, prefixes, or the group's name
};

// The typed fields of an exchange (contests/README.md says what each holds).
enum class FieldType : uint8_t {
  kRst, kSerial, kCqZone, kItuZone, kItuRegion, kState, kProvince, kStateProvince, kSection, kName, kGrid,
  kPower, kAge, kCheck, kPrecedence, kClass, kIota, kMemberNumber, kSociety, kCounty, kDistrict, kPrefecture,
  kOblast, kCanton, kDepartment, kDok, kSpc, kLocation, kRegion, kCall, kLiteral,
};

struct ExchangeField {
  FieldType type = FieldType::kRst;
  std::string list;     // the list its values come from ("" for none)
  std::string literal;  // the text of a kLiteral
  bool optional = false;
  std::string letters = {};  // a kClass: the class letters the contest takes ("ABCDEF"); "" for any
};

// What a station of `by` sends (and so what is received from it).
struct ExchangeRule {
  StationClass by;
  std::vector<ExchangeField> fields;
  Provenance provenance;
  int line = 0;
};

// What a station counts once per.
enum class DupeScope : uint8_t { kBand, kBandAndMode, kMode, kContest };
// A moving station may be worked again from each new place.
enum class DupeAgain : uint8_t { kNever, kNewGrid, kNewCounty };

struct DupeRules {
  DupeScope scope = DupeScope::kBandAndMode;
  bool perSession = false;  // counted anew in each session of the period
  DupeAgain again = DupeAgain::kNever;
  Provenance provenance;
  int line = 0;
};

// Who may work whom: a QSO counts when a row holds (no rows: anyone works
// anyone).
struct AllowedRule {
  StationClass station;
  StationClass worked;
  int line = 0;
};

// The relation of the two stations a QSO points row asks for.
enum class Relation : uint8_t {
  kAny, kSameCountry, kSameContinent, kOtherContinent, kBothNorthAmerica, kOtherCountry, kSameItuZone, kSameCqZone,
  kSameIota,  // both on the island of one IOTA reference
};

// One row of the points table; the first row that matches a QSO gives its
// points.
struct PointsRule {
  std::vector<std::string> names;  // only for these Cabrillo names of the file (none: every one)
  StationClass station;  // the logging station
  StationClass worked;   // the station worked
  Relation relation = Relation::kAny;
  std::vector<BandNumber> bands;  // none: every band
  std::vector<ContestMode> modes;  // none: every mode
  double value = 0;
  int perKm = 0;  // >0: value + 1 for every full perKm km between the grid squares' centres
  Provenance provenance;
  int line = 0;
};

enum class MultKind : uint8_t {
  kCqZone, kItuZone, kDxcc, kWae, kWpxPrefix, kList, kGrid, kGridField, kIota, kCall, kCallArea, kField,
  kLastCharacter, kBandMode, kHq, kOfficial,
};
// Where a multiplier counts once.
enum class MultScope : uint8_t { kBand, kMode, kBandAndMode, kOnce, kSession };

struct MultRule {
  MultKind kind = MultKind::kDxcc;
  MultScope scope = MultScope::kBand;
  StationClass counter;  // whose score it counts for
  StationClass giver;    // the worked stations that give it
  std::string list;      // kList: the list's name
  FieldType field = FieldType::kRst;  // kField: the exchange field whose values count
  int characters = 0;                 // kField: only the first n characters (0: all)
  std::vector<std::string> exclude;   // kDxcc, kWae, kWpxPrefix: prefixes that give none
  int maximum = 0;                    // at most this many in a scope (0: no limit)
  std::vector<std::pair<BandNumber, int>> weights;  // a band's mults count this many times
  Provenance provenance;
  int line = 0;
};

// A term of the score formula.
enum class ScoreTerm : uint8_t { kPoints, kQsos, kMults, kPower, kBonus };

struct PowerFactor {
  std::string category;  // CATEGORY-POWER: QRP, LOW, HIGH ("" any)
  int maxWatts = 0;      // at most (0: not said)
  bool noMains = false;  // no mains power or generator
  double factor = 1;
  int line = 0;
};

struct BonusRule {
  int points = 0;  // 0: the amount is not stated
  std::string what;
  std::string call;        // a QSO with this station ("" none)
  MultScope per = MultScope::kOnce;
  int line = 0;
};

struct ScoreRules {
  // The formula as a sum of products: {{points, mults}, {bonus}} is
  // "points x mults + bonus".
  std::vector<std::vector<ScoreTerm>> formula;
  std::string formulaText;
  int qtcPoints = 0;  // points for each QTC sent or received
  std::vector<PowerFactor> power;
  std::vector<BonusRule> bonus;
  Provenance provenance;
  int line = 0;
};

struct TimeLimit {
  std::string category;  // the category it holds for ("" every entry)
  int hours = 0;
  int line = 0;
};

struct BandChangeRule {
  std::string category;
  int perHour = 0;     // at most this many band changes a clock hour
  int minMinutes = 0;  // at least this long on a band (the "10-minute rule")
  int line = 0;
};

struct TimeRules {
  std::vector<TimeLimit> limits;
  int offMinutes = 0;  // an off time is a gap of at least this many minutes
  int offPeriodsMin = 0, offPeriodsMax = 0;
  std::vector<BandChangeRule> bandChanges;
  Provenance provenance;
  int line = 0;
};

// One column of a Cabrillo QSO line's half.
enum class ColumnField : uint8_t { kCall, kExchangeField, kExchange, kBlank };
struct CabrilloColumn {
  ColumnField what = ColumnField::kBlank;
  FieldType field = FieldType::kRst;  // kExchangeField
  int width = 0;
  bool rightAlign = false;
};

struct CabrilloRules {
  std::vector<std::string> requiredTags;  // header tags the sponsor requires
  std::vector<std::string> categories;    // category words the sponsor publishes
  std::vector<std::string> overlays;      // CATEGORY-OVERLAY values taken
  std::vector<CabrilloColumn> sent;       // the sent half after the frequency, mode, date and time
  std::vector<CabrilloColumn> received;   // the received half (the sent half's shape when none given)
  bool transmitterId = false;             // a transmitter column closes the line
  Provenance provenance;
  int line = 0;
};

// Whether the cross-check credits a kind of QSO it cannot confirm.
enum class CheckCredit : uint8_t { kUnstated, kCredit, kRemove };

struct CheckRules {
  // QSOs of the same value lost beyond the QSO itself, -1 when not stated.
  int bustedCall = -1, notInLog = -1, bustedExchange = -1, dupe = -1;
  int windowMinutes = 0;  // the times of two logs may differ this much (0: not stated)
  // A call in no other log that sent no log (unique), and a station that
  // sent no log but is in several (no-log): credited or removed; a no-log
  // station is credited only when at least noLogMinLogs logs hold it (0:
  // not stated).
  CheckCredit unique = CheckCredit::kUnstated;
  CheckCredit noLog = CheckCredit::kUnstated;
  int noLogMinLogs = 0;
  Provenance provenance;
  int line = 0;
};

// A list of values a field or multiplier takes ([lists] of a file).
struct ValueList {
  std::string name;
  std::vector<std::string> values;  // none when the file does not give them
  int count = 0;                    // the number the rules state (0: not stated)
  Provenance provenance;
  int line = 0;
};

struct PrefixGroup {
  std::string name;
  std::vector<std::string> prefixes;
  int line = 0;
};

// One Cabrillo CONTEST name of the contest (a mode's or a month's), with
// what differs for it.
struct ContestName {
  std::string cabrillo;               // as the sponsor's robot wants it ("" when no Cabrillo name is known)
  std::vector<std::string> aliases;   // other spellings seen in logs
  std::string adif;                   // ADIF's CONTEST_ID ("" when it has none)
  std::vector<ContestMode> modes;     // none: the contest's
  std::vector<BandNumber> bands;      // none: the contest's
  std::vector<PeriodRule> periods;    // one per session; none when not stated
  std::vector<std::string> periodTexts;
  Provenance provenance;
  int line = 0;
};

struct ContestRules {
  std::string file;  // the path it was read from
  std::string title;
  std::vector<std::string> codes;  // the -c codes that name it
  Provenance provenance;           // the file's own (every block's default)
  std::vector<BandNumber> bands;
  std::vector<ContestMode> modes;
  std::vector<ContestName> names;
  std::vector<AllowedRule> allowed;
  std::vector<ExchangeRule> exchange;
  DupeRules dupe;
  std::vector<PointsRule> points;
  std::vector<MultRule> mults;
  ScoreRules score;
  TimeRules time;
  CabrilloRules cabrillo;
  CheckRules check;
  std::vector<ValueList> lists;
  std::vector<PrefixGroup> groups;

  bool HasPoints() const { return !points.empty(); }
  bool HasMults() const { return !mults.empty(); }
};

}  // namespace tarvune
