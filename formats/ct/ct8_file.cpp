#include "formats/ct/ct8_file.h"

#include <cstring>

#include "formats/ct/ct_common.h"
#include "logfile/bands.h"
#include "logfile/binary.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// ContestId -> CT contest code (writing), ids 0 to 15.
constexpr std::array<uint8_t, 16> kCodeForContest{0, 7, 3, 0, 2, 13, 5, 6, 1, 9, 12, 4, 10, 8, 11, 14};

// The band codes of a log are found for the known bands only.
static_assert([] {
  for (const ct::BandTable& table : {ct::kBands8.common, ct::kBands8.vhf, ct::kBands8.dxped})
    for (BandNumber band : table)
      if (band > kBandCountAll) return false;
  return true;
}());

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
  for (std::size_t n = 0; n < width && n < textWidth && text[n] != '\0'; ++n) field[n] = static_cast<uint8_t>(text[n]);
}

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
    if (ct::ReadHeader(headerBlock_.data(), ct::Version::k8, header) == 0) {
      problem.InFile("a CT 8 log whose contest code at byte 256, " + std::to_string(headerBlock_[256]) +
                     ", names no contest (0 to 14)");
      File::Close();
      return 0;
    }
  }
  qsoCount = 0;
  return 1;
}

int Ct8File::WriteHeader(LogHeader h) {
  header = h;
  std::array<uint8_t, kHeaderSize> block{};
  uint8_t* b = block.data();
  PutText(b + 32, 16, "CT 8.19");
  ct::ForEachHeaderText(header, 32, [&](std::size_t offset, std::size_t width, char* field, std::size_t size) {
    // The header's own texts are terminated within their field.
    char text[65];
    CopyText(text, sizeof text, field, size - 1);
    PutText(b + offset, width, text);
  });
  b[262] = static_cast<uint8_t>(header.ctValue - 1);
  {
    char text[16];
    CopyText(text, header.ctText);
    PutText(b + 806, 19, text);
  }
  {
    char rig[sizeof header.rig + 1];
    CopyText(rig, sizeof rig, header.rig, sizeof header.rig);
    b[263] = ct::RadioCode(rig);
  }
  std::memcpy(b + 259, header.portCodes, 3);
  if (!TakesContest(header.contest)) {
    File::Close();
    return 0;
  }
  b[256] = kCodeForContest[header.contest];
  // The fields of a record this log keeps: the call, the time to the
  // second, band and mode, the QSL flag and the contest's received exchange;
  // the station's call and the contest are the header's.
  fieldPlaces.Clear();
  fieldPlaces.Add({"CALL", "QSO_DATE", "TIME_ON", "BAND", "MODE", "QSL_SENT", "STATION_CALLSIGN", "CONTEST_ID"});
  fieldPlaces.Add(ExchangeFieldNames(header.contest));
  // The station's own zone and section, which the header keeps.
  fieldPlaces.AddOwnExchange(false, header.contest == kSS);
  // No table holds a band beyond the known ones, whose codes stay -1.
  codeForBand_.fill(-1);
  for (int band = 0; band <= kBandCountAll; ++band)
    codeForBand_[band] = static_cast<int8_t>(ct::CodeForBand(ct::kBands8, header.contest, static_cast<BandNumber>(band)));
  b[258] = header.category;
  if (header.mode >= 1 && header.mode <= 3) b[257] = static_cast<uint8_t>(header.mode - 1);
  PutNumber(b + 502, 8, header.zone);
  std::memcpy(b + 248, header.ctSettings + 0, 8);
  std::memcpy(b + 774, header.ctSettings + 8, 8);
  std::memcpy(b + 782, header.ctSettings + 16, 8);
  std::memcpy(b + 264, header.ctSettings + 26, 14);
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
    EndRead(kRecordSize);
  } else {
    if (!ReadRecord(local, kRecordSize)) {
      if (!AtEnd()) NoteRecordNotRead(qsoCount + 1, kHeaderSize + uint64_t{qsoCount} * kRecordSize, kRecordSize);
      return 0;
    }
    rec = local;
  }

  ct::SetRecordCall(rec, kCallWidth, q);
  ct::SetRecordTime(GetU32(rec + 42), kTimeOffset, q);
  q.band = ct::BandForCode(ct::kBands8, header.contest, rec[24]);
  // The mode number as it is; one beyond the numbering names no mode.
  if (rec[25] <= kModeCount) q.mode = rec[25];
  else q.MarkInvalid(kValueMode);
  q.ctDigit = static_cast<uint8_t>(rec[27] - '0');
  q.qslSent = static_cast<char>(rec[48]);

  char exchange[9];
  ExchangeText(rec, exchange);
  ct::ContestFields f;
  f.exchange = exchange;
  f.number = GetI16(rec + 28);
  // Serials are counts: the words hold 0 to 65535.
  f.serial = GetU16(rec + 30) != 0 ? GetU16(rec + 30) : GetU16(rec + 28);
  f.precedenceBits = rec[26];
  f.check = rec[46];
  if (rec[32] != 0) {
    f.fdTransmitters = rec[32];
    f.fdClass = rec[33];
  } else {
    f.fdTransmitters = rec[28] & 0x0F;
    f.fdClass = rec[29];
  }
  f.waeCount = GetI16(rec + 46);
  ct::SetContestFields(header.contest, ct::kRules8, f, q);
  ++qsoCount;
  return 1;
}

