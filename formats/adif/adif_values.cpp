/*
 * Turns the text of ADIF fields into the typed values of a contact record or a log header. A
 * field's name is first looked up in a hash table built at compile time, and the index found there
 * picks the case that reads the value and stores it. The strict readings tell valid, absent and
 * invalid text apart: a record is marked for an invalid value, while a header's zone, check or
 * precedence just stays as it was. Band and frequency are settled together once a record's fields
 * have been taken, because each can contradict or complete the other.
 */
#include "formats/adif/adif_values.h"

#include <cstring>

#include "logfile/bands.h"
#include "logfile/contest_names.h"
#include "logfile/read_problem.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// The contests whose exchange is the power the other station sent.
constexpr bool ExchangeIsPower(ContestId contest) { return contest == kARRLDX; }

bool LetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

template <std::size_t N>
void CopyInto(char (&to)[N], std::string_view from) {
  CopyText(to, from.data(), from.size());
}

// The names of the ADIF field table (kAdifFieldNames) in a small open hash
// by length and first, middle and last letters (case ignored): every field
// of every record is looked up.
constexpr unsigned Fold(char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }
// Must stay larger than the field table, since both the filling and the lookup stop at an empty
// slot and would loop forever in a full table. Indexes are stored as int8_t, so the table may not
// grow past 128 names either.
constexpr std::size_t kSlots = 128;
// Folding the letters puts "call" and "CALL" in one slot: 4 * 31 + 67 * 7 + 76 * 3 + 76 = 897, and
// 897 % 128 = 1. The empty name returns early because front() and back() need at least one
// character.
constexpr std::size_t Hash(std::string_view name) {
  if (name.empty()) return 0;
  return (name.size() * 31 + Fold(name.front()) * 7 + Fold(name.back()) * 3 + Fold(name[name.size() / 2])) % kSlots;
}
// Holds indexes into kAdifFieldNames, with -1 for an empty slot. A name whose slot is taken moves
// on to the next free one, wrapping at the end, and AdifFieldIndex must step the same way to find
// it again.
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
}  // namespace

// The older names are tried only when the first lookup finds no contest. They fill in the contest
// alone, so the mode is still what ContestForName gave.
NamedContest AdifContestOf(std::string_view value) {
  NamedContest named = ContestForName(value);
  if (named.contest == kNoContest) named.contest = OldAdifContestOf(value);
  return named;
}

// The result says whether the index is a field handled here, not whether its value was good: an
// invalid value still returns true. A typed value is assigned only where Took accepts the reading,
// so otherwise the record keeps what it had.
bool TakeAdifRecordValue(QsoRecord& q, int index, std::string_view value) {
  switch (index) {
    case kTxPwr: TakeTxPower(q, value); return true;
    case kRstSent:
    case kRstRcvd:
      if (const Reading<Report> report = ReadReport(value); Took(q, report, kValueReport))
        (index == kRstSent ? q.rstSent : q.rstRcvd) = report.value.value;
      return true;
    case kName:
      if (const Reading<std::string_view> name = ReadName(value); Took(q, name, kValueName)) CopyText(q.name, name.value);
      return true;
    case kPrec:
    case kPrecedence:
      if (const Reading<char> precedence = ReadPrecedence(value); Took(q, precedence, kValuePrecedence))
        q.precedence = static_cast<uint8_t>(precedence.value);
      return true;
    case kCheck:
      // The range also keeps the cast to uint8_t from losing anything, as do the limits of 255 and
      // 120 below.
      if (const Reading<int32_t> check = ReadWholeNumber(value, 0, 99); Took(q, check, kValueCheck))
        q.check = static_cast<uint8_t>(check.value);
      return true;
    case kCqz:
      if (const Reading<uint8_t> zone = ReadCqZone(value); Took(q, zone, kValueCqZone)) q.cqZone = zone.value;
      return true;
    case kItuz:
      if (const Reading<uint8_t> zone = ReadItuZone(value); Took(q, zone, kValueItuZone)) q.ituZone = zone.value;
      return true;
    case kTxCount:
      // The transmitter count shares q.precedence with the precedence letter, here as a plain
      // number instead of a character code. If a record gives both, the later field stands.
      if (const Reading<int32_t> count = ReadWholeNumber(value, 0, 255); Took(q, count, kValuePrecedence))
        q.precedence = static_cast<uint8_t>(count.value);
      return true;
    case kAge:
      if (const Reading<int32_t> age = ReadWholeNumber(value, 0, 120); Took(q, age, kValueAge))
        q.age = static_cast<uint8_t>(age.value);
      return true;
    case kTenTen:
    case kArciNum:
      if (const Reading<int32_t> number = ReadSerial(value); Took(q, number, kValueNumber))
        (index == kTenTen ? q.tenTenNumber : q.arciNumber) = number.value;
      return true;
    case kClass: TakeFieldDayClass(q, value, false); return true;
    default: return false;
  }
}

