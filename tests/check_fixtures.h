// Logs built in the tests of --check, --summary and --report, and the run of
// dtarvune those tests make: in a temporary folder that holds its own
// reference files, with the system's (cty.dat, cty.csv, MASTER.SCP of
// /usr/share/hamradio-files) shut out.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "test_util.h"

namespace checkfixture {

// dtarvune with the words given, in dir, the system's reference files shut out.
inline testutil::RunResult RunChecked(const testutil::TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"env", "TARVUNE_SYSTEM_CTY=", "TARVUNE_SYSTEM_SCP=", "TARVUNE_SYSTEM_CTY_CSV=", DTARVUNE_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return testutil::RunProgram(dir.path().string(), argv);
}

// dtarvune with the words given and the file `name` of dir as its standard
// input (`dtarvune --check - < name`), the system's reference files shut out.
inline testutil::RunResult RunCheckedFromStandardInput(const testutil::TempDir& dir, const std::string& words,
                                                       const std::string& name) {
  return testutil::RunProgram(dir.path().string(),
                              {"sh", "-c",
                               "TARVUNE_SYSTEM_CTY= TARVUNE_SYSTEM_SCP= TARVUNE_SYSTEM_CTY_CSV= '" DTARVUNE_PATH "' " +
                                   words + " < '" + name + "'"});
}

// The problem lines of a --check run: those with a severity after the place.
inline std::vector<std::string> ProblemLines(const std::string& output) {
  std::vector<std::string> found;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    if (line.find(" error ") != std::string::npos || line.find(" warning ") != std::string::npos ||
        line.find(" note ") != std::string::npos)
      found.push_back(line);
    start = end + 1;
  }
  return found;
}

// The country and state files, a cty.csv of the entities the logs work
// and, when scp is true, a MASTER.SCP of the given calls.
inline void WriteReference(const testutil::TempDir& dir, const std::vector<std::string>& scpCalls) {
  testutil::CopyTestData(dir, "cty.dat", "cty.dat");
  testutil::CopyTestData(dir, "stsec.dat", "stsec.dat");
  testutil::WriteFile(dir / "cty.csv",
                      "DL,Fed. Rep. of Germany,230,EU,14,28,51.0,-10.0,-1.0,DL DA DB DC DD DE DF DG DH DI DJ DK DM DN DO DP DQ DR;\n"
                      "JA,Japan,339,AS,25,45,36.4,-138.38,-9.0,JA JE JF JG JH JI JJ JK JL JM JN JO JP JQ JR JS;\n"
                      "G,England,223,EU,14,27,52.77,1.47,0.0,G 2E M;\n"
                      "K,United States,291,NA,05,08,37.53,91.67,5.0,AA K N W;\n");
  std::string scp = "# calls heard in contests\n";
  for (const std::string& call : scpCalls) scp += call + "\n";
  if (!scpCalls.empty()) testutil::WriteFile(dir / "MASTER.SCP", scp);
}

// A QSO line of a CQ WW CW log from K1ABC (zone 05), as a logger lays it out.
inline std::string CqwwLine(const std::string& freq, const std::string& date, const std::string& time,
                            const std::string& call, const std::string& rcvdZone, const std::string& mode = "CW") {
  char line[160];
  std::snprintf(line, sizeof line, "QSO: %5s %s %s %s K1ABC         599 05     %-13s 599 %-2s", freq.c_str(),
                mode.c_str(), date.c_str(), time.c_str(), call.c_str(), rcvdZone.c_str());
  std::string s = line;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The call of the i-th station of a generated log: DL, JA and G in turn,
// each a call of its own ("DL1AA", "JA1AB", "G1AC"...).
inline std::string GeneratedCall(int i) {
  static const char* const kPrefixes[] = {"DL", "JA", "G"};
  std::string call = kPrefixes[i % 3];
  call += '1';
  call += static_cast<char>('A' + (i / 26) % 26);
  call += static_cast<char>('A' + i % 26);
  if (i >= 676) call += static_cast<char>('A' + (i / 676) % 26);
  return call;
}
inline std::string ZoneOf(const std::string& call) { return call.rfind("JA", 0) == 0 ? "25" : "14"; }

inline std::string CabrilloHeader(const std::string& contest = "CQ-WW-CW") {
  return "START-OF-LOG: 3.0\nCALLSIGN: K1ABC\nCONTEST: " + contest +
         "\nCATEGORY-OPERATOR: SINGLE-OP\nCATEGORY-BAND: ALL\nCATEGORY-MODE: CW\nCATEGORY-POWER: HIGH\n"
         "CATEGORY-ASSISTED: NON-ASSISTED\nLOCATION: CT\nCREATED-BY: test\n";
}

// The log whose summary the tests know by construction: 60 QSOs on 20m,
// one a minute from 2024-11-23 0000; a break of two and a half hours; 30 on
// 40m, one a minute from 0300; then the first two calls again on 20m at
// 0330 and 0331 (two dupes). Calls of DL, JA and G in turn.
inline std::string KnownSummaryLog() {
  std::string log = CabrilloHeader();
  char time[8];
  for (int i = 0; i < 60; ++i) {
    std::snprintf(time, sizeof time, "00%02d", i);
    log += CqwwLine("14025", "2024-11-23", time, GeneratedCall(i), ZoneOf(GeneratedCall(i))) + "\n";
  }
  for (int i = 0; i < 30; ++i) {
    std::snprintf(time, sizeof time, "03%02d", i);
    log += CqwwLine("7025", "2024-11-23", time, GeneratedCall(60 + i), ZoneOf(GeneratedCall(60 + i))) + "\n";
  }
  log += CqwwLine("14030", "2024-11-23", "0330", GeneratedCall(0), ZoneOf(GeneratedCall(0))) + "\n";
  log += CqwwLine("14030", "2024-11-23", "0331", GeneratedCall(1), ZoneOf(GeneratedCall(1))) + "\n";
  log += "END-OF-LOG:\n";
  return log;
}

// The n-th of many generated logs: its own number of QSOs, and every
// seventh log with a problem of its own (a bad zone, a dupe, a bad call,
// a line out of order...), so that the logs' lines differ.
inline std::string GeneratedLog(int n) {
  std::string log = CabrilloHeader();
  const int qsos = 20 + (n * 37) % 60;
  char time[8];
  for (int i = 0; i < qsos; ++i) {
    const int minute = i * 2;
    std::snprintf(time, sizeof time, "%02d%02d", minute / 60, minute % 60);
    const std::string call = GeneratedCall(n * 7 + i);
    std::string zone = ZoneOf(call);
    std::string shownCall = call;
    if (n % 7 == 1 && i == 5) zone = "44";
    if (n % 7 == 2 && i == 6) shownCall = GeneratedCall(n * 7);
    if (n % 7 == 3 && i == 7) shownCall = "XX";
    if (n % 7 == 4 && i == 3) std::snprintf(time, sizeof time, "0000");
    log += CqwwLine(i % 2 == 0 ? "14025" : "21025", "2024-11-23", time, shownCall, zone) + "\n";
  }
  if (n % 7 != 5) log += "END-OF-LOG:\n";
  return log;
}

}  // namespace checkfixture