void Ct8File::PlaceLastRecord(ReadProblem& problem, std::string reason) const {
  problem.AtRecord(qsoCount, kHeaderSize + uint64_t{qsoCount - 1} * kRecordSize, std::move(reason));
}

namespace {

// The values of a record a CT 8 record cannot hold, by the ADIF name of
// each: written as none and named in the loss line.
enum Lost : uint32_t {
  kLostReport = 1u << 0,
  kLostSerial = 1u << 1,
  kLostCqZone = 1u << 2,
  kLostItuZone = 1u << 3,
  kLostSection = 1u << 4,
  kLostExchange = 1u << 5,
  kLostPrecedence = 1u << 6,
  kLostCheck = 1u << 7,
  kLostMode = 1u << 8,
};
constexpr std::array<std::string_view, 9> kLostNames{"RST_RCVD", "SRX",        "CQZ",   "ITUZ", "ARRL_SECT",
                                                     "SRX_STRING", "PRECEDENCE", "CHECK", "MODE"};

// The kinds of value an exchange text may be, by the field each comes
// from: one the reader found invalid leaves the exchange none.
struct ExchangeKind {
  uint32_t kind;
  std::string_view name;
};
constexpr ExchangeKind kExchangeKinds[] = {
    {kValuePower, "RX_PWR"}, {kValueState, "STATE"}, {kValueSection, "ARRL_SECT"}, {kValueGrid, "GRIDSQUARE"}};
constexpr uint32_t kExchangeKindBits = kValuePower | kValueState | kValueSection | kValueGrid;

// Serials are stored in 16 bits, and in the exchange text in 8 digits.
constexpr int32_t kWordSerialMax = 65535;
constexpr int32_t kTextSerialMax = 99999999;

}  // namespace

