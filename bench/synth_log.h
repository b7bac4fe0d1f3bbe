// Synthetic contest logs for the benchmark: a deterministic stream of
// realistic contacts (real call signs, rising times, the usual contest bands
// and modes) and writers that lay it out in the binary and text layouts of
// the formats the converter reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// The contest a synthetic log is made for.
enum class SynthContest { kCqww, kSweepstakes };

struct SynthQso {
  std::string_view call;
  uint32_t time;       // seconds since 1970-01-01 UTC
  uint8_t band;        // band number: 1 160 m, 2 80 m, 3 40 m, 5 20 m, 7 15 m, 9 10 m
  uint8_t mode;        // 1 CW, 2 SSB
  uint32_t frequency;  // units of 100 Hz, inside the band's CW or phone segment
  int rst;             // 599 on CW, 59 on phone
  int cqZone;          // 1 to 40
  int ituZone;         // 1 to 90
  int serial;          // received serial number (Sweepstakes)
  char precedence;     // Sweepstakes precedence letter
  int check;           // Sweepstakes check, 0 to 99
  std::string_view section;  // Sweepstakes section
};

// Reference data the generator draws from.
struct SynthData {
  std::vector<std::string> calls;     // every call sign of the call list
  std::vector<std::string> usCalls;   // the calls that look like calls of the USA
  std::vector<std::string> sections;  // every key word of the state and section file
  std::string stationCall;            // the logging station
};

// Reads calls.txt and stsec.dat from dataDir. Throws std::runtime_error when
// a file is missing.
SynthData LoadSynthData(const std::string& dataDir);

// A deterministic contact stream: the same seed gives the same log.
class QsoStream {
 public:
  QsoStream(const SynthData& data, SynthContest contest, uint64_t seed = 20231125);
  SynthQso Next();

 private:
  uint64_t Random();
  const SynthData& data_;
  SynthContest contest_;
  uint64_t state_;
  uint32_t time_;
  int serial_ = 0;
  uint8_t band_ = 3;
  uint8_t mode_ = 1;
};

// Layouts a log can be generated in.
enum class Layout { kCt8, kCt9, kCtEarlier, kNa, kNa9, kDxi, kDxCluster, kWrtc };

// File name extension of a layout ("bin", "qdf", "dat", "log").
const char* LayoutExtension(Layout layout);

// Writes a log of count contacts in the layout to path (an existing file is
// replaced). Returns the bytes written. The CT, NA and CT 8 layouts hold
// either contest; DXI, DX-cluster and WRTC logs carry no exchange and are
// always generated from the CQ WW stream.
uint64_t WriteSynthLog(Layout layout, SynthContest contest, const SynthData& data, uint64_t count,
                       const std::string& path);

}  // namespace bench
