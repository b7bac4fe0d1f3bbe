#include "formats/ct/na_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "logfile/bands.h"
#include "logfile/binary.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// NaFile contest code -> ContestId; 0: no contest of this program.
constexpr std::array<ContestId, 16> kContestForCode{
    kSPRINT, kNAQP, kIARU, kSS, kARRL10, kARRL160, kCQ160, kFD, 0, kARRLDX, kARDXDX, 0, 0, kVHFQSO, kWPX, kCQWW};

// Na9File: the text that begins the contest name at header offset 394, by
// ContestId; an empty name never matches.
constexpr std::array<std::string_view, 6> kContestNames{"", "", "ARRLDX1", "CQWW", "WPX", "IARU"};
constexpr std::size_t kContestNameOffset = 394;
constexpr std::size_t kContestNameWidth = 32;

// Na9File category code -> LogHeader category.
constexpr std::array<uint8_t, 13> kCategoryForCode{
    kSingleOp, kSingleOpAssisted, kSingleBand, kSingleOp, kSingleOp, kSingleOp, kSingleOpQrpPortable,
    kRover, kMultiSingle, kMultiSingle, kMultiTwo, kMultiLimited, kMultiMulti};

// Whether a report of two or three digits is an RST: readability 1 to 5,
// strength and tone 1 to 9.
bool IsPlainRst(std::string_view rst) {
  if (rst.size() < 2 || rst[0] < '1' || rst[0] > '5') return false;
  for (std::size_t i = 1; i < rst.size(); ++i)
    if (rst[i] < '1' || rst[i] > '9') return false;
  return true;
}

// The band of a record's frequency (units of 100 Hz, signed as stored):
// the band whose limits hold it. No frequency gives no band; a frequency
// between bands, or below 0, leaves the band invalid, never the nearest.
// lastBand is the reader's: the band of the record before, tried first (a
// log's QSOs come in runs on one band, and no two bands' limits overlap).
void SetBandOfFrequency(int32_t frequency, QsoRecord& q, BandNumber& lastBand) {
  if (const BandInfo& last = kBandInfo[lastBand];
      frequency > 0 && static_cast<uint32_t>(frequency) >= last.lowest && static_cast<uint32_t>(frequency) <= last.highest) {
    q.band = lastBand;
    return;
  }
  if (frequency == 0) return;
  if (frequency < 0) {
    q.MarkInvalid(kValueFrequency | kValueBand,
                  InvalidValueText("frequency", std::to_string(frequency) + "00 Hz", "frequency", "below 0"));
    return;
  }
  if (const BandNumber band = BandForFrequency(static_cast<uint32_t>(frequency)); band != 0) {
    q.band = lastBand = band;
    return;
  }
  q.MarkInvalid(kValueBand, "frequency " + BandOfFrequency(static_cast<uint32_t>(frequency)).why);
}

// A Field Day exchange: the transmitter count followed by the class letter.
// An empty exchange reads like one of blanks: class blank, no transmitters.
void SplitFieldDay(char* text, std::size_t length, uint8_t& transmitters, uint8_t& classLetter) {
  if (length == 0) {
    classLetter = ' ';
    transmitters = 0;
    return;
  }
  classLetter = static_cast<uint8_t>(text[length - 1]);
  text[length - 1] = '\0';
  transmitters = static_cast<uint8_t>(LeadingNumber(text));
}

}  // namespace

std::size_t NaFile::CopyTrimmed(const uint8_t* from, std::size_t n, char* text, std::size_t size) {
  if (size == 0) return 0;
  if (n > size - 1) n = size - 1;
  std::memcpy(text, from, n);
  text[n] = '\0';
  std::size_t length = std::strlen(text);
  while (length > 1 && text[length - 1] == ' ') text[--length] = '\0';
  return length;
}

int NaFile::OpenAndReadHeader(const char* name, unsigned mode, std::array<uint8_t, kHeaderSize>& block) {
  if (!OpenFile(name, mode)) return 0;
  if (!IsOutput(mode)) {
    block.fill(0);
    Read(block.data(), kHeaderSize);  // a short header gives whatever it holds, zeros after
  }
  return 1;
}

void NaFile::ReadStation(const uint8_t* b) {
  char text[33];
  auto copy = [&](std::size_t offset, std::size_t n, char* field, std::size_t size) {
    CopyTrimmed(b + offset, n, text);
    CopyText(field, size, text);
  };
  copy(1, 12, header.call, sizeof header.call);
  copy(25, 30, header.name, sizeof header.name);
  copy(61, 30, header.address, sizeof header.address);
  copy(91, 30, header.city, sizeof header.city);
  copy(121, 2, header.state, sizeof header.state);
  copy(123, 5, header.zip, sizeof header.zip);
  copy(128, 30, header.club, sizeof header.club);
  header.ctValue = b[186];
  copy(191, 32, header.textLines[0], sizeof header.textLines[0]);
  copy(255, 32, header.textLines[1], sizeof header.textLines[1]);
  copy(223, 32, header.textLines[2], sizeof header.textLines[2]);
  // 32 characters may fill the file's field; the header keeps 31 of them.
  copy(319, 32, header.extraText, sizeof header.extraText);
}

