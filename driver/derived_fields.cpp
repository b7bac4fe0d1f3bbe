/*
 * Gives a record's typed values as ADIF field text, one field at a time by name. Derive looks the
 * name up in kDerivedNames, takes the position found as a Derived value and hands the matching
 * member to a Set helper, unless an invalid bit or a missing value rules it out. The helpers share
 * one convention: false means there is no value, and the caller's text is then left as it was.
 * AddAll runs the same path over the whole name list, so a new field needs an enumerator, a name
 * at the same position and a case in the switch.
 */
#include "driver/derived_fields.h"

#include <array>

#include "formats/adif/adif_fields.h"
#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "logfile/text.h"
#include "logfile/value_reading.h"

namespace tarvune {

namespace {

// Derive casts the index it found in kDerivedNames straight to this type, so an entry inserted in
// one of the two lists alone would give the names after it the wrong member.
enum class Derived : uint8_t {
  kCall, kQsoDate, kTimeOn, kQsoDateOff, kTimeOff, kBand, kFreq, kMode, kSubmode, kStationCall, kContestId,
  kRstSent, kRstRcvd, kTxPwr, kName, kQth, kState, kArrlSect, kCqz, kItuz, kStx, kSrx, kAge, kTenTen, kArciNum,
  kPrecedence, kCheck, kQslSent, kQslRcvd,
};
// The names, in the order of the enumeration (and of AddAll).
constexpr std::array<std::string_view, 29> kDerivedNames{
    "call", "qso_date", "time_on", "qso_date_off", "time_off", "band", "freq", "mode", "submode",
    "station_callsign", "contest_id", "rst_sent", "rst_rcvd", "tx_pwr", "name", "qth", "state", "arrl_sect",
    "cqz", "ituz", "stx", "srx", "age", "ten_ten", "arci_num", "precedence", "check", "qsl_sent", "qsl_rcvd",
};

// A fixed-width text member up to its first NUL.
template <std::size_t N>
std::string_view Text(const char (&member)[N]) {
  return std::string_view(member, FieldLength(member, N));
}

bool SetText(std::string& text, std::string_view value) {
  if (value.empty()) return false;
  text.assign(value);
  return true;
}
// A number, 0 meaning none; zeroPad 2 for a zone.
bool SetNumber(std::string& text, long value, int zeroPad = 0) {
  // Zero is refused before formatting, so a zone of 0 gives no field rather than "00", while a
  // zone of 5 with zeroPad 2 gives "05".
  if (value == 0) return false;
  char digits[24];
  const int n = FormatNumber(digits, sizeof digits, value, zeroPad);
  text.assign(digits, static_cast<std::size_t>(n));
  return true;
}
// A one-character value, a NUL or a blank meaning none.
bool SetCharacter(std::string& text, unsigned c) {
  if (c == 0 || c == ' ') return false;
  text.assign(1, static_cast<char>(c));
  return true;
}
bool SetDate(std::string& text, uint32_t seconds) {
  const UtcTime t = BreakUtc(seconds);
  char date[16];
  const int n = FormatTo(date, sizeof date, "%04d%02d%02d", t.year, t.month, t.day);
  text.assign(date, static_cast<std::size_t>(n));
  return true;
}
bool SetTime(std::string& text, uint32_t seconds) {
  // The remainder is the seconds since midnight: 45296 gives 12 hours, 34 minutes and 56 seconds,
  // so "123456".
  const uint32_t s = seconds % 86400;
  char time[16];
  const int n = FormatTo(time, sizeof time, "%02u%02u%02u", s / 3600, s / 60 % 60, s % 60);
  text.assign(time, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

std::string FrequencyMhzText(uint32_t frequency) {
  // The remainder counts units of 100 Hz. For 70050 it is 50, which ends in 0, so 5 is written in
  // three places: "7.005". For 70055 the last digit would be lost that way, so four places are
  // written: "7.0055".
  const uint32_t mhz = frequency / 10000, fraction = frequency % 10000;
  char text[32];
  const int n = fraction % 10 == 0 ? FormatTo(text, sizeof text, "%u.%03u", mhz, fraction / 10)
                                   : FormatTo(text, sizeof text, "%u.%04u", mhz, fraction);
  return std::string(text, static_cast<std::size_t>(n));
}

// The header's call is judged once, here. Derive reads the stored answer, so a header call changed
// afterwards would still be given or withheld by the old verdict.
DerivedFields::DerivedFields(const LogHeader& header)
    : header_(header), headerNamesStation_(ReadCall(Text(header.call)).Valid()) {}

bool DerivedFields::Derive(const QsoRecord& q, std::string_view name, std::string& text) const {
  std::size_t which = 0;
  while (which < kDerivedNames.size() && !EqualsNoCase(kDerivedNames[which], name)) ++which;
  if (which == kDerivedNames.size()) return false;
  const uint32_t bad = q.invalid;
  switch (static_cast<Derived>(which)) {
    case Derived::kCall: return !(bad & kValueCall) && SetText(text, Text(q.call));
    // timeOn holds the date and the time in one number, so either invalid bit takes away both
    // fields; 0 means that no time was given.
    case Derived::kQsoDate: return !(bad & (kValueDate | kValueTime)) && q.timeOn != 0 && SetDate(text, q.timeOn);
    case Derived::kTimeOn: return !(bad & (kValueDate | kValueTime)) && q.timeOn != 0 && SetTime(text, q.timeOn);
    case Derived::kQsoDateOff: return !(bad & kValueTimeOff) && q.timeOff != 0 && SetDate(text, q.timeOff);
    case Derived::kTimeOff: return !(bad & kValueTimeOff) && q.timeOff != 0 && SetTime(text, q.timeOff);
    case Derived::kBand:
      return !(bad & kValueBand) && q.band <= kBandCountAll && SetText(text, kBandInfo[q.band].adifName);
    case Derived::kFreq:
      if ((bad & kValueFrequency) || q.frequency == 0) return false;
      text = FrequencyMhzText(q.frequency);
      return true;
    case Derived::kMode:
      if (bad & kValueMode) return false;
      // The record's own mode name wins; the name that belongs to the classic mode number is used
      // where the record has none.
      return SetText(text, q.modeName[0] != '\0' ? Text(q.modeName) : AdifModeForClassic(q.mode).mode);
    case Derived::kSubmode:
      if (bad & kValueMode) return false;
      if (q.submode[0] != '\0') return SetText(text, Text(q.submode));
      // A record with its own mode name but no submode gives none, since a submode taken from the
      // classic number need not belong to that name.
      return q.modeName[0] == '\0' && SetText(text, AdifModeForClassic(q.mode).submode);
    // The log's station and contest stand in for a record's own only in a
    // log of the older formats, as the ADIF writer has them: a record read
    // with its fields has what it says (an ADIF log's header takes them
    // from its first record).
    case Derived::kStationCall:
      if (q.stationCall[0] != '\0') return SetText(text, Text(q.stationCall));
      return q.fields.Empty() && headerNamesStation_ && SetText(text, Text(header_.call));
    case Derived::kContestId: {
      // The record's own contest (a general log's), else the log's; the
      // general-log codes name none.
      const ContestId contest =
          q.contest != kNoContest ? q.contest : q.fields.Empty() ? header_.contest : ContestId{kNoContest};
      if (contest == kNoContest || contest == kQSO || contest == kDXPED) return false;
      // The header's mode is asked before the record's. Month 0 is passed below when the date or
      // time is marked invalid, so that no month is worked out from a bad value.
      const ModeNumber mode = header_.mode != kNoMode ? header_.mode : q.mode;
      const int month = (bad & (kValueDate | kValueTime)) ? 0 : BreakUtc(q.timeOn).month;
      // Declared outside the call so that a name built in it still exists when SetText copies it.
      char buffer[40];
      return SetText(text, AdifContestName(contest, mode, month, buffer));
    }
    case Derived::kRstSent: return !(bad & kValueReport) && SetNumber(text, q.rstSent);
    case Derived::kRstRcvd: return !(bad & kValueReport) && SetNumber(text, q.rstRcvd);
    case Derived::kTxPwr: return !(bad & kValuePower) && q.txPower > 0 && SetNumber(text, q.txPower);
    case Derived::kName: return !(bad & kValueName) && SetText(text, Text(q.name));
    case Derived::kQth: return SetText(text, Text(q.qth));
    case Derived::kState: return !(bad & kValueState) && SetText(text, Text(q.state));
    case Derived::kArrlSect: return !(bad & kValueSection) && SetText(text, Text(q.section));
    case Derived::kCqz: return !(bad & kValueCqZone) && SetNumber(text, q.cqZone, 2);
    case Derived::kItuz: return !(bad & kValueItuZone) && SetNumber(text, q.ituZone, 2);
    case Derived::kStx: return !(bad & kValueSerial) && SetNumber(text, q.serialSent);
    case Derived::kSrx: return !(bad & kValueSerial) && SetNumber(text, q.serialRcvd);
    case Derived::kAge: return !(bad & kValueAge) && SetNumber(text, q.age);
    case Derived::kTenTen: return !(bad & kValueNumber) && SetNumber(text, q.tenTenNumber);
    case Derived::kArciNum: return !(bad & kValueNumber) && SetNumber(text, q.arciNumber);
    // The precedence and the check are Sweepstakes' (Field Day keeps its
    // transmitters and class in the same members).
    case Derived::kPrecedence:
      return header_.contest == kSS && !(bad & kValuePrecedence) && SetCharacter(text, q.precedence);
    case Derived::kCheck:
      // Two digits, "00" among them; a blank is none.
      if (header_.contest != kSS || (bad & kValueCheck) || !q.HasCheck() || q.check > 99) return false;
      // The check is at most 99 here, so the quotient and the remainder are one digit each: 7
      // becomes "07".
      text.assign({static_cast<char>('0' + q.check / 10), static_cast<char>('0' + q.check % 10)});
      return true;
    // The cast keeps a character above 127 from becoming a huge number where char is signed.
    case Derived::kQslSent: return SetCharacter(text, static_cast<unsigned char>(q.qslSent));
    case Derived::kQslRcvd: return SetCharacter(text, static_cast<unsigned char>(q.qslRcvd));
  }
  return false;
}

std::span<const std::string_view> DerivedFields::Names() { return kDerivedNames; }

void DerivedFields::AddAll(QsoRecord& q) const {
  // One string serves for the whole list: a helper that succeeds replaces its content, and it is
  // read only after Derive has returned true.
  std::string text;
  for (const std::string_view name : kDerivedNames)
    if (Derive(q, name, text)) q.fields.Add(name, text);
}

}  // namespace tarvune
