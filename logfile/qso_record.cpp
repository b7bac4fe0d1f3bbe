/*
 * Fills, clears and measures the typed side of the one record that is reused for each contact.
 * Clear comes before a new contact; the setters then write the fixed arrays and numbers without
 * touching the texts in fields. MarkInvalid gathers the kinds of value found bad, and the length
 * methods measure arrays that may hold no terminator.
 */
#include "logfile/qso_record.h"

#include <cstring>

#include "logfile/calendar.h"
#include "logfile/text.h"

namespace tarvune {

namespace {
constexpr std::size_t kAll = static_cast<std::size_t>(-1);
// A negative length counts as 0; converted as it stands it would become a huge size_t and lift the
// limit.
std::size_t Count(int n) { return n < 0 ? 0 : static_cast<std::size_t>(n); }
}  // namespace

// Zeroes only the QsoValues base, since zeros written over the field list and the string would
// destroy their own state; those two are cleared by their own calls.
void QsoRecord::Clear() {
  // Cleared in 64-byte pieces: compilers store those with a few vector
  // moves, while one memset of the whole record becomes a string store
  // whose start-up costs more than all the stores together. Clear runs once
  // for every QSO read.
  unsigned char* bytes = reinterpret_cast<unsigned char*>(static_cast<QsoValues*>(this));
  constexpr std::size_t kPiece = 64;
  constexpr std::size_t kSize = sizeof(QsoValues);
  std::size_t i = 0;
  for (; i + kPiece <= kSize; i += kPiece) std::memset(bytes + i, 0, kPiece);
  std::memset(bytes + i, 0, kSize - i);
  fields.Clear();
  if (!invalidWhy.empty()) invalidWhy.clear();
  // The none of these two is not 0, so they must follow the zeroing: 0 is itself a valid check.
  precedence = ' ';
  check = kNoCheck;
}

// At most 31 characters go in, so the zeroed array keeps a NUL at its end; a null text or an n of
// 0 or less leaves the call empty.
void QsoRecord::SetCall(const char* text, int n) {
  std::memset(call, 0, sizeof call);
  if (text == nullptr) return;
  // The first n characters (up to a NUL and the field's room), cut at the
  // first space.
  const std::size_t limit = Count(n) < sizeof call - 1 ? Count(n) : sizeof call - 1;
  for (std::size_t i = 0; i < limit && text[i] != '\0' && text[i] != ' '; ++i) call[i] = text[i];
}

void QsoRecord::SetCallText(const char* text) { CopyField(call, sizeof call, text, sizeof call - 1); }

void QsoRecord::SetName(const char* text) { CopyText(name, text); }
void QsoRecord::SetQth(const char* text) { CopyField(qth, sizeof qth, text, kAll); }
void QsoRecord::SetQth(const char* text, int n) { CopyField(qth, sizeof qth, text, Count(n)); }
void QsoRecord::SetSection(const char* text) { CopyText(section, text); }
void QsoRecord::SetSection(const char* text, int n) { CopyText(section, text, Count(n)); }
void QsoRecord::SetState(const char* text, int n) { CopyField(state, sizeof state, text, Count(n)); }
void QsoRecord::SetExchange(const char* text) { CopyText(exchange, text); }
void QsoRecord::SetExchange(const char* text, int n) { CopyText(exchange, text, Count(n)); }

void QsoRecord::SetStationCall(const char* text, int n) {
  std::memset(stationCall, 0, sizeof stationCall);
  if (text == nullptr) return;
  const std::size_t limit = Count(n);
  for (std::size_t i = 0; i < limit && i < sizeof stationCall - 1 && text[i] != '\0' && text[i] != ' '; ++i)
    stationCall[i] = text[i];
}
void QsoRecord::SetModeName(const char* text, int n) { CopyText(modeName, text, Count(n)); }
void QsoRecord::SetSubmode(const char* text, int n) { CopyText(submode, text, Count(n)); }

// This setter and those below cut the number to the member's width: an 8-bit one stores 300 as 44,
// so a caller that needs the range checked does it first.
void QsoRecord::SetAge(const char* t) { age = static_cast<uint8_t>(LeadingNumber(t)); }
void QsoRecord::SetArciNumber(const char* t) { arciNumber = static_cast<int32_t>(LeadingNumber(t)); }
void QsoRecord::SetCqZone(const char* t) { cqZone = static_cast<uint8_t>(LeadingNumber(t)); }
void QsoRecord::SetPrecedence(const char* t) { precedence = static_cast<uint8_t>(LeadingNumber(t)); }
void QsoRecord::SetItuZone(const char* t) { ituZone = static_cast<uint8_t>(LeadingNumber(t)); }
void QsoRecord::SetPoints(const char* t) { points = static_cast<uint8_t>(LeadingNumber(t)); }
void QsoRecord::SetRstRcvd(const char* t) { rstRcvd = static_cast<int16_t>(LeadingNumber(t)); }
void QsoRecord::SetRstSent(const char* t) { rstSent = static_cast<int16_t>(LeadingNumber(t)); }
void QsoRecord::SetSerialRcvd(const char* t) { serialRcvd = static_cast<int32_t>(LeadingNumber(t)); }
void QsoRecord::SetSerialSent(const char* t) { serialSent = static_cast<int32_t>(LeadingNumber(t)); }
void QsoRecord::SetTenTenNumber(const char* t) { tenTenNumber = static_cast<int32_t>(LeadingNumber(t)); }
void QsoRecord::SetTxPower(const char* t) { txPower = static_cast<int16_t>(LeadingNumber(t)); }

// Joins the texts with blanks: CT and then MA give "CT MA" and a count of 2. With 15 characters
// held no further text goes in, yet multCount still rises.
void QsoRecord::AddMult(const char* text) {
  if (mults[0] == '\0') {
    CopyText(mults, text);
    multCount = 1;
    return;
  }
  std::size_t len = std::strlen(mults);
  if (len + 1 < sizeof mults) {
    mults[len] = ' ';
    CopyText(mults + len + 1, sizeof mults - len - 1, text);
  }
  ++multCount;
}

// Turns the counts of a struct tm into calendar ones: 95 and 10 become 1995 and month 11. The year
// is widened before 1900 is added, so that sum cannot overflow an int.
void QsoRecord::SetTimeOn(int yearSince1900, int month0, int day, int hour, int minute) {
  timeOn = static_cast<uint32_t>(MakeUtc(1900 + static_cast<int64_t>(yearSince1900), month0 + 1, day, hour, minute, 0));
}

void QsoRecord::MarkInvalid(uint32_t kind, std::string why) {
  // Tested before the bit is set below, or the first reason would find the record already invalid
  // and be lost. A record kind marked without a reason also blocks later reasons.
  if ((kind & kRecordValueKinds) != 0 && !RecordValueInvalid() && !why.empty()) invalidWhy = std::move(why);
  invalid |= kind;
}

bool QsoRecord::HasCallSign() const {
  const std::size_t n = CallLength();
  if (n == 0) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(call[i]) <= 0x20 || static_cast<unsigned char>(call[i]) >= 0x7F) return false;
  return true;
}

// The array's size goes along because qth and state may be filled to the last byte, where a search
// for a NUL would run on past the member.
std::size_t QsoRecord::CallLength() const { return FieldLength(call, sizeof call); }
std::size_t QsoRecord::NameLength() const { return FieldLength(name, sizeof name); }
std::size_t QsoRecord::QthLength() const { return FieldLength(qth, sizeof qth); }
std::size_t QsoRecord::ExchangeLength() const { return FieldLength(exchange, sizeof exchange); }
std::size_t QsoRecord::SectionLength() const { return FieldLength(section, sizeof section); }
std::size_t QsoRecord::StateLength() const { return FieldLength(state, sizeof state); }

}  // namespace tarvune