void NaFile::ReadOwnExchange(const uint8_t* b) {
  char text[9];
  switch (header.contest) {
    case kSS:
      header.ownPrecedence = b[13];
      CopyTrimmed(b + 19, 2, text);
      header.ownCheck = static_cast<uint8_t>(LeadingNumber(text));
      CopyTrimmed(b + 21, 4, text);
      CopyText(header.ownSection, text);
      break;
    case kCQWW:
      CopyTrimmed(b + 21, 4, text);
      header.zone = static_cast<uint8_t>(LeadingNumber(text));
      break;
    case kFD:
      SplitFieldDay(text, CopyTrimmed(b + 13, 8, text), header.ownPrecedence, header.ownCheck);
      break;
    default:
      break;
  }
}

int NaFile::Open(const char* name, unsigned mode) {
  if (!OpenAndReadHeader(name, mode, headerBlock)) return 0;
  if (!IsOutput(mode)) {
    const uint8_t* b = headerBlock.data();
    ReadStation(b);
    // Negative codes have no entry and are refused like unknown ones.
    const int16_t code = GetI16(b + 158);
    if (code >= 0 && code < static_cast<int16_t>(kContestForCode.size()))
      header.contest = kContestForCode[static_cast<std::size_t>(code)];
    if (header.contest == 0) {
      problem.InFile("an NA log whose contest code at byte 158, " + std::to_string(code) +
                     ", names no contest of this program");
      File::Close();
      return 0;
    }
    ReadOwnExchange(b);
  }
  qsoCount = 0;
  lastBand_ = 0;
  return 1;
}

int Na9File::Open(const char* name, unsigned mode) {
  if (!OpenAndReadHeader(name, mode, headerBlock9)) return 0;
  if (!IsOutput(mode)) {
    const uint8_t* b = headerBlock9.data();
    ReadStation(b);
    // The contest whose name begins the text, the last match winning. A
    // name the table lacks is a log of another contest, whose records keep
    // their report and exchange text (kQSO); no name leaves the contest to
    // the "-c" option.
    const char* text = reinterpret_cast<const char*>(b + kContestNameOffset);
    for (std::size_t id = 1; id < kContestNames.size(); ++id) {
      const std::string_view contestName = kContestNames[id];
      if (!contestName.empty() && std::memcmp(text, contestName.data(), contestName.size()) == 0)
        header.contest = static_cast<ContestId>(id);
    }
    if (header.contest == kNoContest && !WithoutBlanks({text, FieldLength(text, kContestNameWidth)}).empty())
      header.contest = kQSO;
    const int16_t code = GetI16(b + 160);
    if (code < 0 || code >= static_cast<int16_t>(kCategoryForCode.size())) {
      problem.InFile("an NA 9 log whose category code at byte 160, " + std::to_string(code) +
                     ", names no category (0 to 12)");
      File::Close();
      return 0;
    }
    header.category = kCategoryForCode[static_cast<std::size_t>(code)];
    ReadOwnExchange(b);
  }
  qsoCount = 0;
  lastBand_ = 0;
  return 1;
}

void NaFile::PlaceLastRecord(ReadProblem& problem, std::string reason) const {
  problem.AtRecord(qsoCount, kHeaderSize + uint64_t{qsoCount - 1} * kRecordSize, std::move(reason));
}

