/*
 * Converts between a binary CT log, a fixed-size header followed by fixed-size records, and the
 * LogHeader and QsoRecord of the program. Open fills the header for input and WriteHeader produces
 * it for output; both go through the same table of text fields, so the two directions agree on the
 * layout. header.contest ties the rest together: ReadQso and WriteQso choose the meaning of the
 * exchange bytes by it, so the header has to be read or written before the first record. Bytes
 * 16-23, 28-33 and 46-47 of a record change their meaning with the contest, so a change in one
 * switch needs its counterpart in the other.
 */
#include "formats/ct8_file.h"

#include <cstring>

#include "formats/ct_common.h"
#include "logfile/binary.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// CT contest code -> ContestId (reading).
constexpr std::array<ContestId, 16> kContestForCode{3, 8, 4, 2, 11, 6, 7, 1, 13, 9, 12, 14, 10, 5, 15, 0};
// ContestId -> CT contest code (writing), ids 0 to 15.
constexpr std::array<uint8_t, 16> kCodeForContest{0, 7, 3, 0, 2, 13, 5, 6, 1, 9, 12, 4, 10, 8, 11, 14};

// Every plain text field of the header: where it sits and which LogHeader
// field it belongs to.
void ForEachText(LogHeader& h, auto&& visit) {
  // Open and WriteHeader both walk these rows, so a changed offset or width moves the field for
  // reading and writing alike. The ranges do not overlap, which leaves the order of the rows free.
  // No width may exceed 64 unless the 65-byte buffer in WriteHeader grows too.
  visit(48, 32, h.call, sizeof h.call);
  visit(80, 32, h.name, sizeof h.name);
  visit(112, 64, h.address, sizeof h.address);
  visit(176, 32, h.city, sizeof h.city);
  visit(208, 8, h.state, sizeof h.state);
  visit(486, 16, h.zip, sizeof h.zip);
  visit(726, 8, h.grid, sizeof h.grid);
  visit(638, 64, h.club, sizeof h.club);
  visit(0, 32, h.contestName, sizeof h.contestName);
  visit(294, 64, h.textLines[0], sizeof h.textLines[0]);
  visit(358, 64, h.textLines[1], sizeof h.textLines[1]);
  visit(422, 64, h.textLines[2], sizeof h.textLines[2]);
  visit(510, 64, h.extraLines[0], sizeof h.extraLines[0]);
  visit(574, 64, h.extraLines[1], sizeof h.extraLines[1]);
  visit(742, 32, h.extraText, sizeof h.extraText);
}

// Decimal value of a text field of width bytes.
long FieldNumber(const uint8_t* field, std::size_t width) {
  // The terminated copy keeps LeadingNumber from running on into the bytes after the field. The
  // callers pass widths of 4 and 8.
  char text[32];
  GetText(field, width, text, sizeof text);
  return LeadingNumber(text);
}

void PutNumber(uint8_t* field, std::size_t width, long value) {
  char text[24];
  FormatNumber(text, sizeof text, value);
  PutText(field, width, text);
}

// The received exchange text of a record (8 bytes, not necessarily terminated).
void ExchangeText(const uint8_t* rec, char (&text)[9]) { GetText(rec + 16, 8, text); }

// Stores a record text of textWidth bytes (terminated or not) into a file
// field, NUL-padded; the rest of the field is expected to be zero already.
void PutField(uint8_t* field, std::size_t width, const char* text, std::size_t textWidth) {
  // A text as long as the field leaves no NUL in it, so a reader has to bound the length by the
  // width, as ReadQso does for the call.
  for (std::size_t n = 0; n < width && n < textWidth && text[n] != '\0'; ++n) field[n] = static_cast<uint8_t>(text[n]);
}

// Stores a text in capitals, ending at its NUL or at the shorter of the two widths. Unlike
// PutField it clears the rest of the field itself.
void PutUpper(uint8_t* field, std::size_t width, const char* text, std::size_t textWidth) {
  std::size_t n = 0;
  while (n < width && n < textWidth && text[n] != '\0') {
    field[n] = static_cast<uint8_t>(UpperAscii(text[n]));
    ++n;
  }
  if (n < width) std::memset(field + n, 0, width - n);
}

}  // namespace

