#include "formats/na_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "logfile/binary.h"
#include "logfile/calendar.h"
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

// Na9File category code -> LogHeader category.
constexpr std::array<uint8_t, 13> kCategoryForCode{
    kSingleOp, kSingleOpAssisted, kSingleBand, kSingleOp, kSingleOp, kSingleOp, kSingleOpQrpPortable,
    kRover, kMultiSingle, kMultiSingle, kMultiTwo, kMultiLimited, kMultiMulti};

// Upper frequency limit in MHz of bands 1 to 26.
constexpr std::array<int32_t, 26> kBandLimits{2,    4,    8,    11,    15,    19,    22,     25,     30,
                                              54,   77,   148,  225,   450,   928,   1300,   2450,   3500,
                                              6000, 10500, 24250, 47200, 77000, 120000, 150000, 250000};

// The band of a frequency in units of 100 Hz. No frequency, or one beyond
// the last band, gives no band.
BandNumber BandForFrequency(int32_t frequency) {
  if (frequency <= 0) return 0;
  const int32_t mhz = frequency / 10000;
  const auto limit = std::lower_bound(kBandLimits.begin(), kBandLimits.end(), mhz);
  return limit == kBandLimits.end() ? 0 : static_cast<BandNumber>(limit - kBandLimits.begin() + 1);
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
  return 1;
}

int Na9File::Open(const char* name, unsigned mode) {
  if (!OpenAndReadHeader(name, mode, headerBlock9)) return 0;
  if (!IsOutput(mode)) {
    const uint8_t* b = headerBlock9.data();
    ReadStation(b);
    // The contest whose name begins the text, the last match winning; none
    // leaves the contest to the "-c" option.
    const char* text = reinterpret_cast<const char*>(b + kContestNameOffset);
    for (std::size_t id = 1; id < kContestNames.size(); ++id) {
      const std::string_view contestName = kContestNames[id];
      if (!contestName.empty() && std::memcmp(text, contestName.data(), contestName.size()) == 0)
        header.contest = static_cast<ContestId>(id);
    }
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
  return 1;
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
  // stops the run.
  if (!ToRecordTime(int64_t{GetU32(rec + 0)} + kTimeOrigin, q.timeOn))
    return refuse("its time, " + std::to_string(GetU32(rec + 0)) +
                  " seconds after 1980, lies past 2106, where a record's time ends");
  const uint32_t word = GetU32(rec + 4);
  const int32_t frequency = static_cast<int32_t>(word) >> 2;  // units of 100 Hz
  if (keepFrequency && frequency > 0) q.frequency = static_cast<uint32_t>(frequency);
  char text[16];
  CopyTrimmed(rec + 9, 12, text);
  q.SetCallText(text);
  q.band = BandForFrequency(frequency);
  switch (word & 0x03) {
    case 0: q.mode = kCW; break;
    case 1: q.mode = kSSB; break;
    default:  // no mode of this program
      return refuse("its mode code (the low bits of byte 4) is " + std::to_string(word & 0x03) +
                    ", neither CW (0) nor SSB (1)");
  }

  auto number = [&](std::size_t offset, std::size_t n) {
    CopyTrimmed(rec + offset, n, text);
    return LeadingNumber(text);
  };
  switch (header.contest) {
    case kSS:
      q.serialRcvd = static_cast<int16_t>(number(21, 4));
      q.precedence = rec[25];
      q.check = static_cast<uint8_t>(number(30, 2));
      CopyTrimmed(rec + 32, 4, text);
      q.SetSection(text);
      break;
    case kCQWW:
      q.rstRcvd = static_cast<int16_t>(number(21, 3));
      q.cqZone = static_cast<uint8_t>(number(32, 4));
      break;
    case kWPX:
      q.rstRcvd = static_cast<int16_t>(number(21, 3));
      q.serialRcvd = static_cast<int16_t>(number(24, 4));
      break;
    case kIARU:
      q.rstRcvd = static_cast<int16_t>(number(21, 3));
      CopyTrimmed(rec + 32, 4, text);
      if (text[0] >= '0' && text[0] <= '9') q.SetItuZone(text);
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
      q.serialRcvd = static_cast<int16_t>(number(21, 3));
      CopyTrimmed(rec + 24, 8, text);
      q.SetName(text);
      CopyTrimmed(rec + 32, 4, text);
      q.SetExchange(text);
      break;
    default:
      q.rstRcvd = static_cast<int16_t>(number(21, 3));
      CopyTrimmed(rec + 32, 4, text);
      q.SetExchange(text);
      break;
  }
  ++qsoCount;
  return 1;
}

}  // namespace tarvune
