/*
 * Decodes what the CT 8 and CT 9 readers have in common. ReadHeader turns the first header block
 * into a LogHeader, and SetContestFields later spreads a record's raw values over a QsoRecord
 * according to that header's contest. Neither keeps state; version differences come in through the
 * version argument and the rules table.
 */
#include "formats/ct_common.h"

#include <cstring>

#include "logfile/binary.h"
#include "logfile/text.h"

namespace tarvune::ct {

long FieldNumber(const uint8_t* field, std::size_t width) {
  char text[32];
  GetText(field, width, text, sizeof text);
  return LeadingNumber(text);
}

// Returns 0 for a contest code that names none; by then h already holds the texts, radio and zone,
// so the caller must drop the log.
ContestId ReadHeader(const uint8_t* b, Version version, LogHeader& h) {
  const bool v8 = version == Version::k8;
  ForEachHeaderText(h, v8 ? 32 : 16, [&](std::size_t offset, std::size_t width, char* field, std::size_t size) {
    GetText(b + offset, width, field, size);
  });
  // Stored one lower than its value, as Ct8File::WriteHeader does; a stored 255 wraps back to 0.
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
  // These offsets within ctSettings match those in Ct8File::WriteHeader and must change together
  // with them. Bytes 24 and 25 are filled from version 9 only.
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

// Needs q.mode set beforehand, since both reports derive from it. A case that returns has stored
// everything; one that breaks falls to the plain layout at the end, two reports and the exchange
// text.
void SetContestFields(ContestId contest, const ContestRules& rules, const ContestFields& f, QsoRecord& q) {
  const int16_t r = ReceivedReport(q.mode, f.number);
  const int16_t s = SentReport(q.mode);
  const char* exchange = f.exchange;
  switch (contest) {
    case kSS:
      q.serialRcvd = f.serial;
      q.precedence = PrecedenceFromBits(f.precedenceBits);
      q.check = f.check;
      q.SetSection(exchange);
      return;
    case kCQWW:
      q.rstRcvd = r;
      q.rstSent = s;
      q.SetCqZone(exchange);
      return;
    case kWPX:
      q.rstRcvd = r;
      q.rstSent = s;
      q.SetSerialRcvd(exchange);
      return;
    case kIARU:
      // A width of zero means these rules have no layout for this contest, so the plain one
      // applies.
      if (rules.iaruWidth == 0) break;
      q.rstRcvd = r;
      q.rstSent = s;
      // The first character decides: "28" is stored as a zone, while "DARC" or an empty text goes
      // to the exchange.
      if (exchange[0] >= '0' && exchange[0] <= '9') q.SetItuZone(exchange);
      else q.SetExchange(exchange, rules.iaruWidth);
      return;
    case kFD:
      q.precedence = f.fdTransmitters;
      q.check = f.fdClass;
      // Ct8File::WriteQso likewise stores only five characters of the section for this contest.
      q.SetSection(exchange, 5);
      return;
    case kCQP:
      if (!rules.cqpSerial) break;
      q.serialRcvd = f.serial;
      q.SetExchange(exchange, rules.exchangeWidth);
      return;
    case kWAE:
      q.rstRcvd = r;
      q.rstSent = s;
      q.SetExchange(exchange, rules.exchangeWidth);
      q.waeCount = f.waeCount;
      return;
    default:
      break;
  }
  q.rstRcvd = r;
  q.rstSent = s;
  q.SetExchange(exchange, rules.exchangeWidth);
}

}  // namespace tarvune::ct