// Returns -1 for a name the table lacks. Names longer than the longest in the table are turned
// away before any hashing.
int AdifFieldIndex(std::string_view name) {
  if (name.size() > kLongestAdifFieldName) return -1;
  // Different names can share a hash, so each occupied slot's name is compared in full. The first
  // empty slot proves the name absent, because filling the table would have used that slot.
  for (std::size_t h = Hash(name); kNameSlots[h] != -1; h = (h + 1) % kSlots)
    if (FieldList::SameName(name, kAdifFieldNames[static_cast<std::size_t>(kNameSlots[h])])) return kNameSlots[h];
  return -1;
}


// A number is good in any contest, and an absent value stays absent. Other text passes only where
// the exchange is the power: "KW" is valid for kARRLDX and invalid elsewhere, with the number
// reading's reason.
Reading<std::string_view> ReadReceivedPower(std::string_view text, ContestId contest) {
  using R = Reading<std::string_view>;
  const Reading<int32_t> number = ReadAdifPower(text);
  if (!number.Invalid()) return number.Valid() ? R::Of(text) : R::None();
  if (!ExchangeIsPower(contest)) return R::Bad(number.why);
  if (text.size() > 6) return R::Bad("not a number of watts, nor a power's word of 1 to 6 letters and digits");
  for (const char c : text)
    if (!LetterOrDigit(c)) return R::Bad("not a number of watts, nor a power's word of letters and digits");
  return R::Of(text);
}

// Fields without a case of their own accept any text, even an empty one, so a caller must check
// for emptiness itself.
bool MayBeAdifExchange(AdifField field, std::string_view value, ContestId contest) {
  switch (field) {
    case kState:
    case kVeProv:
    case kArrlSect: return ReadAreaWord(value).Valid();
    case kSrx: return ReadSerial(value).Valid();
    case kRxPwr: return ReadReceivedPower(value, contest).Valid();
    case kGridsquare: return ReadGrid(value).Valid();
    default: return true;
  }
}

void TakeTxPower(QsoRecord& q, std::string_view text) {
  const Reading<int32_t> power = ReadAdifPower(text);
  // The bounds protect the cast to int16_t: 32767 is stored, while 32768 leaves txPower as it was
  // and marks nothing.
  if (power.Invalid()) q.MarkInvalid(kValuePower);
  else if (power.Valid() && power.value >= 0 && power.value <= INT16_MAX) q.txPower = static_cast<int16_t>(power.value);
}

Reading<BandNumber> ReadAdifBandName(std::string_view text) {
  if (text.empty()) return Reading<BandNumber>::None();
  if (const BandNumber band = AdifBandOf(text)) return Reading<BandNumber>::Of(band);
  // The reason is left empty because SettleBand words its own message from the BAND text.
  return Reading<BandNumber>::Bad({});
}