int Ct8File::WriteQso(const QsoRecord& q) {
  // A band the contest's table has no code for, or a mode the numbering
  // lacks, cannot be stored: the record is refused rather than changed. So
  // is a call wider than the call field, or a time the stored seconds do
  // not reach: cut or wrapped, either would be another contact.
  const int bandCode = codeForBand_[q.band];
  if (bandCode < 0 || q.ModeOnlyNamed()) return 0;
  if (q.timeOn > UINT32_MAX - kTimeOffset) return 0;
  if (q.call[kCallWidth] != '\0' && std::memchr(q.call, 0, kCallWidth + 1) == nullptr) return 0;
  // Neither precedence bit is Q: a Sweepstakes precedence the log gave
  // invalid has no byte that reads back as none, so its QSO is refused
  // rather than given precedence Q.
  if ((q.invalid & kValuePrecedence) != 0 && header.contest == kSS) return 0;
  // The record is built straight in the write buffer when it has room:
  // building it on the stack and copying it over makes the processor wait
  // for the small stores before it can load them as a block.
  uint8_t local[kRecordSize];
  uint8_t* rec = BeginWrite(kRecordSize);
  if (rec == nullptr) rec = local;
  std::memset(rec, 0, kRecordSize);
  PutField(rec, kCallWidth, q.call, sizeof q.call);
  PutU32(rec + 42, q.timeOn + kTimeOffset);
  rec[25] = q.mode;
  rec[24] = static_cast<uint8_t>(bandCode);
  rec[27] = static_cast<uint8_t>(q.ctDigit + 0x30);
  rec[48] = static_cast<uint8_t>(q.qslSent);

  // What the record cannot hold. A value the log gave invalid is written
  // as none; a record read with fields has it named by ReportFields where
  // its field's text is compared with the typed value (report, serial,
  // zones, check, mode), every other loss is named here.
  uint32_t lost = 0;
  const bool compared = !q.fields.Empty();
  const auto invalid = [&](uint32_t kind, uint32_t slot, const char* comparedField) {
    if ((q.invalid & kind) == 0) return false;
    if (!compared || comparedField == nullptr ||
        FieldReadsAsNone(FieldPlaces::DefaultCheck(comparedField), q.fields.Value(comparedField)))
      lost |= slot;
    return true;
  };
  invalid(kValueMode, kLostMode, "MODE");
  // The received report as the record has it, where it reads back as itself.
  // A report the record holds is valid: the one invalid bit of both reports
  // is looked at only where the record holds none.
  const auto report = [&]() -> uint16_t {
    if (q.rstRcvd == 0) {
      invalid(kValueReport, kLostReport, "RST_RCVD");
      return 0;
    }
    if (ct::ReportReadsBack(q.mode, q.rstRcvd)) return static_cast<uint16_t>(q.rstRcvd);
    lost |= kLostReport;
    return 0;
  };
  // A serial that fits below highest, else none; the bit of an invalid
  // serial is the sent one's too.
  const auto serial = [&](int32_t highest) -> int32_t {
    if (q.serialRcvd == 0) {
      invalid(kValueSerial, kLostSerial, "SRX");
      return 0;
    }
    if (q.serialRcvd >= 0 && q.serialRcvd <= highest) return q.serialRcvd;
    lost |= kLostSerial;
    return 0;
  };
  // An exchange text in upper case, when its 8 characters hold it. An
  // exchange that is none because the log gave its field invalid is named
  // by that field, where the log has a place for it.
  const auto exchangeText = [&](std::string_view text) {
    if (text.size() > 8) lost |= kLostExchange;
    else PutUpper(rec + 16, 8, text.data(), text.size());
    if (text.empty() && (q.invalid & kExchangeKindBits) != 0)
      for (const ExchangeKind& k : kExchangeKinds)
        if ((q.invalid & k.kind) != 0 && fieldPlaces.Has(k.name)) fieldReport.NotWritten(k.name);
  };
  // The record's exchange, to one character past what the field holds
  // (looked at only for the contests whose exchange is text).
  const auto exchange = [&] { return std::string_view(q.exchange, FieldLength(q.exchange, 9)); };
  const auto section = [&](std::size_t width) {
    if (!invalid(kValueSection, kLostSection, nullptr)) PutUpper(rec + 16, width, q.section, sizeof q.section);
  };

  char number[24];
  switch (header.contest) {
    case kSS: {
      PutU16(rec + 28, static_cast<uint16_t>(serial(kWordSerialMax)));
      // A letter the byte has no bits for (U, M, S) is written as none.
      const int bits = ct::BitsFromPrecedence(q.precedence);
      if (bits < 0) lost |= kLostPrecedence;
      else rec[26] = static_cast<uint8_t>(bits);
      invalid(kValueCheck, kLostCheck, "CHECK");
      rec[46] = q.check;  // kNoCheck, a byte no check is, for none
      section(8);
      break;
    }
    case kCQWW:
      PutU16(rec + 28, report());
      if (invalid(kValueCqZone, kLostCqZone, "CQZ") || q.cqZone == 0) {
        // No zone: an empty exchange, which reads back as none.
      } else if (q.cqZone < 100) {
        // Two digits, stored straight into the (cleared) field.
        rec[16] = static_cast<uint8_t>('0' + q.cqZone / 10);
        rec[17] = static_cast<uint8_t>('0' + q.cqZone % 10);
      } else {
        FormatNumber(number, sizeof number, q.cqZone, 2);
        PutText(rec + 16, 8, number);
      }
      break;
    case kWPX:
      PutU16(rec + 28, report());
      if (const int32_t n = serial(kTextSerialMax); n != 0) {
        FormatNumber(number, sizeof number, n);
        PutText(rec + 16, 8, number);
      }
      break;
    case kIARU: {
      PutU16(rec + 28, report());
      // The zone, else the society the record names: a record with fields
      // gives it as its SRX_STRING (its exchange may be a comment, and is
      // empty without either). The exchange holds one of them; a society
      // beside a zone is lost.
      const std::string_view society =
          q.exchange[0] == '\0' || q.fields.Empty() ? exchange() : q.fields.Value("SRX_STRING");
      if (!invalid(kValueItuZone, kLostItuZone, "ITUZ") && q.ituZone > 0) {
        FormatNumber(number, sizeof number, q.ituZone, 2);
        PutText(rec + 16, 8, number);
        if (!society.empty() && DigitsValueOf(society, 2) != q.ituZone) lost |= kLostExchange;
      } else {
        exchangeText(society);
      }
      break;
    }
    case kFD: {
      // A blank class letter for none, as the logger keeps it.
      const uint8_t fdClass = q.HasCheck() ? q.check : ' ';
      rec[32] = q.precedence;
      rec[33] = fdClass;
      PutU16(rec + 28, static_cast<uint16_t>(fdClass * 256 + q.precedence));
      section(5);
      break;
    }
    case kCQP: {
      const uint16_t n = static_cast<uint16_t>(serial(kWordSerialMax));
      PutU16(rec + 28, n);
      PutU16(rec + 30, n);
      exchangeText(exchange());
      break;
    }
    case kWAE:
      PutU16(rec + 28, report());
      exchangeText(exchange());
      PutU16(rec + 46, static_cast<uint16_t>(q.waeCount));
      break;
    default:
      PutU16(rec + 28, report());
      exchangeText(exchange());
      break;
  }
  ++qsoCount;
  ReportFields(q);
  if (lost != 0) NameLosses(lost);
  if (rec == local) Write(local, kRecordSize);
  else EndWrite(kRecordSize);
  return 1;
}

void Ct8File::NameLosses(uint32_t lost) {
  for (std::size_t slot = 0; slot < kLostNames.size(); ++slot)
    if (lost & (1u << slot)) fieldReport.NotWritten(kLostNames[slot]);
}

}  // namespace tarvune
