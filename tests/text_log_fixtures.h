// Fixtures shared by the tests of the SD writer and of the DXI, DX-cluster
// and WRTC readers: small reference files, a working-directory guard, and
// the CT 8 header the CT 8 writer produces for a log that carries only a
// contest, a call and a contest name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ct8_builder.h"
#include "test_util.h"

namespace testutil {

// A small country file: name, zone, designator, then the prefixes.
inline const char* const kCtyFixture =
    "Fed. Rep. of Germany:      14:  DL:     DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL,DM,DN,DO;\r\n"
    "United States:              5:  K:      AA,K,N,W;\r\n"
    "Japan:                     25:  JA:     JA,JE,JF;\r\n";

// A small state and section file: area, then the keys.
inline const char* const kAreaFixture =
    "; area: keys\r\n"
    "MA: MA EMA WMA ; Massachusetts\r\n"
    "CT: CT ; Connecticut\r\n"
    "ON: ON ONE ONN ONS GTA ; Ontario\r\n"
    "Q: QQ ; an area whose name has one character\r\n";

// Runs a block with dir as the working directory (the formats open their
// reference files there), restoring the old one afterwards.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(old_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path old_;
};

// The 1024 header bytes the CT 8 writer gives a log whose header holds only
// the contest, the station call and the contest name.
inline std::vector<uint8_t> WrittenCt8Header(uint8_t contestCode, const std::string& call,
                                             const std::string& contestName) {
  Ct8Header h;
  h.contestCode = contestCode;
  h.call = call;
  h.contestName = contestName;
  h.zone = "0";
  h.ctValueCode = 0xFF;  // the header's ctValue 0, stored less one
  std::vector<uint8_t> b = BuildCt8Header(h);
  b[719] = 1;  // the writer's fixed settings
  b[825] = 0x20;
  b[826] = 0xF4;
  b[827] = 0x01;
  b[828] = 0x04;
  return b;
}

inline std::string Bytes(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Converts a log (named name) with records the run names and does not
// write, and the log of its other records alone: the run prints each name
// ("name:line: why" and a line end, in named), ends with the count of the
// records not written and exit 2, and writes what the log of the others
// gives (a CT 8 log: 50 bytes a QSO after the header).
inline void ExpectNamedAndNotWritten(const std::string& name, const std::string& log, const std::string& othersAlone,
                                     const std::string& named, std::size_t processed, std::size_t notWritten) {
  TempDir dir;
  WriteFile(dir / name, log);
  WriteFile(dir / ("alone-" + name), othersAlone);
  const RunResult run = RunTarvune(dir, {name, "out.bin"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, std::string(kBanner) + named + "Conversion Complete!\n\rProcessed " +
                            std::to_string(processed) + " QSO's\n\rNot written: " + std::to_string(notWritten) +
                            " QSO's whose date, time, call or band is invalid\n\r");
  const RunResult alone = RunTarvune(dir, {"alone-" + name, "alone.bin"});
  EXPECT_EQ(alone.status, 0) << alone.output;
  EXPECT_EQ(ReadFile(dir / "out.bin"), ReadFile(dir / "alone.bin"));
  EXPECT_EQ(ReadFile(dir / "out.bin").size(), 1024u + 50u * (processed - notWritten));
}

}  // namespace testutil