int NaFile::ReadRecord(QsoRecord& q, bool keepFrequency) {
  q.Clear();
  uint8_t rec[kRecordSize];
  // The record's number and where it starts, for a refusal.
  const auto refuse = [&](std::string reason) {
    problem.AtRecord(uint64_t{qsoCount} + 1, kHeaderSize + uint64_t{qsoCount} * kRecordSize, std::move(reason));
    return 0;
  };
  if (!File::ReadRecord(rec, kRecordSize)) {
    if (!AtEnd()) NoteRecordNotRead(uint64_t{qsoCount} + 1, kHeaderSize + uint64_t{qsoCount} * kRecordSize, kRecordSize);
    return 0;
  }

  // Seconds since 1980: a time past what the record's time holds (2106)
  // is invalid, and named with the stored value.
  const uint32_t stored = GetU32(rec + 0);
  if (stored <= UINT32_MAX - kTimeOrigin) q.timeOn = stored + kTimeOrigin;
  else
    q.MarkInvalid(kValueTime, InvalidValueText("time", std::to_string(stored), "QSO time",
                                               RecordTimeOfSeconds(int64_t{stored} + kTimeOrigin).why + ", counted from 1980"));
  const uint32_t word = GetU32(rec + 4);
  const int32_t frequency = static_cast<int32_t>(word) >> 2;  // units of 100 Hz
  if (keepFrequency && frequency > 0) q.frequency = static_cast<uint32_t>(frequency);
  char text[16];
  // The call as logged, whole; a blank within it leaves no one call.
  const std::string_view call = WithoutBlanks(std::string_view(text, CopyTrimmed(rec + 9, 12, text)));
  if (call.find(' ') != std::string_view::npos)
    q.MarkInvalid(kValueCall, InvalidValueText("call", call, "call", "a blank in it"));
  else q.SetCall(call.data(), static_cast<int>(call.size()));
  SetBandOfFrequency(frequency, q, lastBand_);
  switch (word & 0x03) {
    case 0: q.mode = kCW; break;
    case 1: q.mode = kSSB; break;
    default:  // no mode of this program
      return refuse("its mode code (the low bits of byte 4) is " + std::to_string(word & 0x03) +
                    ", neither CW (0) nor SSB (1)");
  }

  // A field's text without its blanks (the text buffer holds it).
  auto field = [&](std::size_t offset, std::size_t n) {
    return WithoutBlanks(std::string_view(text, CopyTrimmed(rec + offset, n, text)));
  };
  // An RST of digits alone read straight, any other text by the reading.
  auto report = [&](std::size_t offset) {
    const std::string_view rst = field(offset, 3);
    if (const uint32_t value = DigitsValueOf(rst, 3); value != kNotDigits && IsPlainRst(rst))
      q.rstRcvd = static_cast<int16_t>(value);
    else q.rstRcvd = ValueOrNone(ReadReport(rst), kValueReport, q).value;
  };
  auto serial = [&](std::size_t offset, std::size_t n) {
    const std::string_view digits = field(offset, n);
    if (const uint32_t value = DigitsValueOf(digits, n); value != kNotDigits) q.serialRcvd = static_cast<int32_t>(value);
    else q.serialRcvd = ValueOrNone(ReadSerial(digits), kValueSerial, q);
  };
  switch (header.contest) {
    case kSS: {
      serial(21, 4);
      q.precedence = rec[25];
      // One or two digits of a check read straight; anything else by the reading.
      const std::string_view check = field(30, 2);
      if (const uint32_t value = DigitsValueOf(check, 2); value != kNotDigits) q.check = static_cast<uint8_t>(value);
      else if (const Reading<int32_t> read = ReadWholeNumber(check, 0, 99); read.Valid()) q.check = static_cast<uint8_t>(read.value);
      else if (read.Invalid()) q.MarkInvalid(kValueCheck);
      CopyTrimmed(rec + 32, 4, text);
      q.SetSection(text);
      break;
    }
    case kCQWW: {
      report(21);
      // One or two digits of a zone read straight; anything else by the reading.
      const std::string_view zone = field(32, 4);
      if (const uint32_t value = DigitsValueOf(zone, 2); value >= 1 && value <= 40) q.cqZone = static_cast<uint8_t>(value);
      else q.cqZone = ValueOrNone(ReadCqZone(zone), kValueCqZone, q);
      break;
    }
    case kWPX:
      report(21);
      serial(24, 4);
      break;
    case kIARU:
      report(21);
      // Digits are the zone; anything else is the society as logged.
      if (const std::string_view zone = field(32, 4); IsDigitsOnly(zone)) q.ituZone = ValueOrNone(ReadItuZone(zone), kValueItuZone, q);
      else q.SetExchange(text);
      break;
    case kFD:
      SplitFieldDay(text, CopyTrimmed(rec + 21, 8, text), q.precedence, q.check);
      CopyTrimmed(rec + 32, 4, text);
      q.SetSection(text);
      break;
    case kWAE:
      break;
    case kNAQP:
      CopyTrimmed(rec + 21, 11, text);
      q.SetName(text);
      CopyTrimmed(rec + 32, 4, text);
      q.SetExchange(text);
      break;
    case kSPRINT:
      serial(21, 3);
      CopyTrimmed(rec + 24, 8, text);
      q.SetName(text);
      CopyTrimmed(rec + 32, 4, text);
      q.SetExchange(text);
      break;
    default:
      report(21);
      CopyTrimmed(rec + 32, 4, text);
      q.SetExchange(text);
      break;
  }
  ++qsoCount;
  return 1;
}

}  // namespace tarvune
