/*
 * Turns lists of call signs and section names into synthetic contest logs, one writer per layout.
 * LoadSynthData fills a SynthData, WriteSynthLog picks the writer, and the writer opens an
 * OutFile, writes a header if its layout has one, then pulls contacts one at a time from its own
 * QsoStream and encodes them. The call and section of a contact are views into the SynthData,
 * which must therefore stay alive and unchanged while a stream or its contacts are in use.
 * Failures to open or write are thrown, and can leave a partial file behind.
 */
#include "synth_log.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "ct8_builder.h"
#include "logfile/binary.h"
#include "logfile/calendar.h"
#include "logfile/text.h"

namespace bench {

namespace {

// The log starts with the CQ WW CW weekend of 1997 (two-digit years of the
// DXI layout stay at 97 and 98 even for a million contacts).
const uint32_t kLogStart = static_cast<uint32_t>(tarvune::MakeUtc(1997, 11, 29, 0, 0, 0));

// The frequency bounds are inclusive whole kHz. QsoStream::Next adds up to 0.9 kHz, so the 160 m
// CW segment 1800 to 1829 really reaches 1829.9.
struct BandPlan {
  uint8_t band;
  const char* wrtcWord;
  uint8_t ctCode;         // CT 8 / CT 9 band code
  uint8_t ctEarlierCode;  // earlier CT band code
  uint32_t cwLow, cwHigh, phoneLow, phoneHigh;  // kHz
};

// The six contest bands, with segments that keep every frequency on the
// side of the DXI frequency table that matches its mode.
constexpr std::array<BandPlan, 6> kBands{{
    {1, "160", 1, 1, 1800, 1829, 1840, 1899},
    {2, "80", 2, 2, 3500, 3599, 3760, 3990},
    {3, "40", 3, 3, 7000, 7099, 7160, 7290},
    {5, "20", 4, 4, 14000, 14099, 14160, 14340},
    {7, "15", 5, 5, 21000, 21149, 21210, 21440},
    {9, "10", 6, 6, 28000, 28249, 28310, 28990},
}};

// Looks a band up by its number, not by its index: band 5 is the fourth entry. The reference
// points into kBands and stays valid for the whole run.
const BandPlan& PlanFor(uint8_t band) {
  for (const BandPlan& p : kBands)
    if (p.band == band) return p;
  // An unknown band number falls back on 40 m. The stream starts on band 3 and afterwards takes
  // its bands from kBands, so its contacts do not get here.
  return kBands[2];
}

// 32-bit FNV-1a. Zones, section and cluster spotter are derived from it, so a call that comes up
// again carries the same values without any table of calls. The cast to uint8_t keeps a negative
// char from being sign-extended into the upper bits.
uint32_t CallHash(std::string_view call) {
  uint32_t h = 2166136261u;
  for (char c : call) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

// Tests the prefix only, in upper case: K, N, W, or AA to AL. "K1ABC" passes and "AM1A" does not.
// The length test comes first so that both characters exist.
bool LooksLikeUsCall(const std::string& call) {
  if (call.size() < 3) return false;
  const char a = call[0], b = call[1];
  if (a == 'K' || a == 'N' || a == 'W') return true;
  return a == 'A' && b >= 'A' && b <= 'L';
}

// A buffered output file that throws on failure.
class OutFile {
 public:
  explicit OutFile(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (!file_) throw std::runtime_error("cannot create " + path);
    buffer_ = std::make_unique<char[]>(1 << 20);
    // setvbuf has to come before the first write, and the buffer must live until the file is
    // closed. As a member it outlasts the fclose in the destructor's body.
    std::setvbuf(file_, buffer_.get(), _IOFBF, 1 << 20);
  }
  // Closes the file when an exception leaves a writer before Finish. Errors of this close are not
  // reported.
  ~OutFile() {
    if (file_) std::fclose(file_);
  }
  void Put(const void* data, std::size_t n) {
    if (std::fwrite(data, 1, n, file_) != n) throw std::runtime_error("write failed");
    bytes_ += n;
  }
  void Put(const std::vector<uint8_t>& b) { Put(b.data(), b.size()); }
  void Put(std::string_view s) { Put(s.data(), s.size()); }
  // Must be the last call on the file. Up to 1 MiB may still sit in the buffer, so a full disk can
  // show up only at this close; the byte count is returned only when it succeeds.
  uint64_t Finish() {
    if (std::fclose(file_) != 0) throw std::runtime_error("write failed");
    file_ = nullptr;
    return bytes_;
  }

 private:
  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  uint64_t bytes_ = 0;
};

std::string TwoDigits(int v) {
  char t[8];
  tarvune::FormatTo(t, sizeof t, "%02d", v);
  return t;
}

// Fixed-width fields of the NA layouts are blank-padded.
void PutBlankPadded(uint8_t* field, std::size_t width, std::string_view text) {
  // The blanks go in first and the text over them. Text longer than the field is cut, and no
  // terminating zero is written.
  std::memset(field, ' ', width);
  std::memcpy(field, text.data(), std::min(width, text.size()));
}

bool IsSweepstakes(SynthContest c) { return c == SynthContest::kSweepstakes; }

// ---- CT version 8 -------------------------------------------------------------

testutil::Ct8Header Ct8HeaderFor(SynthContest contest, const SynthData& data) {
  testutil::Ct8Header h;
  h.call = data.stationCall;
  h.name = "Synthetic Operator";
  h.address = "1 Antenna Road";
  h.city = "Newington";
  h.state = "CT";
  h.zip = "06111";
  h.grid = "FN31";
  h.club = "Benchmark Contest Club";
  h.zone = "5";
  if (IsSweepstakes(contest)) {
    h.contestName = "SWEEPSTAKES";
    h.contestCode = 7;
    h.ssPrecedence = 'A';
    h.ssCheck = "85";
    h.section = "CT";
  } else {
    h.contestName = "CQWW";
    h.contestCode = 0;
  }
  return h;
}

testutil::Ct8Record Ct8RecordFor(SynthContest contest, const SynthQso& q) {
  testutil::Ct8Record r;
  r.call = std::string(q.call);
  r.band = PlanFor(q.band).ctCode;
  r.mode = q.mode;
  // CT 8 times are stored 25200 seconds (7 hours) ahead of UTC, so 00:00:30 goes in as 07:00:30.
  // WriteCt9 builds on this record and inherits the offset.
  r.time = q.time + 25200;
  if (IsSweepstakes(contest)) {
    r.exchange = std::string(q.section);
    // The same word holds the serial number in Sweepstakes and the signal report in CQ WW. The
    // stream's largest values, 1500 and 599, fit in 16 bits.
    r.word28 = static_cast<int16_t>(q.serial);
    // Only A and B have a bit of their own here. The stream's other letters, Q, U, M and S, are
    // all stored as 0.
    r.precedenceBits = q.precedence == 'B' ? 0x40 : q.precedence == 'A' ? 0x04 : 0;
    r.byte46 = static_cast<uint8_t>(q.check);
  } else {
    r.exchange = TwoDigits(q.cqZone);
    r.word28 = static_cast<int16_t>(q.rst);
  }
  return r;
}

uint64_t WriteCt8(SynthContest contest, const SynthData& data, uint64_t count, const std::string& path) {
  OutFile out(path);
  out.Put(testutil::BuildCt8Header(Ct8HeaderFor(contest, data)));
  QsoStream stream(data, contest);
  for (uint64_t i = 0; i < count; ++i) out.Put(testutil::BuildCt8Record(Ct8RecordFor(contest, stream.Next())));
  return out.Finish();
}

// ---- CT version 9: a 4096-byte header, frequency and mode code in the record --

uint64_t WriteCt9(SynthContest contest, const SynthData& data, uint64_t count, const std::string& path) {
  OutFile out(path);
  testutil::Ct8Header h = Ct8HeaderFor(contest, data);
  h.version = "CT 9.11";
  std::vector<uint8_t> header = testutil::BuildCt8Header(h);
  std::memset(header.data() + 64, 0, 16);  // the call sign field is 16 bytes
  // Fixes the header's length whatever the builder returned, with zeros in the added part. It has
  // to precede the write at offset 858, which relies on that length.
  header.resize(4096, 0);
  header[858] = 0;  // record times 25200 seconds ahead
  out.Put(header);
  QsoStream stream(data, contest);
  for (uint64_t i = 0; i < count; ++i) {
    const SynthQso q = stream.Next();
    // Starts from the CT 8 record and overwrites only the fields that differ, so a change to
    // Ct8RecordFor also changes this layout.
    std::vector<uint8_t> rec = testutil::BuildCt8Record(Ct8RecordFor(contest, q));
    rec[25] = q.mode;  // CT 9 mode codes 1 and 2 are CW and SSB
    rec[27] = 0;
    tarvune::PutU16(rec.data() + 30, 0);
    // Units of 100 Hz become Hz: 14025.5 kHz is 140255 in the contact and 14025500 here.
    tarvune::PutU32(rec.data() + 34, q.frequency * 100);
    out.Put(rec);
  }
  return out.Finish();
}

// ---- Earlier CT: 398-byte header of short texts, 37-byte records ---------------

uint64_t WriteCtEarlier(SynthContest contest, const SynthData& data, uint64_t count, const std::string& path) {
  OutFile out(path);
  std::array<uint8_t, 398> h{};
  uint8_t* b = h.data();
  const bool ss = IsSweepstakes(contest);
  tarvune::PutText(b + 0, 9, ss ? "SS" : "CQWW");
  tarvune::PutText(b + 20, 14, data.stationCall.c_str());
  tarvune::PutText(b + 34, 30, "Synthetic Operator");
  tarvune::PutText(b + 64, 40, "1 Antenna Road");
  tarvune::PutText(b + 104, 27, "Newington");
  tarvune::PutText(b + 131, 3, "CT");
  tarvune::PutText(b + 162, 5, ss ? "SS" : "CQWW");
  tarvune::PutText(b + 167, 4, "CW");
  tarvune::PutText(b + 171, 3, "SO");
  b[174] = 'L';
  tarvune::PutText(b + 178, 6, "TS850");
  std::memcpy(b + 184, "UTC", 3);
  tarvune::PutText(b + 198, 5, "COM1");
  tarvune::PutText(b + 284, 5, "06111");
  tarvune::PutText(b + 290, 5, "1");
  tarvune::PutText(b + 295, 5, "5");
  tarvune::PutText(b + 322, 40, "Benchmark Contest Club");
  // Both contests use the bytes from 363 on, but divide them differently: precedence, check and
  // section for Sweepstakes, the grid for CQ WW.
  if (ss) {
    b[363] = 'A';
    tarvune::PutText(b + 365, 3, "85");
    tarvune::PutText(b + 368, 5, "CT");
  } else {
    tarvune::PutText(b + 363, 5, "FN31");
  }
  tarvune::PutText(b + 373, 5, "LPT1");
  out.Put(h.data(), h.size());

  QsoStream stream(data, contest);
  for (uint64_t i = 0; i < count; ++i) {
    const SynthQso q = stream.Next();
    std::array<uint8_t, 37> rec{};
    uint8_t* r = rec.data();
    // Plain UTC seconds, without the 25200 added in the CT 8 and CT 9 records.
    tarvune::PutU32(r + 10, q.time);
    // The low four bits hold the band code and the high four the mode: 20 m SSB is 4 | (2 << 4) =
    // 0x24.
    r[15] = static_cast<uint8_t>(PlanFor(q.band).ctEarlierCode | (q.mode << 4));
    // PutText takes a C string, while a string_view need not end in a zero, hence the temporary
    // std::string. It lives until the call returns.
    tarvune::PutText(r + 16, 14, std::string(q.call).c_str());
    if (ss) {
      tarvune::PutU16(r + 0, static_cast<unsigned>(q.serial));
      r[14] = q.precedence == 'B' ? 0x40 : q.precedence == 'A' ? 0x04 : 0;
      tarvune::PutText(r + 30, 5, std::string(q.section).c_str());
      r[35] = static_cast<uint8_t>(q.check);
    } else {
      tarvune::PutU16(r + 0, 59);  // stored as two digits: a CW report gains its 9 on reading
      tarvune::PutText(r + 30, 5, TwoDigits(q.cqZone).c_str());
    }
    out.Put(r, rec.size());
  }
  return out.Finish();
}

// ---- NA logs: 800-byte header, 40-byte records, blank-padded texts -------------

uint64_t WriteNa(bool version9, SynthContest contest, const SynthData& data, uint64_t count,
                 const std::string& path) {
  OutFile out(path);
  std::array<uint8_t, 800> h{};
  uint8_t* b = h.data();
  const bool ss = IsSweepstakes(contest);
  b[0] = version9 ? 95 : 85;
  PutBlankPadded(b + 1, 12, data.stationCall);
  // Either branch fills the same 12 bytes, 13 to 24: Sweepstakes as 8 plus 4, CQ WW as one field.
  if (ss) {
    PutBlankPadded(b + 13, 8, "A     85");
    PutBlankPadded(b + 21, 4, "CT");
  } else {
    PutBlankPadded(b + 13, 12, "599     5");
  }
  PutBlankPadded(b + 25, 30, "Synthetic Operator");
  PutBlankPadded(b + 61, 30, "1 Antenna Road");
  PutBlankPadded(b + 91, 30, "Newington");
  PutBlankPadded(b + 121, 2, "CT");
  PutBlankPadded(b + 123, 5, "06111");
  PutBlankPadded(b + 128, 30, "Benchmark Contest Club");
  tarvune::PutU16(b + 158, ss ? 3 : 15);
  tarvune::PutU16(b + 160, 1);
  PutBlankPadded(b + 191, 32, "Synthetic benchmark log");
  // Empty texts still have to be written, since the rest of the header is zeros and these fields
  // are to hold blanks.
  PutBlankPadded(b + 223, 32, "");
  PutBlankPadded(b + 255, 32, "");
  PutBlankPadded(b + 319, 32, "");
  if (version9) PutBlankPadded(b + 394, 16, ss ? "SWEEPSTAKES" : "CQWW");
  out.Put(h.data(), h.size());

  // Seconds from 1970 to 1980: 3652 days of 86400. The log starts in 1997, so the subtraction
  // below does not go under zero.
  constexpr uint32_t kSince1980 = 315532800;
  QsoStream stream(data, contest);
  for (uint64_t i = 0; i < count; ++i) {
    const SynthQso q = stream.Next();
    std::array<uint8_t, 40> rec{};
    uint8_t* r = rec.data();
    tarvune::PutU32(r + 0, q.time - kSince1980);
    // The two lowest bits are kept for the mode, 0 for CW and 1 for SSB. SSB on 14200.0 kHz gives
    // 142000 * 4 + 1 = 568001.
    tarvune::PutU32(r + 4, (q.frequency << 2) | (q.mode == 1 ? 0u : 1u));
    PutBlankPadded(r + 9, 12, q.call);
    // Blanks the whole exchange, bytes 21 to 35, before its parts are placed. The memcpy calls
    // below leave out the terminating zero of t, so the gaps between the parts stay blank.
    std::memset(r + 21, ' ', 15);
    char t[16];
    if (ss) {
      tarvune::FormatTo(t, sizeof t, "%-4d", q.serial);
      std::memcpy(r + 21, t, 4);
      r[25] = static_cast<uint8_t>(q.precedence);
      tarvune::FormatTo(t, sizeof t, "%02d", q.check);
      std::memcpy(r + 30, t, 2);
      PutBlankPadded(r + 32, 4, q.section);
    } else {
      tarvune::FormatTo(t, sizeof t, "%-3d", q.rst);
      std::memcpy(r + 21, t, 3);
      tarvune::FormatTo(t, sizeof t, "%-4d", q.cqZone);
      std::memcpy(r + 32, t, 4);
    }
    out.Put(r, rec.size());
  }
  return out.Finish();
}

// ---- DXI: 80-byte text records "O freq call dd-Mon-yy hhmm" ---------------------

void FormatFrequency(char* t, std::size_t size, uint32_t frequency) {
  // Integer arithmetic keeps the tenth exact: 140255 becomes "14025.5".
  tarvune::FormatTo(t, size, "%u.%u", frequency / 10, frequency % 10);
}

uint64_t WriteDxi(const SynthData& data, uint64_t count, const std::string& path) {
  OutFile out(path);
  QsoStream stream(data, SynthContest::kCqww);
  char freq[16];
  char line[96];
  for (uint64_t i = 0; i < count; ++i) {
    const SynthQso q = stream.Next();
    const tarvune::UtcTime t = tarvune::BreakUtc(q.time);
    FormatFrequency(freq, sizeof freq, q.frequency);
    std::string call(q.call);
    tarvune::FormatTo(line, sizeof line, "O %-8s %-12s %02d-%s-%02d %02d%02d", freq, call.c_str(), t.day,
                      tarvune::MonthAbbreviation(t.month), t.year % 100, t.hour, t.minute);
    // Every record is exactly 80 bytes: blanks up to column 77, then CR LF.
    std::string record(line);
    // The formatted text is about 38 characters long. The resize brings it to 78, and CR LF makes
    // the 80.
    record.resize(78, ' ');
    record += "\r\n";
    out.Put(record);
  }
  return out.Finish();
}

// ---- DX-cluster: 86-byte spot records in fixed columns ------------------------

uint64_t WriteDxCluster(const SynthData& data, uint64_t count, const std::string& path) {
  OutFile out(path);
  QsoStream stream(data, SynthContest::kCqww);
  char freq[16];
  char line[128];
  for (uint64_t i = 0; i < count; ++i) {
    const SynthQso q = stream.Next();
    const tarvune::UtcTime t = tarvune::BreakUtc(q.time);
    FormatFrequency(freq, sizeof freq, q.frequency);
    std::string call(q.call);
    // Chosen by the hash and not by a random draw, so a call keeps its spotter and the contacts
    // stay the same as in the DXI and WRTC logs.
    const std::string& spotter = data.calls[CallHash(q.call) % data.calls.size()];
    // Columns: frequency 0-9, call 10-22, dd-Mon-yyyy 23-33, hhmmZ 35-39,
    // comment and spotter 40-83, CR LF 84-85.
    tarvune::FormatTo(line, sizeof line, "%-10.10s%-13.13s%2d-%s-%04d %02d%02dZ %-30.30s <%.10s>", freq, call.c_str(),
                      t.day, tarvune::MonthAbbreviation(t.month), t.year, t.hour, t.minute,
                      q.mode == 1 ? "CQ TEST" : "CQ CONTEST", spotter.c_str());
    std::string record(line);
    record.resize(84, ' ');
    record += "\r\n";
    out.Put(record);
  }
  return out.Finish();
}

// ---- WRTC: one line of words per QSO ------------------------------------------

uint64_t WriteWrtc(const SynthData& data, uint64_t count, const std::string& path) {
  OutFile out(path);
  QsoStream stream(data, SynthContest::kCqww);
  const std::string station = data.stationCall;
  char line[160];
  for (uint64_t i = 0; i < count; ++i) {
    const SynthQso q = stream.Next();
    const tarvune::UtcTime t = tarvune::BreakUtc(q.time);
    const char* band = PlanFor(q.band).wrtcWord;
    const char* mode = q.mode == 1 ? "CW" : "SSB";
    // The first line puts the date at column 18 (so that its '/' lands in
    // column 22 and the time's second ':' in column 34): the QSO number is
    // zero-padded to fill what the call, band and mode leave.
    int width = 4;
    if (i == 0) {
      // The 4 stands for the blanks after number, call, band and mode. A five-character station on
      // 40 m CW gives 18 - 9 - 4 = 5, so the line starts with "00001" and the date begins at
      // column 18, counted from 0.
      width = 18 - static_cast<int>(station.size() + std::strlen(band) + std::strlen(mode)) - 4;
      if (width < 1) width = 1;
    }
    std::string call(q.call);
    // The width is only a minimum: from QSO 10000 on the number simply grows. The cast makes the
    // argument match %llu where uint64_t is another type.
    tarvune::FormatTo(line, sizeof line, "%0*llu %s %s %s %04d/%02d/%02d %02d:%02d:%02d %s %d %02d\r\n", width,
                      static_cast<unsigned long long>(i + 1), station.c_str(), band, mode, t.year, t.month, t.day,
                      t.hour, t.minute, t.second, call.c_str(), q.rst, q.ituZone);
    out.Put(std::string_view(line));
  }
  return out.Finish();
}

}  // namespace

SynthData LoadSynthData(const std::string& dataDir) {
  SynthData d;
  {
    std::ifstream in(dataDir + "/calls.txt");
    if (!in) throw std::runtime_error("cannot read " + dataDir + "/calls.txt");
    std::string line;
    while (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      // Twelve characters is the width of the call field in the NA and DXI records, so no call is
      // cut there.
      if (line.empty() || line.size() > 12) continue;
      d.calls.push_back(line);
      if (LooksLikeUsCall(line)) d.usCalls.push_back(line);
    }
  }
  {
    std::ifstream in(dataDir + "/stsec.dat");
    if (!in) throw std::runtime_error("cannot read " + dataDir + "/stsec.dat");
    std::string line;
    while (std::getline(in, line)) {
      std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      // Keeps what lies between the first colon and the first semicolon, or the rest of the line
      // when there is no semicolon.
      std::string keys = line.substr(colon + 1, line.find(';') == std::string::npos ? std::string::npos
                                                                                     : line.find(';') - colon - 1);
      std::size_t i = 0;
      // Splits at blanks and commas. " CT, CONN, EMASS" yields CT and CONN; EMASS is dropped, as a
      // section may have at most 4 characters, the width of the NA field.
      while (i < keys.size()) {
        while (i < keys.size() && (keys[i] == ' ' || keys[i] == ',')) ++i;
        std::size_t j = i;
        while (j < keys.size() && keys[j] != ' ' && keys[j] != ',' && keys[j] != '\r') ++j;
        if (j > i && j - i <= 4) d.sections.push_back(keys.substr(i, j - i));
        i = j + 1;
      }
    }
  }
  // The stream and the cluster writer take remainders by the sizes of these lists, so an empty one
  // would mean a division by zero.
  if (d.calls.empty() || d.usCalls.empty() || d.sections.empty()) throw std::runtime_error("empty reference data");
  // The logging station: a five-character call of the USA from the list.
  for (std::size_t i = d.usCalls.size() / 2; i < d.usCalls.size() && d.stationCall.empty(); ++i)
    if (d.usCalls[i].size() == 5) d.stationCall = d.usCalls[i];
  // Without a five-character call in the second half of the list, the first one is used, cut to
  // five. The station call is thus at most five characters long.
  if (d.stationCall.empty()) d.stationCall = d.usCalls.front().substr(0, 5);
  return d;
}

// Keeps a reference to data, not a copy. The + 1 gives seed 0 a non-zero state; a xorshift state
// of 0 would stay 0 for ever.
QsoStream::QsoStream(const SynthData& data, SynthContest contest, uint64_t seed)
    : data_(data), contest_(contest), state_(seed * 0x9E3779B97F4A7C15ull + 1), time_(kLogStart) {}

uint64_t QsoStream::Random() {
  // xorshift64*: fast, and the same sequence on every platform.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return state_ * 2685821657736338717ull;
}

// The contacts depend on how many random draws are made and in which order. Adding, removing or
// moving a Random() call changes every log generated after it, even when the new value is not
// written out.
SynthQso QsoStream::Next() {
  SynthQso q{};
  const bool ss = IsSweepstakes(contest_);
  const std::vector<std::string>& pool = ss ? data_.usCalls : data_.calls;
  q.call = pool[Random() % pool.size()];
  // Steps of 1 to 59 seconds, 30 on average, so times strictly rise and a million contacts span
  // about 347 days.
  time_ += 1 + static_cast<uint32_t>(Random() % 59);
  q.time = time_;
  // A run stays on its band for a while; the mode changes rarely.
  if (Random() % 40 == 0) band_ = kBands[Random() % kBands.size()].band;
  if (Random() % 400 == 0) mode_ = mode_ == 1 ? 2 : 1;
  q.band = band_;
  q.mode = mode_;
  const BandPlan& plan = PlanFor(band_);
  const uint32_t low = mode_ == 1 ? plan.cwLow : plan.phoneLow;
  const uint32_t high = mode_ == 1 ? plan.cwHigh : plan.phoneHigh;
  // The + 1 makes the upper bound reachable, and the last term adds tenths of a kHz: 160 m CW runs
  // from 18000 to 18299.
  q.frequency = (low + static_cast<uint32_t>(Random() % (high - low + 1))) * 10 + static_cast<uint32_t>(Random() % 10);
  q.rst = mode_ == 1 ? 599 : 59;
  const uint32_t h = CallHash(q.call);
  // Zones come from the hash and are not the call's real ones. The shift by 8 takes other bits for
  // the ITU zone, so that it does not simply follow the CQ zone.
  q.cqZone = 1 + static_cast<int>(h % 40);
  q.ituZone = 1 + static_cast<int>((h >> 8) % 90);
  q.serial = 1 + static_cast<int>(Random() % 1500);
  static constexpr char kPrecedences[] = {'Q', 'A', 'B', 'U', 'M', 'S'};
  // sizeof equals the number of letters because each is one byte and a braced list adds no
  // terminating zero.
  q.precedence = kPrecedences[Random() % sizeof kPrecedences];
  q.check = static_cast<int>(Random() % 100);
  q.section = data_.sections[h % data_.sections.size()];
  return q;
}

const char* LayoutExtension(Layout layout) {
  switch (layout) {
    case Layout::kCt8:
    case Layout::kCt9:
    case Layout::kCtEarlier: return "bin";
    case Layout::kNa:
    case Layout::kNa9: return "qdf";
    case Layout::kDxi:
    case Layout::kDxCluster: return "dat";
    case Layout::kWrtc: return "log";
  }
  // Reached only for a value outside the enumeration. With no default case, compilers can warn
  // when a new layout is not handled.
  return "";
}

uint64_t WriteSynthLog(Layout layout, SynthContest contest, const SynthData& data, uint64_t count,
                       const std::string& path) {
  switch (layout) {
    case Layout::kCt8: return WriteCt8(contest, data, count, path);
    case Layout::kCt9: return WriteCt9(contest, data, count, path);
    case Layout::kCtEarlier: return WriteCtEarlier(contest, data, count, path);
    case Layout::kNa: return WriteNa(false, contest, data, count, path);
    case Layout::kNa9: return WriteNa(true, contest, data, count, path);
    case Layout::kDxi: return WriteDxi(data, count, path);
    case Layout::kDxCluster: return WriteDxCluster(data, count, path);
    case Layout::kWrtc: return WriteWrtc(data, count, path);
  }
  // For a value that names no layout, nothing is created at path and the byte count is 0.
  return 0;
}

}  // namespace bench
