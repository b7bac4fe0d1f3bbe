#include "formats/ct/ct_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "formats/ct/ct_common.h"
#include "logfile/binary.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// Contest code texts, by ContestId from 1; a header's contest text must begin
// with one. Ids 5 and 10 have a blank for their code, so only 5 is ever found.
constexpr std::array<std::string_view, 14> kContestCodes{
    "SS", "ARRL", "CQWW", "WPX", " ", "AR10", "A160", "C160", "FD", " ", "ARDX", "WAE", "VHF", "DXPN"};

// Category texts, by category code; the header's text must equal one.
constexpr std::array<std::string_view, 10> kCategories{"SO", "SU", "MS", " ", "MM", " ", " ", "HP", " ", " "};

// Port names of the serial (radio) port and of the keyer port, by port code.
constexpr std::array<std::string_view, 7> kSerialPorts{"NONE", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2"};
constexpr std::array<std::string_view, 7> kKeyerPorts{"NONE", "LPT1", "LPT2", "DVP", " ", " ", " "};

// The text of a field of width bytes, up to its first NUL.
std::string_view FieldText(const uint8_t* field, std::size_t width) {
  const char* text = reinterpret_cast<const char*>(field);
  return {text, FieldLength(text, width)};
}

// The code of the last port name that the first four characters of the
// port text equal (a text ending early equals a name ending there); 0 when
// none does.
uint8_t PortCode(std::string_view text, const std::array<std::string_view, 7>& names) {
  text = text.substr(0, std::min<std::size_t>(text.size(), 4));
  uint8_t code = 0;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (text == names[i].substr(0, std::min<std::size_t>(names[i].size(), 4))) code = static_cast<uint8_t>(i);
  return code;
}

uint8_t LetterCode(uint8_t letter) {
  if (letter == 'L') return 1;
  if (letter == 'E' || letter == 'R') return 3;
  return 0;
}

// The exchange text of a record: at most 5 characters, ending at the first
// that is not a letter or a digit.
void ExchangeText(const uint8_t* field, char (&text)[6]) {
  std::size_t n = 0;
  for (; n < 5; ++n) {
    const uint8_t c = field[n];
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum) break;
    text[n] = static_cast<char>(c);
  }
  text[n] = '\0';
}

// The bytes of a field as they are, NULs too, for a message.
std::string_view FieldBytes(const uint8_t* field, std::size_t width) {
  return {reinterpret_cast<const char*>(field), width};
}

}  // namespace