int Ct8File::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  if (!IsOutput(mode)) {
    headerBlock_.fill(0);
    Read(headerBlock_.data(), kHeaderSize);  // a short header reads as zeros past its end
    const uint8_t* b = headerBlock_.data();
    ForEachText(header, [&](int offset, int width, char* field, std::size_t size) {
      GetText(b + offset, static_cast<std::size_t>(width), field, size);
    });
    // The file counts from 0 and the header from 1; WriteHeader subtracts the 1 again. The casts
    // to a byte wrap, so 255 becomes 0 here and goes back as 255.
    header.ctValue = static_cast<uint8_t>(b[262] + 1);
    GetText(b + 806, 19, header.ctText);
    CopyText(header.rig, ct::RadioName(b[263]).data(), ct::RadioName(b[263]).size());
    std::memcpy(header.portCodes, b + 259, 3);
    header.zone = static_cast<uint8_t>(FieldNumber(b + 502, 8));
    // The size test comes before the lookup, so a code past the table gives 0 just as code 15
    // does, and either one refuses the file. Code 7 gives id 1, and kCodeForContest turns id 1
    // back into 7.
    header.contest = b[256] < kContestForCode.size() ? kContestForCode[b[256]] : 0;
    if (header.contest == 0) {
      File::Close();
      return 0;
    }
    header.category = b[258];
    header.mode = static_cast<uint8_t>(b[257] + 1);
    // Four separate stretches of the file are gathered into one array. Elements 24 and 25 have no
    // place in this format, and WriteHeader splits the array at the same points.
    std::memcpy(header.ctSettings + 0, b + 248, 8);
    std::memcpy(header.ctSettings + 8, b + 774, 8);
    std::memcpy(header.ctSettings + 16, b + 782, 8);
    std::memcpy(header.ctSettings + 26, b + 264, 14);
    if (header.contest == kSS) {
      header.ownPrecedence = b[702];
      header.ownCheck = static_cast<uint8_t>(FieldNumber(b + 706, 4));
      GetText(b + 734, 8, header.ownSection);
    } else if (header.contest == kFD) {
      header.ownCheck = b[721];
      header.ownPrecedence = b[720];
      GetText(b + 734, 8, header.ownSection);
      std::memcpy(header.fdFlags, b + 710, 9);
      header.fdValue = b[722];
    }
  }
  qsoCount = 0;
  return 1;
}

int Ct8File::WriteHeader(LogHeader h) {
  // Kept as a member because WriteQso later takes the contest from it.
  header = h;
  std::array<uint8_t, kHeaderSize> block{};
  uint8_t* b = block.data();
  PutText(b + 32, 16, "CT 8.19");
  ForEachText(header, [&](int offset, int width, char* field, std::size_t size) {
    // The header's own texts are terminated within their field.
    char text[65];
    CopyText(text, sizeof text, field, size - 1);
    PutText(b + offset, static_cast<std::size_t>(width), text);
  });
  b[262] = static_cast<uint8_t>(header.ctValue - 1);
  {
    char text[16];
    CopyText(text, header.ctText);
    PutText(b + 806, 19, text);
  }
  {
    // One byte longer than the header's field, so a rig name that fills the field still gets its
    // NUL before RadioCode looks it up.
    char rig[sizeof header.rig + 1];
    CopyText(rig, sizeof rig, header.rig, sizeof header.rig);
    b[263] = ct::RadioCode(rig);
  }
  std::memcpy(b + 259, header.portCodes, 3);
  // Must stay ahead of the lookup, as the code table ends at id 15. The header block has not been
  // written at this point.
  if (header.contest > 15) {
    File::Close();
    return 0;
  }
  b[256] = kCodeForContest[header.contest];
  b[258] = header.category;
  // Header modes 1 to 3 become file codes 0 to 2. Any other mode leaves the zero of the cleared
  // block, which Open reads as mode 1.
  if (header.mode >= 1 && header.mode <= 3) b[257] = static_cast<uint8_t>(header.mode - 1);
  PutNumber(b + 502, 8, header.zone);
  std::memcpy(b + 248, header.ctSettings + 0, 8);
  std::memcpy(b + 774, header.ctSettings + 8, 8);
  std::memcpy(b + 782, header.ctSettings + 16, 8);
  std::memcpy(b + 264, header.ctSettings + 26, 14);
  // Constant bytes, the same for every contest; Open reads none of them. Byte 719 lies between the
  // nine Field Day flags (710-718) and the precedence (720), so the copy of the flags below does
  // not touch it.
  b[719] = 1;
  b[825] = 0x20;
  b[826] = 0xF4;
  b[827] = 0x01;
  b[828] = 0x04;
  char section[sizeof header.ownSection];
  CopyText(section, header.ownSection);
  if (header.contest == kSS) {
    b[702] = header.ownPrecedence;
    PutNumber(b + 706, 4, header.ownCheck);
    PutText(b + 734, 8, section);
  } else if (header.contest == kFD) {
    b[721] = header.ownCheck;
    b[720] = header.ownPrecedence;
    PutText(b + 734, 8, section);
    std::memcpy(b + 710, header.fdFlags, 9);
    b[722] = header.fdValue;
  }
  Write(b, kHeaderSize);
  return 1;
}

