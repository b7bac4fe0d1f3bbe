// What the fields of an ADIF record give beyond the reading of each one
// alone: which of them is the contest's exchange, what a received and a
// sent power are, what a field given twice means, the band of BAND and
// FREQ together, the own station's values in a record, and what the
// header's fields give. The ADIF reader and the readers of the logs whose
// records are ADIF fields by name (ADX, CSV, TSV, JSON:
// formats/adif/adif_record_values.h) both take the typed values by these
// rules, so that one log gives the same values in every one of those
// formats.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "formats/adif/adif_fields.h"
#include "logfile/bands.h"
#include "logfile/contest_names.h"
#include "logfile/contests.h"
#include "logfile/log_header.h"
#include "logfile/qso_record.h"
#include "logfile/value_reading.h"

namespace tarvune {

// The field of the table (kAdifFieldNames) a name is, letter case
// ignored; -1 for a name the table lacks.
int AdifFieldIndex(std::string_view name);

// A value's text into a record's field of N bytes, cut to leave its NUL.
template <std::size_t N>
void CopyText(char (&to)[N], std::string_view from) {
  const std::size_t n = from.size() < N - 1 ? from.size() : N - 1;
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// Whether a reading gives a value to take; one that is invalid marks its
// kind in the record (the typed member then stays "none").
template <class T>
bool Took(QsoRecord& q, const Reading<T>& reading, uint32_t kind) {
  if (reading.Invalid()) q.MarkInvalid(kind);
  return reading.Valid();
}

// The typed value of a field that every reader of ADIF fields reads alone,
// the same way (the power, the reports, the name, precedence and check,
// the zones, a count, an age, the club numbers, a Field Day class): set in
// q when valid, its kind marked when invalid. false for a field of another
// kind, which the reader takes itself.
bool TakeAdifRecordValue(QsoRecord& q, int index, std::string_view value);

// A CONTEST_ID: the contest and the mode its name says; the old short
// names read too.
NamedContest AdifContestOf(std::string_view value);

// Keeps a header field as read: an APP_TARVUNE_CAB_<TAG> field (a Cabrillo
// header tag carried in ADIF) as the tag in h.cabrilloTags, any other in
// h.adifFields; and the header values it gives (the log's call, contest,
// mode and own exchange; the names this program writes as APP_TARVUNE_<NAME>
// too). A value that is invalid (a precedence, a check, a zone) gives none.
void KeepAdifHeaderField(LogHeader& h, std::string_view name, std::string_view type, std::string_view value);

// For each contest, the fields that give its exchange, the standard ones
// first: the first of them that the record holds and whose value may be an
// exchange (MayBeAdifExchange) is the exchange. A contest whose exchange
// has typed members of its own (a zone, a serial, Sweepstakes' parts) is
// not here.
struct AdifExchangeSources {
  ContestId contest;
  std::array<AdifField, 5> fields;
  uint8_t count;
};
inline constexpr AdifExchangeSources kAdifExchangeSources[] = {
    {kARRLDX, {kRxPwr, kSrxString}, 2},
    {kWAE, {kRxPwr, kSrxString}, 2},
    {kSAC, {kRxPwr, kSrxString}, 2},
    {kARDXDX, {kState, kVeProv, kQth, kSrxString}, 4},
    {kIARU, {kSrxString, kComment}, 2},
    {kARRL10, {kState, kVeProv, kSrxString, kSrx}, 4},
    {kARRL160, {kArrlSect, kState, kVeProv, kQth, kSrxString}, 5},
    {kCQ160, {kState, kVeProv, kQth, kSrxString}, 4},
    {kCQP, {kQth, kState, kVeProv, kSrxString}, 4},
    {kNAQP, {kState, kVeProv, kQth, kSrxString}, 4},
    {kSPRINT, {kQth, kState, kVeProv, kSrxString}, 4},
    {kINTSPR, {kQth, kState, kVeProv, kSrxString}, 4},
    {kVHFQSO, {kGridsquare, kSrxString}, 2},
    {kTOEC, {kGridsquare, kSrxString}, 2},
    {kSTEWP, {kGridsquare, kSrxString}, 2},
    {kGRIDLOC, {kGridsquare, kSrxString}, 2},
    {kDXPED, {kQth, kSrxString}, 2},
    {kYODX, {kQth, kSrxString}, 2},
    {kKCJ, {kQth, kSrxString}, 2},
    {kARCI, {kQth, kSrxString}, 2},
    {kJADX, {kPrefecture, kSrxString}, 2},
    {kIOTA, {kIota, kSrxString}, 2},
};

// The contests of the table, a bit each: most logs are of none of them,
// which one test tells.
inline constexpr uint64_t kContestsWithAdifExchangeSources = [] {
  uint64_t bits = 0;
  for (const AdifExchangeSources& s : kAdifExchangeSources) bits |= uint64_t{1} << s.contest;
  return bits;
}();
constexpr bool HasAdifExchangeSources(ContestId contest) {
  return contest <= kContestCount && (kContestsWithAdifExchangeSources & (uint64_t{1} << contest)) != 0;
}

// RX_PWR as the exchange received. An ADIF Number of watts ("100",
// "1500", "0.5") in a log of any contest. Where the contest's exchange is
// the power the other station sent (ARRL DX, the side of the W and VE
// stations, who hear it from the DX), also a word as it was sent, which
// logs of that contest commonly hold ("KW", "1K", "1KW", "QRP"): 1 to 6
// letters and digits. Anything else is no power.
Reading<std::string_view> ReadReceivedPower(std::string_view text, ContestId contest);

// Whether a field's value may stand as the record's exchange: the value of
// a field that is read as one kind (a state or section, a serial, a
// received power, a grid) only where that reading takes it; the value of a
// text field (QTH, SRX_STRING, COMMENT, IOTA, PREFECTURE) always.
bool MayBeAdifExchange(AdifField field, std::string_view value, ContestId contest);

// The contest's exchange among a record's fields, valueOf(field) giving the
// value of each source ("" where the record has none): "" where the
// contest has no sources or the record none that may be its exchange.
template <class ValueOf>
std::string_view AdifExchangeOf(ContestId contest, ValueOf valueOf) {
  if (!HasAdifExchangeSources(contest)) return {};
  for (const AdifExchangeSources& s : kAdifExchangeSources) {
    if (s.contest != contest) continue;
    for (uint8_t i = 0; i < s.count; ++i) {
      const std::string_view value = valueOf(s.fields[i]);
      if (!value.empty() && MayBeAdifExchange(s.fields[i], value, contest)) return value;
    }
    break;
  }
  return {};
}

// TX_PWR into the record: the whole watts where the member holds them (a
// fraction of a watt, or more than it holds, leaves it none and the text
// in the fields); a text that is no ADIF Number marks the power invalid.
void TakeTxPower(QsoRecord& q, std::string_view text);

// BAND: the enumeration's names, and the names this program wrote before
// for bands ADIF has none for (SAT, 35cm, ...).
Reading<BandNumber> ReadAdifBandName(std::string_view text);

// Field Day's transmitters and class, "3A", into the record: the count as
// the precedence (0 for a class given without it), the class letter as the
// check. In CLASS a last character that is no letter is a digit of the
// count ("3": no class given); in the old RCV field (lastIsClass) the last
// character always stands in the class's place.
void TakeFieldDayClass(QsoRecord& q, std::string_view value, bool lastIsClass);

// The band of a record with a frequency (q.frequency, not 0) and the band
// its BAND names (q.band; 0 where bandGiven is false, or where BAND named
// none): the frequency in the band's limits keeps it; one outside them
// settles the band of a record without BAND, and makes the band invalid
// (with the reason the run prints) where BAND names another.
// SettleAdifBandOutside: the same for a frequency outside the band's
// limits (or a record without a band).
void SettleAdifBandOutside(QsoRecord& q, bool bandGiven);
inline void SettleAdifBand(QsoRecord& q, bool bandGiven) {
  // The frequency in the band's limits, or a band without limits (SAT):
  // nearly every record.
  const BandInfo& info = kBandInfo[q.band <= kBandCountAll ? q.band : 0];
  if (q.band != 0 && (info.highest == 0 || (q.frequency >= info.lowest && q.frequency <= info.highest))) return;
  SettleAdifBandOutside(q, bandGiven);
}

// The mode's and submode's names of a code of ADIF's tables into the record
// (a submode it has already stays); nothing for a code of no mode.
inline void SetAdifModeNames(QsoRecord& q, AdifModeCode code) {
  if (code.modeRow == 0) return;
  const std::string_view mode = AdifModeName(code);
  q.SetModeName(mode.data(), static_cast<int>(mode.size()));
  if (q.submode[0] == '\0' && code.submodeRow != 0) {
    const std::string_view sub = AdifSubmodeName(code);
    q.SetSubmode(sub.data(), static_cast<int>(sub.size()));
  }
}

// A field of the own station in a record (MY_GRIDSQUARE, MY_STATE,
// MY_ARRL_SECT, MY_CQ_ZONE; MY_ITU_ZONE in IARU) into the header where it
// lacks that value: how a log without a header names its own station. Any
// other field leaves the header as it is.
void TakeOwnStationField(LogHeader& h, int field, std::string_view value);

// The fields a record gives once (call, date, time, band, frequency,
// station call), a bit each; 0 for any other field.
enum AdifOnce : uint8_t {
  kOnceDate = 1, kOnceTime = 2, kOnceBand = 4, kOnceFreq = 8, kOnceCall = 16, kOnceStation = 32
};
constexpr uint8_t AdifOnceBit(int field) {
  switch (field) {
    case kQsoDate: return kOnceDate;
    case kTimeOn: return kOnceTime;
    case kBand: return kOnceBand;
    case kFreq: return kOnceFreq;
    case kCall: return kOnceCall;
    case kStationCallsign: return kOnceStation;
    default: return 0;
  }
}
// Whether a second value of a field given once is the first written
// otherwise ("1200" and "120000", "20m" and "20M", "k1abc" and "K1ABC");
// else the record has two values for it, and neither is taken.
bool SameAdifValue(int field, std::string_view first, std::string_view second);
// Why the field's value is none: `TIME_ON given twice ("1200", "1300")`.
std::string GivenTwiceText(int field, std::string_view first, std::string_view second);

}  // namespace tarvune
