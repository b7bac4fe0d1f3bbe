#include "formats/adif/adif_record_values.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "formats/adif/adif_fields.h"
#include "formats/adif/adif_values.h"
#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "logfile/contest_names.h"
#include "logfile/read_problem.h"
#include "logfile/text.h"
#include "logfile/value_reading.h"

namespace tarvune {

namespace {

template <std::size_t N>
void Copy(char (&to)[N], std::string_view from) {
  CopyText(to, from.data(), from.size());
}
template <std::size_t N>
std::string_view TextOf(const char (&field)[N]) {
  return std::string_view(field, FieldLength(field, N));
}

// What a record's fields gave, before its time, band and mode are settled.
struct Gathered {
  Reading<CivilDate> date;
  Reading<DayTime> timeOn, timeOff;
  Reading<BandNumber> band;
  Reading<Frequency> frequency;
  std::string_view modeText, operatorCall;
  // A BAND or a STATION_CALLSIGN was given, valid or not.
  bool bandGiven = false, stationGiven = false;
  // An RX_PWR that is no ADIF Number was given.
  bool rxPwrNoNumber = false;
  // Why the FREQ is invalid, for the band it leaves unknown.
  std::string freqWhy;
  // The fields a record gives once that were met (AdifOnce bits).
  uint8_t seen = 0;
  // The last value of each field of the table: those of the bits of
  // `given` (the rest are not set, so that a record does not clear them all).
  struct Text {
    const char* data;
    std::size_t size;
  };
  Text values[kAdifFieldNames.size()];
  uint64_t given = 0;
  static_assert(kAdifFieldNames.size() <= 64);
  void Keep(int index, std::string_view v) {
    values[index] = Text{v.data(), v.size()};
    given |= uint64_t{1} << index;
  }
  std::string_view Value(int index) const {
    if (!((given >> index) & 1)) return {};
    return std::string_view(values[index].data, values[index].size);
  }
};

void TakeField(QsoRecord& q, Gathered& g, int index, std::string_view v, AdifNameMemo* memo) {
  switch (index) {
    case kCall:
      if (const Reading<std::string_view> call = ReadCall(v); call.Valid()) Copy(q.call, call.value);
      else if (call.Invalid()) q.MarkInvalid(kValueCall, InvalidValueText("CALL", v, "call", call.why));
      break;
    case kQsoDate:
      g.date = ReadAdifDate(v);
      if (g.date.Invalid()) q.MarkInvalid(kValueDate, InvalidValueText("QSO_DATE", v, "date", g.date.why));
      break;
    case kTimeOn:
      g.timeOn = ReadAdifTime(v);
      if (g.timeOn.Invalid()) q.MarkInvalid(kValueTime, InvalidValueText("TIME_ON", v, "time", g.timeOn.why));
      break;
    case kTimeOff:
      g.timeOff = ReadAdifTime(v);
      if (g.timeOff.Invalid()) q.MarkInvalid(kValueTimeOff);
      break;
    case kFreq:
      g.frequency = ReadFrequencyMhz(v);
      if (Took(q, g.frequency, kValueFrequency)) q.frequency = g.frequency.value.units;
      else if (g.frequency.Invalid()) g.freqWhy = InvalidValueText("FREQ", v, "frequency", g.frequency.why);
      break;
    case kBand:
      g.band = ReadAdifBandName(v);
      g.bandGiven = !g.band.Absent();
      break;
    case kAppBand:
      // The bands ADIF has no name for (SAT, PACK, NOV), as this program wrote them.
      if (!g.bandGiven)
        if (const BandNumber band = AdifBandOf(v); band != 0) g.band = Reading<BandNumber>::Of(band);
      break;
    case kMode: g.modeText = v; break;
    case kSubmode: q.SetSubmode(v.data(), static_cast<int>(v.size())); break;
    case kStationCallsign:
      // A station call that is none leaves the record without one (the
      // field keeps its text), and the operator does not stand in for it.
      if (const Reading<std::string_view> call = ReadCall(v); !call.Absent()) {
        g.stationGiven = true;
        if (call.Valid()) q.SetStationCall(call.value.data(), static_cast<int>(call.value.size()));
      }
      break;
    case kOperator:
      if (ReadCall(v).Valid()) g.operatorCall = v;
      break;
    case kQslSent: q.SetQslSent(v.empty() ? '\0' : v[0]); break;
    case kQslRcvd: q.SetQslRcvd(v.empty() ? '\0' : v[0]); break;
    case kQth: q.SetQth(v.data(), static_cast<int>(v.size() < sizeof q.qth ? v.size() : sizeof q.qth)); break;
    case kState:
    case kVeProv:
      // VE_PROV where the record has no STATE.
      if (const Reading<std::string_view> state = ReadAreaWord(v); Took(q, state, kValueState) || state.Absent())
        if (index == kState || q.state[0] == '\0')
          q.SetState(v.data(), static_cast<int>(v.size() < sizeof q.state ? v.size() : sizeof q.state));
      break;
    case kArrlSect:
      if (const Reading<std::string_view> section = ReadAreaWord(v); Took(q, section, kValueSection))
        Copy(q.section, section.value);
      break;
    case kRxPwr:
      // A power that is no ADIF Number may be the exchange of a contest
      // whose exchange is the power ("KW"), which the record's end tells.
      if (!ReadAdifPower(v).Valid()) g.rxPwrNoNumber = !v.empty();
      else Copy(q.exchange, v);
      break;
    case kGridsquare:
      // A grid that is none is no exchange either.
      if (ReadGrid(v).Invalid()) q.MarkInvalid(kValueGrid);
      else Copy(q.exchange, v);
      break;
    case kComment:
    case kIota:
    case kPrefecture:
      Copy(q.exchange, v);
      break;
    case kContestIdField: q.contest = memo != nullptr ? memo->ContestOf(v) : AdifContestOf(v).contest; break;
    case kStx:
    case kSrx:
      if (const Reading<int32_t> serial = ReadSerial(v); Took(q, serial, kValueSerial))
        (index == kStx ? q.serialSent : q.serialRcvd) = serial.value;
      break;
    case kCategoryField:
      q.check = static_cast<uint8_t>(v.empty() ? '\0' : v[0]);  // Field Day's class letter in an old log
      break;
    default: TakeAdifRecordValue(q, index, v); break;
  }
}

// A field that a record gives once, met again: the same value written
// otherwise is the one value; another makes the record's value none.
void GivenTwice(QsoRecord& q, Gathered& g, int index, std::string_view value) {
  const std::string_view first = q.fields.Value(kAdifFieldNames[static_cast<std::size_t>(index)]);
  if (SameAdifValue(index, first, value)) return;
  std::string why = GivenTwiceText(index, first, value);
  switch (index) {
    case kQsoDate:
      g.date = Reading<CivilDate>::Bad(why);
      q.MarkInvalid(kValueDate, std::move(why));
      break;
    case kTimeOn:
      g.timeOn = Reading<DayTime>::Bad(why);
      q.MarkInvalid(kValueTime, std::move(why));
      break;
    case kBand:
      g.band = Reading<BandNumber>::Bad(why);
      g.bandGiven = true;
      q.MarkInvalid(kValueBand, std::move(why));
      break;
    case kFreq:
      g.frequency = Reading<Frequency>::Bad(why);
      q.frequency = 0;
      q.MarkInvalid(kValueFrequency);
      if (g.freqWhy.empty()) g.freqWhy = std::move(why);
      break;
    case kCall:
      std::memset(q.call, 0, sizeof q.call);
      q.MarkInvalid(kValueCall, std::move(why));
      break;
    case kStationCallsign:
      std::memset(q.stationCall, 0, sizeof q.stationCall);
      g.stationGiven = true;
      break;
    default: break;
  }
}

// The mode as ADIF names it and its classic number where it has one: a
// MODE the enumeration lacks is kept as its text, a MODE that ADIF reads as
// a submode (USB, PSK31) gives its mode and that submode.
void SettleMode(QsoRecord& q, std::string_view modeText, AdifNameMemo* memo) {
  AdifModeCode code = memo != nullptr ? memo->ModeOf(modeText) : AdifModeOf(modeText);
  if (code.modeRow == 0 && !modeText.empty()) q.SetModeName(modeText.data(), static_cast<int>(modeText.size()));
  if (code.modeRow == 0 && modeText.empty() && q.submode[0] != '\0') code = AdifModeOf(TextOf(q.submode));
  SetAdifModeNames(q, code);
  q.mode = ClassicModeOf(TextOf(q.modeName), TextOf(q.submode));
}

void SettleTime(QsoRecord& q, const Gathered& g, AdifNameMemo* memo) {
  if (g.date.Valid() && !g.timeOn.Valid()) {
    // A day no record time can hold, whatever TIME_ON says.
    const Reading<uint32_t> day = RecordTimeOf(g.date.value, DayTime{});
    if (!day.Valid())
      q.MarkInvalid(kValueDate,
                    "QSO_DATE " + Quoted(q.fields.Value("QSO_DATE")) + " is no date from 1970 to 2106 (" + day.why + ")");
    return;
  }
  if (!g.date.Valid() || !g.timeOn.Valid()) return;
  // The day's start is made once for the records of a day.
  const DayTime& at = g.timeOn.value;
  const Reading<uint32_t> on =
      memo != nullptr ? RecordTimeOfSeconds(memo->DayStart(g.date.value) + at.hour * 3600 + at.minute * 60 + at.second)
                      : RecordTimeOf(g.date.value, at);
  if (!on.Valid()) {
    q.MarkInvalid(kValueDate, "QSO_DATE " + Quoted(q.fields.Value("QSO_DATE")) + " with TIME_ON " +
                                  Quoted(q.fields.Value("TIME_ON")) + " is no date from 1970 to 2106 (" + on.why + ")");
    return;
  }
  q.timeOn = on.value;
  if (g.timeOff.Valid()) {
    const DayTime& t = g.timeOff.value;
    int64_t off = int64_t{q.timeOn} - q.timeOn % 86400 + t.hour * 3600 + t.minute * 60 + t.second;
    if (off < int64_t{q.timeOn}) off += 86400;  // the QSO ended the next day
    if (off <= int64_t{UINT32_MAX}) q.timeOff = static_cast<uint32_t>(off);
    else q.MarkInvalid(kValueTimeOff);
  }
}

// The band of BAND and FREQ together.
void SettleBand(QsoRecord& q, const Gathered& g) {
  if (g.band.Invalid()) {
    q.MarkInvalid(kValueBand, InvalidValueText("BAND", q.fields.Value("BAND"), "ADIF band", {}));
    return;
  }
  if (g.band.Valid()) q.band = g.band.value;
  if (q.frequency == 0) {
    // An invalid FREQ leaves a record without BAND without a band.
    if (!g.bandGiven && q.band == 0 && g.frequency.Invalid()) q.MarkInvalid(kValueBand, g.freqWhy);
    return;
  }
  SettleAdifBand(q, g.bandGiven);
}

}  // namespace

void SetRecordValues(QsoRecord& q, ContestId logContest, AdifNameMemo* memo, const int* indexes) {
  Gathered g;
  const std::size_t count = q.fields.Size();
  const bool memoNames = memo != nullptr && indexes == nullptr;
  if (memoNames) memo->BeginRecord();
  for (std::size_t i = 0; i < count; ++i) {
    const int index = indexes != nullptr ? indexes[i]
                      : memo != nullptr  ? memo->IndexOf(i, q.fields.Name(i))
                                         : AdifFieldIndex(q.fields.Name(i));
    if (index <= 0) continue;
    const std::string_view value = q.fields.ValueAt(i);
    if (const uint8_t once = AdifOnceBit(index); once != 0) {
      if (g.seen & once) {
        GivenTwice(q, g, index, value);
        continue;
      }
      g.seen |= once;
    }
    g.Keep(index, value);
    TakeField(q, g, index, value, memo);
  }
  // Every name was looked up in the memo: the record's order of names.
  if (memoNames) q.fields.SetOrder(memo->OrderOf(count));
  // What no QSO is without; a value that was given and is invalid has been
  // named already.
  if (q.call[0] == '\0' && !(q.invalid & kValueCall)) q.MarkInvalid(kValueCall, "a record with no CALL");
  if (!g.date.Valid() && !(q.invalid & kValueDate)) q.MarkInvalid(kValueDate, "a record with no QSO_DATE");
  if (!g.timeOn.Valid() && !(q.invalid & kValueTime)) q.MarkInvalid(kValueTime, "a record with no TIME_ON");
  SettleTime(q, g, memo);
  SettleMode(q, g.modeText, memo);
  SettleBand(q, g);
  if (!g.stationGiven && !g.operatorCall.empty())
    q.SetStationCall(g.operatorCall.data(), static_cast<int>(g.operatorCall.size()));

  // RX_PWR that is no ADIF Number: a power's word where the contest's
  // exchange is the power, else no power.
  if (g.rxPwrNoNumber && ReadReceivedPower(g.Value(kRxPwr), logContest).Invalid()) q.MarkInvalid(kValuePower);
  if (logContest == kFD && !g.Value(kRcv).empty()) TakeFieldDayClass(q, g.Value(kRcv), true);
  const std::string_view exchange =
      AdifExchangeOf(logContest, [&g](AdifField field) { return g.Value(field); });
  if (!exchange.empty()) Copy(q.exchange, exchange);
}

void RetakeRecordValues(QsoRecord& q, ContestId logContest) {
  FieldList fields = std::move(q.fields);
  q.Clear();
  q.fields = std::move(fields);
  SetRecordValues(q, logContest);
}

void TakeHeaderFromFirstRecord(LogHeader& h, QsoRecord& first) {
  if (h.contest == kNoContest && first.contest != kNoContest) {
    h.contest = first.contest;
    if (h.mode == kNoMode) h.mode = AdifContestOf(first.fields.Value("CONTEST_ID")).mode;
    RetakeRecordValues(first, h.contest);
  }
  // (The operator stands in for a station call the record does not give.)
  if (h.call[0] == '\0' && first.stationCall[0] != '\0') Copy(h.call, TextOf(first.stationCall));
  // The own station's values as the header lacks them, as ADIF's reader
  // takes them from the records of a log without a header.
  for (std::size_t i = 0; i < first.fields.Size(); ++i)
    if (const int index = AdifFieldIndex(first.fields.Name(i)); index > 0)
      TakeOwnStationField(h, index, first.fields.ValueAt(i));
}

}  // namespace tarvune
