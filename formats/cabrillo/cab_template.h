// The Cabrillo QSO line of each contest: which columns follow the sent and
// the received call, where each side's value comes from and goes to, and
// the column widths. The Cabrillo 3.0 writer and the Cabrillo reader both
// work from this one table, so what one writes the other reads.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "logfile/contests.h"
#include "logfile/qso_record.h"
#include "logfile/value_reading.h"
#include "logfile/version.h"

namespace tarvune {

// Where the sent side of a column comes from: the log's header, or the record.
enum class CabSent : uint8_t {
  kReport,           // rstSent; 59 or 599 when the log has none
  kZone,             // header zone (two digits)
  kSerial,           // serialSent, else the QSO's number in the log
  kSection,          // header section
  kSectionOrState,   // header section, else header state
  kState,            // header state, else header section
  kStateOrSerial,    // header state, else the serial
  kStateOrZone,      // header state, else header zone
  kPrecedence,       // header precedence letter
  kCheck,            // header check (two digits)
  kName,             // first word of the header name
  kGrid,             // header grid
  kFdClass,          // header transmitter count and class letter: "2A"
  kPower,            // txPower
  kSerialOrText,     // the record's sentExchange, else the serial
  kNone,             // nothing the log keeps: the placeholder
};

// Where the received side of a column goes in the record.
enum class CabRcvd : uint8_t {
  kReport,      // rstRcvd
  kCqZone,      // cqZone
  kItuZone,     // ituZone, or a society's name in exchange
  kSerial,      // serialRcvd
  kSection,     // section
  kState,       // state
  kPrecedence,  // precedence letter
  kCheck,       // check (two digits)
  kName,        // name
  kFdClass,     // precedence (transmitter count) and check (class letter)
  kExchange,    // exchange
};

// The record fields (ADIF names) a QSO line's columns are read into and
// written from; kFieldCount and up are names the Cabrillo writer takes from
// a record without a column of their own (the header's fields, carried in
// every record of an ADIF log written from Cabrillo).
enum class CabField : uint8_t {
  kNone,
  kRstSent, kRstRcvd, kStx, kSrx, kStxString, kSrxString, kCqz, kMyCqZone, kItuz, kMyItuZone,
  kState, kMyState, kArrlSect, kMyArrlSect, kName, kMyName, kPrecedence, kMyPrecedence, kCheck, kMyCheck,
  kClass, kMyClass, kAge, kGrid, kMyGrid,
  kQsoDate, kTimeOn, kFreq, kBand, kMode, kSubmode, kStationCall, kCall, kTransmitter, kUnscored, kContestId,
  // Fields only the layouts of the rules files' contests take.
  kTxPwr, kRxPwr, kIota, kMyIota, kDarcDok, kMyDarcDok,
  // The frequency column as written where it is no frequency ("14,025"):
  // a Cabrillo 3.0 output writes it back, and no FREQ is made of it.
  kFreqColumn,
  kCount,
  // Read from the header's tags on the way back: no QSO column.
  kHeaderField = kCount,
};
inline constexpr std::size_t kCabFieldCount = static_cast<std::size_t>(CabField::kCount);
// Index = CabField.
inline constexpr std::array<std::string_view, kCabFieldCount> kCabFieldNames{
    "",           "RST_SENT",     "RST_RCVD", "STX",      "SRX",      "STX_STRING", "SRX_STRING",
    "CQZ",        "MY_CQ_ZONE",   "ITUZ",     "MY_ITU_ZONE", "STATE", "MY_STATE",   "ARRL_SECT",
    "MY_ARRL_SECT", "NAME",       "MY_NAME",  "PRECEDENCE", "APP_TARVUNE_MY_PRECEDENCE", "CHECK",
    "APP_TARVUNE_MY_CHECK", "CLASS", "APP_TARVUNE_MY_CLASS", "AGE", "GRIDSQUARE", "MY_GRIDSQUARE",
    "QSO_DATE",   "TIME_ON",      "FREQ",     "BAND",     "MODE",     "SUBMODE",    "STATION_CALLSIGN",
    "CALL",       "APP_TARVUNE_TX", "APP_TARVUNE_XQSO", "CONTEST_ID", "TX_PWR",   "RX_PWR",     "IOTA",
    "MY_IOTA",    "DARC_DOK",     "MY_DARC_DOK", "APP_TARVUNE_CAB_FREQ"};
// Every name of kCabFieldNames one after another, and where each starts in
// it: a reader appends the block once to a record's text and gives each
// field its name by offset, rather than copying names one by one.
struct CabFieldNameBlock {
  char text[512];
  std::size_t size = 0;
  std::array<uint16_t, kCabFieldCount> at{};
  constexpr CabFieldNameBlock() : text{} {
    for (std::size_t i = 0; i < kCabFieldCount; ++i) {
      at[i] = static_cast<uint16_t>(size);
      for (char c : kCabFieldNames[i]) text[size++] = c;
    }
  }
};
inline constexpr CabFieldNameBlock kCabFieldNameBlock{};
// The ADIF name of a field ("" for kNone and kHeaderField).
inline std::string_view CabFieldName(CabField f) {
  const auto i = static_cast<std::size_t>(f);
  return i < kCabFieldNames.size() ? kCabFieldNames[i] : std::string_view();
}
// The field of an ADIF name (letter case ignored): kNone for a name no
// column or line part takes, kHeaderField for a field the header gives.
CabField CabFieldFor(std::string_view name);
// Fields that hold a number: a column that is none is read into the
// side's text field (STX_STRING, SRX_STRING).
inline bool CabNumericField(CabField f) {
  switch (f) {
    case CabField::kStx:
    case CabField::kSrx:
    case CabField::kCqz:
    case CabField::kMyCqZone:
    case CabField::kItuz:
    case CabField::kMyItuZone:
    case CabField::kAge: return true;
    default: return false;
  }
}

struct CabColumn {
  CabSent sent;
  CabRcvd rcvd;
  uint8_t width;
  bool rightAlign;
  CabField sentField;  // the record field of the sent column
  CabField rcvdField;  // and of the received one
  // A column of a rules file's contest that holds whichever of several
  // values a station sends (a state, a province or a serial): the fields
  // tried, in order, after the first one, and the header's value tried
  // after sent's.
  std::array<CabField, 3> sentAlso{};
  std::array<CabField, 3> rcvdAlso{};
  CabSent sentThen = CabSent::kNone;
  // A record with fields gives the received value only from them, not
  // from its typed exchange (which may hold another field's text, an ADIF
  // COMMENT): a rules column of a word.
  bool rcvdFieldsOnly = false;
  bool operator==(const CabColumn&) const = default;
};

struct CabTemplate {
  uint8_t callWidth;       // both calls
  uint8_t columnCount;     // columns on each side after the call
  std::array<CabColumn, 4> columns;
  // The generic layout: its last column may hold several words, as many on
  // each side, for the contests whose exchange this program does not know.
  bool generic = false;
  // The columns (bit i: columns[i]) a station may leave out on its side of
  // the line, where the contest's rules make a word optional or some
  // stations send fewer (an IOTA reference from an island only, a DX
  // station's lines without a state): such a side has from columnCount
  // less their number of words up to columnCount, and its words stand in
  // the columns with the last of the optional ones left out first.
  uint8_t optionalColumns = 0;
  bool operator==(const CabTemplate&) const = default;
};

// Where each column of a side of `words` words after its call stands among
// them (-1: left out), the last optional columns left out first; false when
// the layout takes no side of that many words.
inline bool CabColumnWords(const CabTemplate& t, std::size_t words, std::array<int8_t, 4>& at) {
  std::size_t skip = words <= t.columnCount ? t.columnCount - words : 8;
  for (std::size_t i = t.columnCount; i-- > 0;) {
    const bool left = skip > 0 && (t.optionalColumns >> i & 1) != 0;
    at[i] = left ? int8_t{-1} : int8_t{0};
    skip -= left ? 1 : 0;
  }
  if (skip != 0) return false;
  int8_t k = 0;
  for (std::size_t i = 0; i < t.columnCount; ++i)
    if (at[i] == 0) at[i] = k++;
  return true;
}

// Where a QSO line's received half starts, for a contest whose two halves
// may have different numbers of words. word(i) is the i-th of the n words
// after the time (the sent call first); sentLengths the numbers of words
// (its call with them) the sent half may have, in the order tried;
// receivedFits bit k set where a received half of k words after its call
// is one a station sends. The sent half's words: the first length after
// which a word shaped as a call begins a received half of such a number of
// words (a one-digit transmitter column after it or not); else the first
// after which the rest has such a number; else the first length where the
// line has more words; 0 when none.
inline bool CabTransmitterWord(std::string_view w) { return w.size() == 1 && w[0] >= '0' && w[0] <= '9'; }
template <class Word>
std::size_t CabSentHalf(const Word& word, std::size_t n, const uint8_t* sentLengths, std::size_t lengths,
                        uint32_t receivedFits) {
  auto received = [receivedFits](std::size_t k) { return k < 32 && (receivedFits >> k & 1) != 0; };
  std::size_t counted = 0;
  for (std::size_t j = 0; j < lengths; ++j) {
    const std::size_t s = sentLengths[j];
    if (s == 0 || n <= s) continue;
    const std::size_t rest = n - s;
    const bool fits = received(rest - 1) || (rest >= 2 && CabTransmitterWord(word(n - 1)) && received(rest - 2));
    if (fits && IsCallWord(word(s))) return s;
    if (fits && counted == 0) counted = s;
  }
  if (counted != 0) return counted;
  return lengths != 0 && n > sentLengths[0] ? sentLengths[0] : 0;
}
// The same for a contest whose exchange is not known: half of the words,
// and where the word there is no call, the first after the sent call that
// is shaped as one (a line that lacks a word of an exchange).
template <class Word>
std::size_t CabSentHalfUnknown(const Word& word, std::size_t n, std::size_t half) {
  if (half >= n || IsCallWord(word(half)))
    return half;
  for (std::size_t k = 1; k < n; ++k)
    if (IsCallWord(word(k))) return k;
  return half;
}

// The layout of the contest's QSO lines in a log whose contest name says
// the given mode, of the given Cabrillo version: CQ WW RTTY logs in 3.0 add
// the state column (LoTW looks for the call one column further), and 2.0
// logs of the California party name the station as the sprints do.
// Contests without a layout of their own get the generic one.
const CabTemplate& CabTemplateFor(ContestId contest, ModeNumber contestMode, int version = 3);

// The layout of a contest known only from its rules file: the call's width
// and, for each column after it, the exchange field types of the files
// (contests/README.md: "rst", "serial", "state", "grid"...) whose value the
// column holds on each side: one type, or several where stations send
// different ones in one place (a state, a province or a serial), the first
// the record has giving the value (received: its types' fields, the sent
// ones' when empty). A column whose types are all unknown is the generic
// layout's word. At most four columns.
struct CabRulesColumn {
  std::array<std::string_view, 4> sent{}, received{};
  uint8_t width = 0;  // 0: the widest of its types' usual widths
  bool rightAlign = false;
};
CabTemplate CabTemplateForRules(uint8_t callWidth, const CabRulesColumn* columns, std::size_t count);
// The layout of a contest this program knows no columns for.
const CabTemplate& CabGenericTemplate();

// The placeholder written where a value the line needs is not in the log;
// read back as "no value".
inline constexpr std::string_view kCabNoValue = "???";
// Whether a read value is a placeholder a person is meant to fill in
// ("???", "?PWR?", ...).
bool IsCabPlaceholder(std::string_view value);

// Cabrillo's mode column for a record: CW, PH, FM, RY or DG (every digital
// mode); "" when the record says no mode.
std::string_view CabModeCode(const QsoRecord& q);
// What a QSO line's mode column says: Cabrillo's five codes, and the words
// loggers write there (SSB, USB, LSB, AM as PH; RTTY, FSK as RY; FT8, FT4,
// PSK31 and every other mode or submode ADIF names as DG), with the ADIF
// MODE and SUBMODE of the word ("SSB" + "USB", "MFSK" + "FT4"; DG alone is
// "DATA"). Letter case ignored; code "" for a word that is no mode.
struct CabModeWord {
  std::string_view code, adifMode, adifSubmode;
};
CabModeWord CabModeForWord(std::string_view word);
// The record's mode for a mode column, as CabModeForWord reads it: the
// classic number where there is one, else the ADIF mode and submode by name
// (DG: "DATA"); false for a word that is no mode.
bool CabModeForCode(std::string_view code, QsoRecord& q);
// The usual report for the mode code: 59 on phone, 599 otherwise.
int16_t CabDefaultReport(std::string_view modeCode);

// The Cabrillo 2.0 frequency column for a band when no frequency is
// written ("" where 2.0 has none), and the band of such a column.
std::string_view Cab2BandText(BandNumber band);
BandNumber BandForCab2Text(std::string_view text);

// A value fit for one column: no blank or control character inside (it
// would split the column in two for every reader).
inline bool CabFitsColumn(std::string_view value) {
  // Eight bytes at a time: a byte below 0x21 sets its top bit in
  // (x - 0x21...) & ~x (bytes from 0x80 up never do).
  const char* p = value.data();
  std::size_t n = value.size();
  constexpr uint64_t kLow = 0x2121212121212121ull, kHigh = 0x8080808080808080ull;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    if (((x - kLow) & ~x & kHigh) != 0) return false;
  }
  for (; n > 0; ++p, --n)
    if (static_cast<unsigned char>(*p) <= ' ') return false;
  return true;
}
// Copies n bytes as CopyShort does (memcpy beyond 16) and says, from the
// same loads, whether they hold a byte below kBelow (nonzero then): a
// blank or control character for a column (0x21), a control character for
// a line (0x20).
template <unsigned kBelow>
inline uint64_t CabCopyBelow(char* to, const char* from, std::size_t n) {
  static_assert(kBelow <= 0x40);
  constexpr uint64_t kLow = 0x0101010101010101ull * kBelow, kHigh = 0x8080808080808080ull;
  if (n >= 8) {
    if (n > 16) {
      std::memcpy(to, from, n);
      uint64_t low = 0;
      for (std::size_t i = 0; i < n; ++i) low |= static_cast<unsigned char>(from[i]) < kBelow;
      return low;
    }
    uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
    return (((a - kLow) & ~a) | ((b - kLow) & ~b)) & kHigh;
  }
  if (n >= 4) {
    uint32_t a32, b32;
    std::memcpy(&a32, from, 4);
    std::memcpy(&b32, from + n - 4, 4);
    std::memcpy(to, &a32, 4);
    std::memcpy(to + n - 4, &b32, 4);
    // One word of the first four bytes and the last four.
    const uint64_t a = a32 | (uint64_t{b32} << 32);
    return ((a - kLow) & ~a) & kHigh;
  }
  if (n >= 2) {
    uint16_t a16, b16;
    std::memcpy(&a16, from, 2);
    std::memcpy(&b16, from + n - 2, 2);
    std::memcpy(to, &a16, 2);
    std::memcpy(to + n - 2, &b16, 2);
    // One word of the first two bytes and the last two, over letters ('@').
    const uint64_t a = a16 | uint64_t{b16} << 16 | 0x4040404000000000ull;
    return ((a - kLow) & ~a) & kHigh;
  }
  if (n == 0) return 0;
  to[0] = from[0];
  return static_cast<unsigned char>(from[0]) < kBelow;
}

// The first word of a value, for a column that holds one.
inline std::string_view CabFirstWord(std::string_view v) {
  std::size_t i = 0;
  while (i < v.size() && static_cast<unsigned char>(v[i]) <= ' ') ++i;
  std::size_t j = i;
  while (j < v.size() && static_cast<unsigned char>(v[j]) > ' ') ++j;
  return v.substr(i, j - i);
}

// "Tarvune" and its version, for CREATED-BY.
inline constexpr std::string_view kCabCreatedBy = kProgramNameAndVersion;

}  // namespace tarvune