int CtFile::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  if (!IsOutput(mode)) {
    headerBlock_.fill(0);
    // A short header reads as zeros past its end.
    const bool wholeHeader = Read(headerBlock_.data(), kHeaderSize) != 0;
    const uint8_t* b = headerBlock_.data();
    LogHeader& h = header;
    GetText(b + 20, 14, h.call);
    GetText(b + 34, 30, h.name);
    GetText(b + 64, 40, h.address);
    GetText(b + 104, 27, h.city);
    GetText(b + 131, 3, h.state);
    GetText(b + 284, 5, h.zip);
    h.ctValue = static_cast<uint8_t>(ct::FieldNumber(b + 290, 5));
    GetText(b + 178, 6, h.rig);
    h.portCodes[0] = LetterCode(b[174]);
    h.portCodes[1] = PortCode(FieldText(b + 198, 5), kSerialPorts);
    h.portCodes[2] = PortCode(FieldText(b + 373, 5), kKeyerPorts);
    if (std::memcmp(b + 184, "UTC", 3) != 0) {
      problem.InFile(std::string(wholeHeader ? "" : "shorter than the 398-byte header of a CT log, and ") +
                     "no CT log: bytes 32-36 hold " + Quoted(FieldBytes(b + 32, 5)) +
                     ", where a CT 8 or 9 log names its version (\"CT 8.\", \"CT 9.\"), and bytes 184-186 hold " +
                     Quoted(FieldBytes(b + 184, 3)) + ", where an earlier CT log keeps \"UTC\"");
      File::Close();
      return 0;
    }
    h.zone = static_cast<uint8_t>(ct::FieldNumber(b + 295, 5));
    GetText(b + 363, 5, h.grid);
    GetText(b + 322, 40, h.club);

    const std::string_view contest = FieldText(b + 162, 5);
    h.contest = 0;
    for (std::size_t i = 0; i < kContestCodes.size() && h.contest == 0; ++i)
      if (contest.starts_with(kContestCodes[i])) h.contest = static_cast<ContestId>(i + 1);
    if (h.contest == 0) {
      problem.InFile("a CT log whose contest text at byte 162, " + Quoted(contest) +
                     ", names no contest (SS, ARRL, CQWW, WPX, AR10, A160, C160, FD, ARDX, WAE, VHF, DXPN)");
      File::Close();
      return 0;
    }
    GetText(b + 0, 9, h.contestName);
    const std::string_view category = FieldText(b + 171, 3);
    for (std::size_t i = 0; i < kCategories.size(); ++i)
      if (category == kCategories[i]) h.category = static_cast<uint8_t>(i);

    GetText(b + 203, 40, h.textLines[0]);
    GetText(b + 263, 20, h.textLines[1]);
    GetText(b + 243, 20, h.textLines[2]);
    GetText(b + 378, 20, h.extraText);
    GetText(b + 300, 10, h.extraLines[0]);
    GetText(b + 310, 10, h.extraLines[1]);
    std::memcpy(h.ctSettings + 0, b + 154, 8);
    std::memcpy(h.ctSettings + 27, b + 194, 4);
    h.ctSettings[31] = b[283];
    h.ctSettings[33] = b[362];
    std::memcpy(h.ctSettings + 34, b + 320, 2);

    if (h.contest == kSS) {
      h.ownPrecedence = b[363];
      h.ownCheck = static_cast<uint8_t>(ct::FieldNumber(b + 365, 3));
      GetText(b + 368, 5, h.ownSection);
    } else if (h.contest == kFD) {
      // Nine flags, the number of transmitters, the class and one value,
      // packed into three bytes.
      for (int bit = 0; bit < 8; ++bit) h.fdFlags[bit] = (b[363] >> bit) & 1;
      h.fdFlags[8] = b[364] & 1;
      h.ownPrecedence = static_cast<uint8_t>(b[364] >> 3);
      h.ownCheck = b[365] & 0x0F;
      h.fdValue = static_cast<uint8_t>(b[365] >> 4);
    }

    const std::string_view modeText = FieldText(b + 167, 4);
    defaultMode_ = modeText == "CW" ? kCW : modeText == "SSB" ? kSSB : kRTTY;
  }
  qsoCount = 0;
  return 1;
}

int CtFile::ReadQso(QsoRecord& q) {
  q.Clear();
  uint8_t rec[kRecordSize];
  if (!ReadRecord(rec, kRecordSize)) {
    if (!AtEnd()) NoteRecordNotRead(qsoCount + 1, kHeaderSize + uint64_t{qsoCount} * kRecordSize, kRecordSize);
    return 0;
  }

  char exchange[6];
  ExchangeText(rec + 30, exchange);
  ct::SetRecordCall(rec + 16, 14, q);
  q.timeOn = GetU32(rec + 10);
  q.band = ct::BandForCode(ct::kBandsEarly, header.contest, rec[15] & 0x0F);
  const unsigned modeBits = rec[15] >> 4;
  // Mode bits beyond the known modes name none: the mode is invalid.
  if (modeBits == 0) q.mode = defaultMode_;
  else if (modeBits <= kModeCount) q.mode = static_cast<ModeNumber>(modeBits);
  else q.MarkInvalid(kValueMode);
  if (rec[36] & 0x40) q.qslSent = 'Y';
  if (rec[36] & 0x80) q.qslRcvd = 'Y';

  const uint16_t number = GetU16(rec + 0);
  ct::ContestFields f;
  f.exchange = exchange;
  f.number = number;
  f.serial = number;
  f.precedenceBits = rec[14];
  f.check = rec[35];
  f.fdTransmitters = rec[0];
  f.fdClass = rec[1];
  f.waeCount = rec[35];
  ct::SetContestFields(header.contest, ct::kRulesEarly, f, q);
  ++qsoCount;
  return 1;
}

void CtFile::PlaceLastRecord(ReadProblem& problem, std::string reason) const {
  problem.AtRecord(qsoCount, kHeaderSize + uint64_t{qsoCount - 1} * kRecordSize, std::move(reason));
}

}  // namespace tarvune
