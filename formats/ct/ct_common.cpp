#include "formats/ct/ct_common.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "logfile/binary.h"
#include "logfile/text.h"

namespace tarvune::ct {

long FieldNumber(const uint8_t* field, std::size_t width) {
  char text[32];
  GetText(field, width, text, sizeof text);
  return LeadingNumber(text);
}

ContestId ReadHeader(const uint8_t* b, Version version, LogHeader& h) {
  const bool v8 = version == Version::k8;
  ForEachHeaderText(h, v8 ? 32 : 16, [&](std::size_t offset, std::size_t width, char* field, std::size_t size) {
    GetText(b + offset, width, field, size);
  });
  h.ctValue = static_cast<uint8_t>(b[262] + 1);
  GetText(b + 806, 19, h.ctText);
  // Version 8 reads an unknown radio code as "NONE"; version 9 leaves the
  // radio unnamed.
  if (v8 || IsRadioCode(b[263])) {
    const std::string_view rig = RadioName(b[263]);
    CopyText(h.rig, rig.data(), rig.size());
  }
  std::memcpy(h.portCodes, b + 259, 3);
  h.zone = static_cast<uint8_t>(FieldNumber(b + 502, 8));
  h.contest = ContestForCode(b[256]);
  if (h.contest == 0) return 0;
  h.category = b[258];
  if (v8) h.mode = static_cast<uint8_t>(b[257] + 1);  // version 9 keeps no log mode
  std::memcpy(h.ctSettings + 0, b + 248, 8);
  std::memcpy(h.ctSettings + 8, b + 774, 8);
  std::memcpy(h.ctSettings + 16, b + 782, 8);
  if (!v8) std::memcpy(h.ctSettings + 24, b + 790, 2);
  std::memcpy(h.ctSettings + 26, b + 264, 14);
  if (h.contest == kSS) {
    h.ownPrecedence = b[702];
    h.ownCheck = static_cast<uint8_t>(FieldNumber(b + 706, 4));
    GetText(b + 734, 8, h.ownSection);
  } else if (h.contest == kFD) {
    h.ownCheck = b[721];
    h.ownPrecedence = b[720];
    if (v8) GetText(b + 734, 8, h.ownSection);  // version 9 Field Day logs: section not read
    std::memcpy(h.fdFlags, b + 710, 9);
    h.fdValue = b[722];
  }
  return h.contest;
}

namespace {

// The received report as the logger meant it and the sent one; a stored
// number beyond what the record's report holds (version 9 stores it
// unsigned) is invalid, never wrapped.
void SetReports(const ContestFields& f, QsoRecord& q) {
  const int r = ReceivedReport(q.mode, f.number);
  if (r >= INT16_MIN && r <= INT16_MAX) q.rstRcvd = static_cast<int16_t>(r);
  else q.MarkInvalid(kValueReport);
  q.rstSent = SentReport(q.mode);
}

// A section from the first width characters of the exchange text.
void SetSectionOf(const char* exchange, std::size_t width, QsoRecord& q) {
  // The usual section, 1 to 4 letters and digits, taken straight into the
  // (cleared) field; any other text by the reading.
  std::size_t n = 0;
  for (; n < width && n <= 4; ++n) {
    const char c = exchange[n];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) break;
  }
  if (n >= 1 && n <= 4 && (n == width || exchange[n] == '\0')) {
    std::memcpy(q.section, exchange, n);
    return;
  }
  std::string_view text(exchange);
  text = WithoutBlanks(text.substr(0, width));
  const Reading<std::string_view> section = ReadAreaWord(text);
  if (section.Valid()) q.SetSection(section.value.data(), static_cast<int>(section.value.size()));
  else if (section.Invalid()) q.MarkInvalid(kValueSection);
}

}  // namespace

void MarkCallWithBlank(const char* text, std::size_t n, QsoRecord& q) {
  while (n > 0 && text[n - 1] == ' ') --n;
  const std::string_view call(text, n);
  // The call as logged, whatever its shape; a blank within it leaves no
  // one call to take (the words of "DL1 AB" are neither its call).
  if (call.find(' ') != std::string_view::npos)
    q.MarkInvalid(kValueCall, InvalidValueText("call", call, "call", "a blank in it"));
  else q.SetCall(text, static_cast<int>(n));
}

void MarkTimeBefore1970(uint32_t stored, uint32_t offset, QsoRecord& q) {
  const int64_t seconds = int64_t{stored} - offset;
  q.MarkInvalid(kValueTime, InvalidValueText("time", std::to_string(stored), "QSO time",
                                             RecordTimeOfSeconds(seconds).why + ", by " + std::to_string(-seconds) +
                                                 " seconds"));
}

void SetContestFields(ContestId contest, const ContestRules& rules, const ContestFields& f, QsoRecord& q) {
  const char* exchange = f.exchange;
  switch (contest) {
    case kSS:
      q.serialRcvd = f.serial;
      q.precedence = PrecedenceFromBits(f.precedenceBits);
      // The byte holds the check, 0 to 99 (a blank too: 32), or kNoCheck for
      // none; any other byte is no check.
      if (f.check <= 99) q.check = f.check;
      else if (f.check != kNoCheck) q.MarkInvalid(kValueCheck);
      SetSectionOf(exchange, sizeof q.exchange, q);
      return;
    case kCQWW:
      SetReports(f, q);
      // One or two digits of a zone read straight; anything else by the reading.
      if (const uint32_t zone = DigitsValueOf(exchange, 2); zone >= 1 && zone <= 40) q.cqZone = static_cast<uint8_t>(zone);
      else q.cqZone = ValueOrNone(ReadCqZone(WithoutBlanks(exchange)), kValueCqZone, q);
      return;
    case kWPX:
      SetReports(f, q);
      if (const uint32_t serial = DigitsValueOf(exchange, 8); serial != kNotDigits) q.serialRcvd = static_cast<int32_t>(serial);
      else q.serialRcvd = ValueOrNone(ReadSerial(WithoutBlanks(exchange)), kValueSerial, q);
      return;
    case kIARU:
      if (rules.iaruWidth == 0) break;
      SetReports(f, q);
      // Digits are the zone; anything else is the society as logged.
      if (const std::string_view text = WithoutBlanks(exchange); IsDigitsOnly(text))
        q.ituZone = ValueOrNone(ReadItuZone(text), kValueItuZone, q);
      else q.SetExchange(exchange, rules.iaruWidth);
      return;
    case kFD:
      q.precedence = f.fdTransmitters;
      q.check = f.fdClass;
      SetSectionOf(exchange, 5, q);
      return;
    case kCQP:
      if (!rules.cqpSerial) break;
      q.serialRcvd = f.serial;
      q.SetExchange(exchange, rules.exchangeWidth);
      return;
    case kWAE:
      SetReports(f, q);
      q.SetExchange(exchange, rules.exchangeWidth);
      q.waeCount = f.waeCount;
      return;
    default:
      break;
  }
  SetReports(f, q);
  q.SetExchange(exchange, rules.exchangeWidth);
}

}  // namespace tarvune::ct