int Ct8File::ReadQso(QsoRecord& q) {
  q.Clear();
  // The record is read where it lies in the read buffer when it is all
  // there, else copied out.
  uint8_t local[kRecordSize];
  const uint8_t* rec = BeginRead(kRecordSize);
  if (rec != nullptr) {
    // rec still points into the read buffer after this call, so nothing below may read from the
    // file until the record is decoded.
    EndRead(kRecordSize);
  } else {
    if (!Read(local, kRecordSize)) return 0;
    rec = local;
  }

  const char* call = reinterpret_cast<const char*>(rec);
  q.SetCall(call, static_cast<int>(FieldLength(call, 16)));
  q.timeOn = GetU32(rec + 42) - kTimeOffset;
  q.band = ct::BandForCode(header.contest, rec[24]);
  q.mode = rec[25];
  // The mode has to be set first, since both reports depend on it. The sent report is not taken
  // from the record at all but follows from the mode alone.
  const int16_t r = ct::ReceivedReport(q.mode, GetI16(rec + 28));
  const int16_t s = ct::SentReport(q.mode);
  // The digit is stored as a character: '3' gives 3, and WriteQso adds the 0x30 back.
  q.ctDigit = static_cast<uint8_t>(rec[27] - '0');
  q.qslSent = static_cast<char>(rec[48]);

  char exchange[9];
  ExchangeText(rec, exchange);
  switch (header.contest) {
    case kSS:
      // The number at byte 30 wins, and a zero there falls back to the one at byte 28. WriteQso
      // fills only byte 28 for this contest, so its records take the fallback.
      q.serialRcvd = GetI16(rec + 30) != 0 ? GetI16(rec + 30) : GetI16(rec + 28);
      q.precedence = ct::PrecedenceFromBits(rec[26]);
      q.check = rec[46];
      q.SetSection(exchange);
      break;
    case kCQWW:
      q.rstRcvd = r;
      q.rstSent = s;
      q.SetCqZone(exchange);
      break;
    case kWPX:
      q.rstRcvd = r;
      q.rstSent = s;
      q.SetSerialRcvd(exchange);
      break;
    case kIARU:
      q.rstRcvd = r;
      q.rstSent = s;
      // The first character decides: a digit means an ITU zone, anything else is kept as exchange
      // text.
      if (exchange[0] >= '0' && exchange[0] <= '9') q.SetItuZone(exchange);
      else q.SetExchange(exchange, 8);
      break;
    case kFD:
      // The two values stand in whole bytes at 32 and 33, or, when byte 32 is zero, at 28 and 29,
      // where only the low four bits of byte 28 count, giving at most 15.
      if (rec[32] != 0) {
        q.precedence = rec[32];
        q.check = rec[33];
      } else {
        q.precedence = rec[28] & 0x0F;
        q.check = rec[29];
      }
      q.SetSection(exchange, 5);
      break;
    case kCQP:
      q.serialRcvd = GetI16(rec + 30) != 0 ? GetI16(rec + 30) : GetI16(rec + 28);
      q.SetExchange(exchange, 8);
      break;
    case kWAE:
      q.rstRcvd = r;
      q.rstSent = s;
      q.SetExchange(exchange, 8);
      q.waeCount = GetI16(rec + 46);
      break;
    default:
      q.rstRcvd = r;
      q.rstSent = s;
      q.SetExchange(exchange, 8);
      break;
  }
  ++qsoCount;
  return 1;
}

