#include "formats/adif/adif_record_values.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "formats/adif_fields.h"
#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "logfile/contest_names.h"
#include "logfile/read_problem.h"
#include "logfile/text.h"
#include "logfile/value_reading.h"

namespace tarvune {

namespace {

// The names of the ADIF field table (kAdifFieldNames) in a small open hash
// by length and first, middle and last letters (case ignored): every field
// of every record is looked up.
constexpr unsigned Fold(char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }
constexpr std::size_t kSlots = 128;
constexpr std::size_t Hash(std::string_view name) {
  if (name.empty()) return 0;
  return (name.size() * 31 + Fold(name.front()) * 7 + Fold(name.back()) * 3 + Fold(name[name.size() / 2])) % kSlots;
}
constexpr std::array<int8_t, kSlots> kNameSlots = [] {
  std::array<int8_t, kSlots> slots{};
  for (int8_t& s : slots) s = -1;
  for (std::size_t i = 0; i < kAdifFieldNames.size(); ++i) {
    std::size_t h = Hash(kAdifFieldNames[i]);
    while (slots[h] != -1) h = (h + 1) % kSlots;
    slots[h] = static_cast<int8_t>(i);
  }
  return slots;
}();
int FieldIndex(std::string_view name) {
  if (name.size() > kLongestAdifFieldName) return -1;
  for (std::size_t h = Hash(name); kNameSlots[h] != -1; h = (h + 1) % kSlots)
    if (FieldList::SameName(name, kAdifFieldNames[static_cast<std::size_t>(kNameSlots[h])])) return kNameSlots[h];
  return -1;
}

template <std::size_t N>
void Copy(char (&to)[N], std::string_view from) {
  CopyText(to, from.data(), from.size());
}
template <std::size_t N>
std::string_view TextOf(const char (&field)[N]) {
  return std::string_view(field, FieldLength(field, N));
}

// A reading's value is taken when valid; an invalid one marks its kind.
template <class T>
bool Took(QsoRecord& q, const Reading<T>& r, uint32_t kind) {
  if (r.Invalid()) q.MarkInvalid(kind);
  return r.Valid();
}

// A CONTEST_ID: the contest and the mode its name says; the old short
// names read too.
NamedContest ContestOf(std::string_view value) {
  NamedContest named = ContestForName(value);
  if (named.contest == kNoContest) named.contest = OldAdifContestOf(value);
  return named;
}

// Field Day's transmitters and class, "3A": the count as the precedence,
// the class letter as the check. A CLASS without a last letter ("3") gives
// the count alone; the old RCV field always ends in the class's place.
void SetFieldDayClass(QsoRecord& q, std::string_view value, bool lastIsClass) {
  if (value.empty()) return;
  const char last = value.back();
  const bool letter = (last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z');
  if (letter) q.check = static_cast<uint8_t>(last);
  if (letter || lastIsClass) value.remove_suffix(1);
  if (const Reading<int32_t> count = ReadWholeNumber(value, 0, 255); Took(q, count, kValuePrecedence))
    q.precedence = static_cast<uint8_t>(count.value);
}

// For each contest, the fields that give its exchange, the standard ones
// first: the first one the record holds is the exchange.
struct ExchangeSources {
  ContestId contest;
  std::array<AdifField, 5> fields;
  uint8_t count;
};
constexpr ExchangeSources kExchangeSources[] = {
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

// What a record's fields gave, before its time, band and mode are settled.
struct Gathered {
  Reading<CivilDate> date;
  Reading<DayTime> timeOn, timeOff;
  Reading<BandNumber> band;
  Reading<Frequency> frequency;
  std::string_view modeText, operatorCall;
  bool dateGiven = false, timeGiven = false, bandGiven = false;
};

void TakeField(QsoRecord& q, Gathered& g, int index, std::string_view v) {
  switch (index) {
    case kCall:
      if (const Reading<std::string_view> call = ReadCall(v); call.Valid()) Copy(q.call, call.value);
      else if (call.Invalid()) q.MarkInvalid(kValueCall, InvalidValueText("CALL", v, "call", call.why));
      break;
    case kQsoDate:
      g.date = ReadAdifDate(v);
      g.dateGiven = true;
      if (g.date.Invalid()) q.MarkInvalid(kValueDate, InvalidValueText("QSO_DATE", v, "date", g.date.why));
      break;
    case kTimeOn:
      g.timeOn = ReadAdifTime(v);
      g.timeGiven = true;
      if (g.timeOn.Invalid()) q.MarkInvalid(kValueTime, InvalidValueText("TIME_ON", v, "time", g.timeOn.why));
      break;
    case kTimeOff:
      g.timeOff = ReadAdifTime(v);
      if (g.timeOff.Invalid()) q.MarkInvalid(kValueTimeOff);
      break;
    case kFreq:
      g.frequency = ReadFrequencyMhz(v);
      if (Took(q, g.frequency, kValueFrequency)) q.frequency = g.frequency.value.units;
      break;
    case kBand:
      g.band = ReadAdifBand(v);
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
      if (const Reading<std::string_view> call = ReadCall(v); Took(q, call, kValueCall))
        q.SetStationCall(call.value.data(), static_cast<int>(call.value.size()));
      break;
    case kOperator:
      if (ReadCall(v).Valid()) g.operatorCall = v;
      break;
    case kTxPwr:
      if (const Reading<int32_t> power = ReadWholeNumber(v, 0, INT16_MAX); Took(q, power, kValuePower))
        q.txPower = static_cast<int16_t>(power.value);
      break;
    case kRstSent:
    case kRstRcvd:
      if (const Reading<Report> report = ReadReport(v); Took(q, report, kValueReport))
        (index == kRstSent ? q.rstSent : q.rstRcvd) = report.value.value;
      break;
    case kQslSent: q.SetQslSent(v.empty() ? '\0' : v[0]); break;
    case kQslRcvd: q.SetQslRcvd(v.empty() ? '\0' : v[0]); break;
    case kName:
      if (const Reading<std::string_view> name = ReadName(v); Took(q, name, kValueName)) Copy(q.name, name.value);
      break;
    case kQth: CopyText(q.qth, sizeof q.qth, v.data(), v.size()); break;
    case kState:
    case kVeProv:
      if (index == kVeProv && q.state[0] != '\0') break;
      if (const Reading<std::string_view> state = ReadAreaWord(v); Took(q, state, kValueState))
        CopyText(q.state, sizeof q.state, state.value.data(), state.value.size());
      break;
    case kArrlSect:
      if (const Reading<std::string_view> section = ReadAreaWord(v); Took(q, section, kValueSection))
        Copy(q.section, section.value);
      break;
    case kComment:
    case kRxPwr:
    case kIota:
    case kPrefecture:
      Copy(q.exchange, v);
      break;
    case kGridsquare:
      if (ReadGrid(v).Invalid()) q.MarkInvalid(kValueGrid);
      Copy(q.exchange, v);
      break;
    case kContestIdField: q.contest = ContestOf(v).contest; break;
    case kStx:
    case kSrx:
      if (const Reading<int32_t> serial = ReadSerial(v); Took(q, serial, kValueSerial))
        (index == kStx ? q.serialSent : q.serialRcvd) = serial.value;
      break;
    case kPrec:
    case kPrecedence:
      if (const Reading<char> precedence = ReadPrecedence(v); Took(q, precedence, kValuePrecedence))
        q.precedence = static_cast<uint8_t>(precedence.value);
      break;
    case kCheck:
      if (const Reading<int32_t> check = ReadWholeNumber(v, 0, 99); Took(q, check, kValueCheck))
        q.check = static_cast<uint8_t>(check.value);
      break;
    case kCqz:
      if (const Reading<uint8_t> zone = ReadCqZone(v); Took(q, zone, kValueCqZone)) q.cqZone = zone.value;
      break;
    case kItuz:
      if (const Reading<uint8_t> zone = ReadItuZone(v); Took(q, zone, kValueItuZone)) q.ituZone = zone.value;
      break;
    case kTxCount:
      if (const Reading<int32_t> count = ReadWholeNumber(v, 0, 255); Took(q, count, kValuePrecedence))
        q.precedence = static_cast<uint8_t>(count.value);
      break;
    case kCategoryField:
      if (!v.empty()) q.check = static_cast<uint8_t>(v[0]);  // Field Day's class letter in an old log
      break;
    case kAge:
      if (const Reading<int32_t> age = ReadWholeNumber(v, 0, 120); Took(q, age, kValueAge))
        q.age = static_cast<uint8_t>(age.value);
      break;
    case kTenTen:
    case kArciNum:
      if (const Reading<int32_t> number = ReadSerial(v); Took(q, number, kValueNumber))
        (index == kTenTen ? q.tenTenNumber : q.arciNumber) = number.value;
      break;
    case kClass: SetFieldDayClass(q, v, false); break;
    default: break;
  }
}

// The mode as ADIF names it and its classic number where it has one: a
// MODE the enumeration lacks is kept as its text, a MODE that ADIF reads as
// a submode (USB, PSK31) gives its mode and that submode.
void SettleMode(QsoRecord& q, std::string_view modeText) {
  AdifModeCode code = AdifModeOf(modeText);
  if (code.modeRow == 0 && !modeText.empty()) q.SetModeName(modeText.data(), static_cast<int>(modeText.size()));
  if (code.modeRow == 0 && modeText.empty() && q.submode[0] != '\0') code = AdifModeOf(TextOf(q.submode));
  if (code.modeRow != 0) {
    const std::string_view mode = AdifModeName(code);
    q.SetModeName(mode.data(), static_cast<int>(mode.size()));
    if (q.submode[0] == '\0' && code.submodeRow != 0) {
      const std::string_view sub = AdifSubmodeName(code);
      q.SetSubmode(sub.data(), static_cast<int>(sub.size()));
    }
  }
  q.mode = ClassicModeOf(TextOf(q.modeName), TextOf(q.submode));
}

void SettleTime(QsoRecord& q, const Gathered& g) {
  if (!g.date.Valid() || !g.timeOn.Valid()) return;
  const Reading<uint32_t> on = RecordTimeOf(g.date.value, g.timeOn.value);
  if (!on.Valid()) {
    q.MarkInvalid(kValueDate, "QSO_DATE " + Quoted(q.fields.Value("QSO_DATE")) + " with TIME_ON " +
                                  Quoted(q.fields.Value("TIME_ON")) + " is no date from 1970 to 2106");
    return;
  }
  q.timeOn = on.value;
  if (g.timeOff.Valid()) {
    const DayTime& t = g.timeOff.value;
    int64_t off = int64_t{q.timeOn} - q.timeOn % 86400 + t.hour * 3600 + t.minute * 60 + t.second;
    if (off < int64_t{q.timeOn}) off += 86400;  // the QSO ended the next day
    q.timeOff = off > int64_t{UINT32_MAX} ? UINT32_MAX : static_cast<uint32_t>(off);
  }
}

void SettleBand(QsoRecord& q, const Gathered& g) {
  if (g.band.Invalid()) {
    q.MarkInvalid(kValueBand, InvalidValueText("BAND", q.fields.Value("BAND"), "ADIF band", {}));
    return;
  }
  const Reading<BandNumber> band = BandOfRecord(g.band, g.frequency);
  if (band.Valid()) {
    q.band = band.value;
  } else if (band.Invalid()) {
    const std::string freq = Quoted(q.fields.Value("FREQ"));
    q.MarkInvalid(kValueBand, g.bandGiven ? "BAND " + Quoted(q.fields.Value("BAND")) + " and FREQ " + freq +
                                                " disagree (" + band.why + ")"
                                          : "FREQ " + freq + " and no BAND: " + band.why);
  }
}

}  // namespace

void SetRecordValues(QsoRecord& q, ContestId logContest) {
  Gathered g;
  const std::size_t count = q.fields.Size();
  for (std::size_t i = 0; i < count; ++i) {
    const int index = FieldIndex(q.fields.Name(i));
    if (index > 0) TakeField(q, g, index, q.fields.ValueAt(i));
  }
  if (q.call[0] == '\0' && !(q.invalid & kValueCall)) q.MarkInvalid(kValueCall, "a record with no CALL");
  if (!g.dateGiven) q.MarkInvalid(kValueDate, "a record with no QSO_DATE");
  if (!g.timeGiven) q.MarkInvalid(kValueTime, "a record with no TIME_ON");
  SettleTime(q, g);
  SettleBand(q, g);
  SettleMode(q, g.modeText);
  if (q.stationCall[0] == '\0' && !g.operatorCall.empty())
    q.SetStationCall(g.operatorCall.data(), static_cast<int>(g.operatorCall.size()));

  if (logContest == kFD)
    if (const std::string_view rcv = q.fields.Value("RCV"); !rcv.empty()) SetFieldDayClass(q, rcv, true);
  for (const ExchangeSources& s : kExchangeSources) {
    if (s.contest != logContest) continue;
    for (uint8_t i = 0; i < s.count; ++i) {
      const std::string_view v = q.fields.Value(kAdifFieldNames[s.fields[i]]);
      if (!v.empty()) {
        Copy(q.exchange, v);
        break;
      }
    }
    break;
  }
}

void KeepHeaderField(LogHeader& h, std::string_view name, std::string_view type, std::string_view value) {
  constexpr std::string_view kCabPrefix = "APP_TARVUNE_CAB_", kOwnPrefix = "APP_TARVUNE_";
  if (name.size() > kCabPrefix.size() && StartsWithNoCase(name, kCabPrefix)) {
    // A Cabrillo header tag this program carried in ADIF: the tag again.
    const std::string_view tag = name.substr(kCabPrefix.size());
    h.cabrilloTags.Add(tag, value);
    if (h.call[0] == '\0' && FieldList::SameName(tag, "CALLSIGN")) Copy(h.call, value);
    return;
  }
  h.adifFields.Add(name, value, type);
  int index = FieldIndex(name);
  if (index < 0 && name.size() > kOwnPrefix.size() && StartsWithNoCase(name, kOwnPrefix))
    index = FieldIndex(name.substr(kOwnPrefix.size()));
  switch (index) {
    case kCall: Copy(h.call, value); break;
    case kContestIdField: {
      const NamedContest named = ContestOf(value);
      h.contest = named.contest;
      if (h.mode == kNoMode) h.mode = named.mode;
      break;
    }
    case kMode: {
      const AdifModeCode code = AdifModeOf(value);
      h.mode = ClassicModeOf(AdifModeName(code), AdifSubmodeName(code));
      break;
    }
    case kYearField: Copy(h.year, value); break;
    case kName: Copy(h.name, value); break;
    case kClub: Copy(h.club, value); break;
    case kZoneField:
      if (const Reading<uint8_t> zone = ReadItuZone(value); zone.Valid()) h.zone = zone.value;
      break;
    case kGridsquare:
    case kMyGridsquare: Copy(h.grid, value); break;
    case kArrlSect:
    case kMyArrlSect: Copy(h.ownSection, value); break;
    case kPrec:
    case kPrecedence:
      if (const Reading<char> precedence = ReadPrecedence(value); precedence.Valid())
        h.ownPrecedence = static_cast<uint8_t>(precedence.value);
      break;
    case kCheck:
      if (const Reading<int32_t> check = ReadWholeNumber(value, 0, 99); check.Valid())
        h.ownCheck = static_cast<uint8_t>(check.value);
      break;
    case kTxCount:
      if (const Reading<int32_t> count = ReadWholeNumber(value, 0, 255); count.Valid())
        h.ownPrecedence = static_cast<uint8_t>(count.value);
      break;
    case kPowerCat: {
      constexpr std::string_view kPowers[] = {"", "QRP", "Low", "High"};
      for (uint8_t i = 1; i < 4; ++i)
        if (EqualsNoCase(value, kPowers[i])) h.power = i;
      break;
    }
    case kCategoryField: {
      if (value.size() == 1) {
        h.ownCheck = static_cast<uint8_t>(value[0]);  // Field Day's class letter
        break;
      }
      constexpr std::string_view kCategories[] = {"Single Op",   "Single Op Unlimited", "Multi Single", "Multi Two",
                                                  "Multi Multi", "",                    "",             "",
                                                  "Rover",       "Limited Multi",       "Single Op Single Band"};
      for (uint8_t i = 0; i < std::size(kCategories); ++i)
        if (!kCategories[i].empty() && EqualsNoCase(value, kCategories[i])) h.category = i;
      break;
    }
    default: break;
  }
}

void TakeHeaderFromFirstRecord(LogHeader& h, QsoRecord& first) {
  if (h.contest == kNoContest && first.contest != kNoContest) {
    h.contest = first.contest;
    if (h.mode == kNoMode) h.mode = ContestOf(first.fields.Value("CONTEST_ID")).mode;
    FieldList fields = std::move(first.fields);
    first.Clear();
    first.fields = std::move(fields);
    SetRecordValues(first, h.contest);
  }
  if (h.call[0] == '\0') {
    if (first.stationCall[0] != '\0') Copy(h.call, TextOf(first.stationCall));
    else if (const std::string_view op = first.fields.Value("OPERATOR"); ReadCall(op).Valid()) Copy(h.call, op);
  }
}

}  // namespace tarvune