// Splits a class into its transmitter count and letter: "12F" puts 'F' in q.check and 12 in
// q.precedence. With lastIsClass the last character is dropped even when it is no letter, so "12"
// counts 12 without the flag and 1 with it.
void TakeFieldDayClass(QsoRecord& q, std::string_view value, bool lastIsClass) {
  if (value.empty()) return;
  const char last = value.back();
  const bool letter = (last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z');
  if (letter) q.check = static_cast<uint8_t>(last);
  if (letter || lastIsClass) value.remove_suffix(1);
  // Reached when the letter stood alone, as in "A": the letter is kept and the count is reset, so
  // none is left from an earlier field.
  if (value.empty()) {
    q.precedence = 0;  // a class without its transmitters
    return;
  }
  const Reading<int32_t> count = ReadWholeNumber(value, 0, 255);
  if (count.Invalid()) q.MarkInvalid(kValuePrecedence);
  else if (count.Valid()) q.precedence = static_cast<uint8_t>(count.value);
}

// Fills gaps only: an empty text or a zone of 0 counts as not set, and whatever is set stays.
// State and section share ownSection, so the first of them to arrive wins.
void TakeOwnStationField(LogHeader& h, int field, std::string_view value) {
  switch (field) {
    case kMyGridsquare:
      if (h.grid[0] == '\0') CopyText(h.grid, value.data(), value.size());
      break;
    case kMyState:
    case kMyArrlSect:
      if (h.ownSection[0] == '\0') CopyText(h.ownSection, value.data(), value.size());
      break;
    case kMyCqZone:
      if (const Reading<uint8_t> zone = ReadCqZone(value); h.zone == 0 && zone.Valid()) h.zone = zone.value;
      break;
    case kMyItuZone:
      // Depends on h.contest, which TakeHeaderFromFirstRecord therefore settles before it passes
      // the fields in.
      if (const Reading<uint8_t> zone = ReadItuZone(value); h.zone == 0 && h.contest == kIARU && zone.Valid())
        h.zone = zone.value;
      break;
    default: break;
  }
}

void SettleAdifBandOutside(QsoRecord& q, bool bandGiven) {
  // Band number 0 means no band, and is passed on as absent so that the frequency alone can
  // decide.
  const Reading<BandNumber> band = q.band != 0 ? Reading<BandNumber>::Of(q.band) : Reading<BandNumber>::None();
  const Reading<BandNumber> settled = BandOfRecord(band, Reading<Frequency>::Of(Frequency{q.frequency, false}));
  if (settled.Valid()) {
    q.band = settled.value;
    return;
  }
  // A band that could not be settled is cleared, so the record does not keep one its frequency
  // contradicts. The message then depends on whether a BAND was given.
  q.band = 0;
  const std::string freq = Quoted(q.fields.Value("FREQ"));
  if (bandGiven)
    q.MarkInvalid(kValueBand, "BAND " + Quoted(q.fields.Value("BAND")) + " and FREQ " + freq + " disagree (" +
                                  settled.why + ")");
  else
    q.MarkInvalid(kValueBand, "FREQ " + freq + " and no BAND: " + settled.why);
}

bool SameAdifValue(int field, std::string_view first, std::string_view second) {
  // Comes first so that a text repeated exactly is no conflict even when it is invalid. Below,
  // differing texts for date, time, band and frequency match only if both are valid and read
  // alike, as 14.2 and 14.200 do.
  if (first == second) return true;
  switch (field) {
    case kQsoDate: {
      const Reading<CivilDate> a = ReadAdifDate(first), b = ReadAdifDate(second);
      return a.Valid() && b.Valid() && a.value.year == b.value.year && a.value.month == b.value.month &&
             a.value.day == b.value.day;
    }
    case kTimeOn: {
      const Reading<DayTime> a = ReadAdifTime(first), b = ReadAdifTime(second);
      return a.Valid() && b.Valid() && a.value.hour == b.value.hour && a.value.minute == b.value.minute &&
             a.value.second == b.value.second;
    }
    case kBand: {
      const Reading<BandNumber> a = ReadAdifBandName(first), b = ReadAdifBandName(second);
      return a.Valid() && b.Valid() && a.value == b.value;
    }
    case kFreq: {
      const Reading<Frequency> a = ReadFrequencyMhz(first), b = ReadFrequencyMhz(second);
      return a.Valid() && b.Valid() && a.value.units == b.value.units;
    }
    default: return EqualsNoCase(first, second);  // the calls
  }
}

// The field must be a real table index, since -1 would become a huge subscript.
std::string GivenTwiceText(int field, std::string_view first, std::string_view second) {
  std::string name(kAdifFieldNames[static_cast<std::size_t>(field)]);
  for (char& c : name) c = UpperAscii(c);
  return name + " given twice (" + Quoted(first) + ", " + Quoted(second) + ")";
}

void KeepAdifHeaderField(LogHeader& h, std::string_view name, std::string_view type, std::string_view value) {
  constexpr std::string_view kCabPrefix = "APP_TARVUNE_CAB_", kOwnPrefix = "APP_TARVUNE_";
  // Tested before the shorter own prefix, which these names also begin with. The size check
  // demands at least one character of tag after the prefix.
  if (name.size() > kCabPrefix.size() && StartsWithNoCase(name, kCabPrefix)) {
    // A Cabrillo header tag this program carried in ADIF: the tag again.
    const std::string_view tag = name.substr(kCabPrefix.size());
    h.cabrilloTags.Add(tag, value);
    if (h.call[0] == '\0' && FieldList::SameName(tag, "CALLSIGN")) CopyInto(h.call, value);
    return;
  }
  // Kept under its full name and type before any reading, so a field that is unknown or unreadable
  // here is still in the header.
  h.adifFields.Add(name, value, type);
  int index = AdifFieldIndex(name);
  // A name not in the table is tried again without this program's prefix, so that a prefixed field
  // reaches the same case as the plain one.
  if (index < 0 && name.size() > kOwnPrefix.size() && StartsWithNoCase(name, kOwnPrefix))
    index = AdifFieldIndex(name.substr(kOwnPrefix.size()));
  switch (index) {
    case kCall: CopyInto(h.call, value); break;
    case kContestIdField: {
      const NamedContest named = AdifContestOf(value);
      h.contest = named.contest;
      // A mode already known is not replaced, whereas the MODE case assigns without asking. A
      // recognised MODE therefore prevails whichever of the two fields comes first.
      if (h.mode == kNoMode) h.mode = named.mode;
      break;
    }
    case kMode: {
      const AdifModeCode code = AdifModeOf(value);
      h.mode = ClassicModeOf(AdifModeName(code), AdifSubmodeName(code));
      break;
    }
    case kYearField: CopyInto(h.year, value); break;
    case kName: CopyInto(h.name, value); break;
    case kClub: CopyInto(h.club, value); break;
    case kZoneField:
      if (const Reading<uint8_t> zone = ReadItuZone(value); zone.Valid()) h.zone = zone.value;
      break;
    case kGridsquare:
    case kMyGridsquare: CopyInto(h.grid, value); break;
    case kArrlSect:
    case kMyArrlSect: CopyInto(h.ownSection, value); break;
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
      // The position in the list is the stored number, so "Low" gives 2. Starting at 1 skips the
      // empty entry, and an unknown word leaves h.power alone.
      for (uint8_t i = 1; i < 4; ++i)
        if (EqualsNoCase(value, kPowers[i])) h.power = i;
      break;
    }
    case kCategoryField: {
      // A single character can be no category name, so it goes to ownCheck, the same member the
      // CHECK field sets.
      if (value.size() == 1) {
        h.ownCheck = static_cast<uint8_t>(value[0]);  // Field Day's class letter
        break;
      }
      // The position is the category number, so the empty entries must stay to keep "Rover" at 8.
      // The loop skips them, or an empty value would match one.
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

}  // namespace tarvune
