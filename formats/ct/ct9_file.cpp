#include "formats/ct/ct9_file.h"

#include "logfile/binary.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// CT mode code -> mode number: CW, SSB and FM.
constexpr std::array<ModeNumber, 8> kModeForCode{0, kCW, kSSB, 0, kFM, 0, 0, 0};

ModeNumber ModeForCode(unsigned code) { return code < kModeForCode.size() ? kModeForCode[code] : 0; }

}  // namespace

int Ct9File::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  if (!IsOutput(mode)) {
    headerBlock_.fill(0);
    // A short header reads as zeros past its end; the rest of the header
    // after the interpreted block carries nothing this program uses.
    Read(headerBlock_.data(), static_cast<int>(headerBlock_.size()));
    uint8_t rest[kHeaderSize - ct::kHeaderBlockSize];
    Read(rest, static_cast<int>(sizeof rest));
    if (ct::ReadHeader(headerBlock_.data(), ct::Version::k9, header) == 0) {
      problem.InFile("a CT 9 log whose contest code at byte 256, " + std::to_string(headerBlock_[256]) +
                     ", names no contest (0 to 14)");
      File::Close();
      return 0;
    }
  }
  qsoCount = 0;
  return 1;
}

int Ct9File::ReadQso(QsoRecord& q) {
  q.Clear();
  uint8_t rec[kRecordSize];
  if (!ReadRecord(rec, kRecordSize)) {
    if (!AtEnd()) NoteRecordNotRead(qsoCount + 1, kHeaderSize + uint64_t{qsoCount} * kRecordSize, kRecordSize);
    return 0;
  }

  ct::SetRecordCall(rec, 16, q);
  // With the flag set the stored times are the record's own.
  ct::SetRecordTime(GetU32(rec + 42), headerBlock_[kTimeFlag] != 0 ? 0 : kTimeOffset, q);
  q.band = ct::BandForCode(ct::kBands9, header.contest, rec[24]);
  q.frequency = GetU32(rec + 34) / 100;  // hertz -> units of 100 Hz
  q.mode = ModeForCode(rec[25]);
  q.qslSent = static_cast<char>(rec[48]);

  char exchange[9];
  GetText(rec + 16, 8, exchange);
  const uint16_t number = GetU16(rec + 28);
  ct::ContestFields f;
  f.exchange = exchange;
  f.number = number;
  f.serial = number;
  f.precedenceBits = rec[26];
  f.check = rec[46];
  if (number == 0) {
    f.fdTransmitters = rec[32];
    f.fdClass = rec[33];
  } else {
    f.fdTransmitters = rec[28] & 0x0F;
    f.fdClass = rec[29];
  }
  f.waeCount = GetI16(rec + 46);
  ct::SetContestFields(header.contest, ct::kRules9, f, q);
  ++qsoCount;
  return 1;
}

void Ct9File::PlaceLastRecord(ReadProblem& problem, std::string reason) const {
  problem.AtRecord(qsoCount, kHeaderSize + uint64_t{qsoCount - 1} * kRecordSize, std::move(reason));
}

}  // namespace tarvune