int Ct8File::WriteQso(const QsoRecord& q) {
  // The record is built straight in the write buffer when it has room:
  // building it on the stack and copying it over makes the processor wait
  // for the small stores before it can load them as a block.
  uint8_t local[kRecordSize];
  uint8_t* rec = BeginWrite(kRecordSize);
  if (rec == nullptr) rec = local;
  // The buffer may hold older bytes, and PutField relies on zeros after the text. The zeros also
  // matter to ReadQso, which tests bytes 30 and 32 to choose between two places for a value.
  std::memset(rec, 0, kRecordSize);
  PutField(rec, 16, q.call, sizeof q.call);
  PutU32(rec + 42, q.timeOn + kTimeOffset);
  rec[25] = q.mode;
  rec[24] = ct::CodeForBand(q.band);
  rec[27] = static_cast<uint8_t>(q.ctDigit + 0x30);
  rec[48] = static_cast<uint8_t>(q.qslSent);

  char number[24];
  switch (header.contest) {
    case kSS:
      PutU16(rec + 28, static_cast<uint16_t>(q.serialRcvd));
      rec[26] = ct::BitsFromPrecedence(q.precedence);
      rec[46] = q.check;
      PutUpper(rec + 16, 8, q.section, sizeof q.section);
      break;
    case kCQWW:
      PutU16(rec + 28, static_cast<uint16_t>(q.rstRcvd));
      FormatNumber(number, sizeof number, q.cqZone, 2);
      PutText(rec + 16, 8, number);
      break;
    case kWPX:
      PutU16(rec + 28, static_cast<uint16_t>(q.rstRcvd));
      FormatNumber(number, sizeof number, q.serialRcvd);
      PutText(rec + 16, 8, number);
      break;
    case kIARU:
      PutU16(rec + 28, static_cast<uint16_t>(q.rstRcvd));
      // A zone takes precedence over the exchange text when a QSO has both, as they share the same
      // eight bytes.
      if (q.ituZone > 0) {
        FormatNumber(number, sizeof number, q.ituZone, 2);
        PutText(rec + 16, 8, number);
      } else {
        PutUpper(rec + 16, 8, q.exchange, sizeof q.exchange);
      }
      break;
    case kFD:
      rec[32] = q.precedence;
      rec[33] = q.check;
      // Repeats the pair in the older place that ReadQso falls back to. Precedence 3 with check
      // 'A' (65) gives 65 * 256 + 3 = 16643, which puts 3 in byte 28 and 65 in byte 29.
      PutU16(rec + 28, static_cast<uint16_t>(q.check * 256 + q.precedence));
      PutUpper(rec + 16, 5, q.section, sizeof q.section);
      break;
    case kCQP:
      PutU16(rec + 28, static_cast<uint16_t>(q.serialRcvd));
      PutU16(rec + 30, static_cast<uint16_t>(q.serialRcvd));
      PutUpper(rec + 16, 8, q.exchange, sizeof q.exchange);
      break;
    case kWAE:
      PutU16(rec + 28, static_cast<uint16_t>(q.rstRcvd));
      PutUpper(rec + 16, 8, q.exchange, sizeof q.exchange);
      PutU16(rec + 46, static_cast<uint16_t>(q.waeCount));
      break;
    default:
      PutU16(rec + 28, static_cast<uint16_t>(q.rstRcvd));
      PutUpper(rec + 16, 8, q.exchange, sizeof q.exchange);
      break;
  }
  ++qsoCount;
  // A record built in the write buffer only needs its size committed; one built in local still has
  // to be copied out.
  if (rec == local) Write(local, kRecordSize);
  else EndWrite(kRecordSize);
  return 1;
}

}  // namespace tarvune
