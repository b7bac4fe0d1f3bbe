// dtarvune --score: per scoring model a log whose score is known by
// construction (each QSO's points and multipliers worked out beside it),
// the contest found from CONTEST, CONTEST_ID or -c, the logs it cannot
// score, the WPX prefixes of calls, and the claims of real public logs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_fixtures.h"
#include "contest/wpx_prefix.h"
#include "test_util.h"

namespace {

using testutil::TempDir;

// A Cabrillo 3.0 log: the header's tags, then the QSO lines as given.
std::string CabLog(const std::string& contest, const std::string& call, const std::vector<std::string>& qsos,
                   const std::string& moreTags = "") {
  std::string log = "START-OF-LOG: 3.0\nCONTEST: " + contest + "\nCALLSIGN: " + call + "\n" + moreTags;
  for (const std::string& q : qsos) log += "QSO: " + q + "\n";
  return log + "END-OF-LOG:\n";
}

struct ModelCase {
  const char* what;
  std::string log;
  std::string expected;  // the whole output
};

// The header is three lines: the first QSO is line 4 (line 5 with a
// CLAIMED-SCORE).
std::vector<ModelCase> ModelCases() {
  return {
      {"CQ WW: 0 points in the own country, 2 in North America, 3 to other continents; zones and countries per band",
       CabLog("CQ-WW-CW", "K1ABC",
              {
                  "14025 CW 2024-11-23 0000 K1ABC 599 05 W1XX 599 05",     // USA: 0 points, zone 5 and K new
                  "14025 CW 2024-11-23 0001 K1ABC 599 05 W2XYZ 599 05",    // 0 points, nothing new
                  "14025 CW 2024-11-23 0002 K1ABC 599 05 VE3XYZ 599 04",   // both NA: 2, zone 4, VE
                  "14025 CW 2024-11-23 0003 K1ABC 599 05 DL1ABC 599 14",   // EU: 3, zone 14, DL
                  "14025 CW 2024-11-23 0004 K1ABC 599 05 JA1ABC 599 25",   // AS: 3, zone 25, JA
                  "14025 CW 2024-11-23 0005 K1ABC 599 05 PY1ABC 599 11",   // SA: 3, zone 11, PY
                  " 7025 CW 2024-11-23 0100 K1ABC 599 05 DL1ABC 599 14",   // 40m: 3, zone 14 and DL again
                  "14025 CW 2024-11-23 0200 K1ABC 599 05 DL1ABC 599 14",   // dupe on 20m
                  "10110 CW 2024-11-23 0201 K1ABC 599 05 G4ABC 599 14",    // 30m: no contest band
                  "14025 CW 2024-11-23 0202 K1ABC 599 05 F5ABC 599 XX",    // no zone
                  "14025 CW 2024-11-25 0100 K1ABC 599 05 OH2ABC 599 15",   // after the 48 hours
              },
              "CLAIMED-SCORE: 168\n"),
       // 14 points x (6 zones + 6 countries).
       "ww.log: score 168 (7 QSOs, 14 points, 12 multipliers); the log claims 168\n"
       "  contest CQ-WW-CW (cq-ww.toml)\n"
       "  band  mode     QSOs   points cq-zone    wae\n"
       "  40m   CW          1        3       1      1\n"
       "  20m   CW          6       11       5      5\n"
       "  total             7       14       6      6\n"
       "  line 6: W2XYZ: 0 points (same-country) and no new multiplier\n"
       "  line 12: DL1ABC: dupe of line 8\n"
       "  line 13: G4ABC: on 30m, a band the contest does not use\n"
       "  line 14: F5ABC: an exchange it cannot read: the received cq-zone \"XX\"\n"
       "  line 15: OH2ABC: out of the period (2024-11-23 0000 to 2024-11-25 0000)\n"},
      {"WPX: prefixes once; 1 in the own country, 1/2 on the continent, 3/6 between continents",
       CabLog("CQ-WPX-CW", "DL1ABC",
              {
                  "14025 CW 2024-05-25 0000 DL1ABC 599 1 DL2XYZ 599 1",    // DL: 1, DL2
                  "14025 CW 2024-05-25 0001 DL1ABC 599 2 F5ABC 599 1",     // EU: 1, F5
                  "14025 CW 2024-05-25 0002 DL1ABC 599 3 W1ABC 599 1",     // NA: 3, W1
                  " 7025 CW 2024-05-25 0100 DL1ABC 599 4 W1XYZ 599 1",     // NA on 40m: 6, W1 is no new one
                  " 7025 CW 2024-05-25 0101 DL1ABC 599 5 OH2ABC 599 1",    // EU on 40m: 2, OH2
                  "14025 CW 2024-05-25 0200 DL1ABC 599 6 K1ABC/4 599 1",   // 3, K4
                  "14025 CW 2024-05-25 0201 DL1ABC 599 7 PA/G4ABC 599 1",  // in PA: 1, PA0
                  "14025 CW 2024-05-25 0202 DL1ABC 599 8 OH2XYZ/P 599 1",  // 1, OH2 again
                  "14025 CW 2024-05-25 0203 DL1ABC 599 9 RAEM 599 1",      // Asiatic Russia's call: 3, RA0
              }),
       // 21 points x 7 prefixes.
       "wpx.log: score 147 (9 QSOs, 21 points, 7 multipliers)\n"
       "  contest CQ-WPX-CW (cq-wpx.toml)\n"
       "  band  mode     QSOs   points wpx-prefix\n"
       "  40m   CW          2        8          1\n"
       "  20m   CW          7       13          6\n"
       "  total             9       21          7\n"},
      {"ARRL DX from DX: 3 points; the 48 states and DC and the VE areas per band, only W/VE worked",
       CabLog("ARRL-DX-CW", "DL1ABC",
              {
                  "14025 CW 2024-02-17 0000 DL1ABC 599 100 W1ABC 599 MA",   // MA
                  "14025 CW 2024-02-17 0001 DL1ABC 599 100 K2ABC 599 NY",   // NY
                  "14025 CW 2024-02-17 0002 DL1ABC 599 100 W1XYZ 599 EMA",  // a section of MA: no new state
                  "14025 CW 2024-02-17 0003 DL1ABC 599 100 VE3ABC 599 ON",  // ON
                  "14025 CW 2024-02-17 0004 DL1ABC 599 100 VO1ABC 599 NF",  // NL, written NF
                  "14025 CW 2024-02-17 0005 DL1ABC 599 100 KL7ABC 599 AK",  // Alaska is DX
                  "14025 CW 2024-02-17 0006 DL1ABC 599 100 F5ABC 599 100",  // DX works no DX
                  " 7025 CW 2024-02-17 0100 DL1ABC 599 100 W1ABC 599 MA",   // 40m: MA
                  " 7025 CW 2024-02-17 0101 DL1ABC 599 100 W6ABC 599 CA",   // 40m: CA
              }),
       "dx.log: score 126 (7 QSOs, 21 points, 6 multipliers)\n"
       "  contest ARRL-DX-CW (arrl-dx.toml)\n"
       "  band  mode     QSOs   points us-states-48 arrl-dx-ve\n"
       "  40m   CW          2        6            2          0\n"
       "  20m   CW          5       15            2          2\n"
       "  total             7       21            4          2\n"
       "  line 9: KL7ABC: a QSO the contest does not score: no [[allowed]] row of arrl-dx.toml holds for it\n"
       "  line 10: F5ABC: a QSO the contest does not score: no [[allowed]] row of arrl-dx.toml holds for it\n"},
      {"ARRL DX from W/VE: DXCC entities per band, W and VE none",
       CabLog("ARRL-DX-CW", "W1ABC",
              {
                  "14025 CW 2024-02-17 0000 W1ABC 599 MA DL1ABC 599 100",  // DL
                  "14025 CW 2024-02-17 0001 W1ABC 599 MA DL2XYZ 599 KW",   // DL again
                  "14025 CW 2024-02-17 0002 W1ABC 599 MA JA1ABC 599 500",  // JA
                  "14025 CW 2024-02-17 0003 W1ABC 599 MA KH6ABC 599 100",  // Hawaii is DX
                  "14025 CW 2024-02-17 0004 W1ABC 599 MA VE3ABC 599 ON",   // W/VE works no W/VE
                  " 7025 CW 2024-02-17 0100 W1ABC 599 MA DL1ABC 599 100",  // 40m: DL
              }),
       "wdx.log: score 60 (5 QSOs, 15 points, 4 multipliers)\n"
       "  contest ARRL-DX-CW (arrl-dx.toml)\n"
       "  band  mode     QSOs   points   dxcc\n"
       "  40m   CW          1        3      1\n"
       "  20m   CW          4       12      3\n"
       "  total             5       15      4\n"
       "  line 8: VE3ABC: a QSO the contest does not score: no [[allowed]] row of arrl-dx.toml holds for it\n"},
      {"Sweepstakes: 2 points, sections once, each station once in the contest",
       CabLog("ARRL-SS-CW", "K1ABC",
              {
                  "14025 CW 2024-11-02 2100 K1ABC 1 A 72 CT W2XYZ 5 B 80 NNY",    // NNY
                  "14025 CW 2024-11-02 2101 K1ABC 2 A 72 CT W3ABC 7 A 81 EPA",    // EPA
                  " 7025 CW 2024-11-02 2200 K1ABC 3 A 72 CT W2XYZ 9 B 80 NNY",    // a dupe on another band
                  " 7025 CW 2024-11-02 2201 K1ABC 4 A 72 CT VE3ABC 9 Q 99 ONS",   // ONS
                  " 7025 CW 2024-11-02 2202 K1ABC 5 A 72 CT K2XYZ 10 Q 99 NNY",   // NNY again: once
                  " 7025 CW 2024-11-02 2203 K1ABC 6 A 72 CT K3XYZ 11 Q 99 XYZ",   // no section
                  " 7025 CW 2024-11-02 2204 K1ABC 7 A 72 CT DL1ABC 12 A 99 DX",   // W/VE works only W/VE
              }),
       "ss.log: score 24 (4 QSOs, 8 points, 3 multipliers)\n"
       "  contest ARRL-SS-CW (arrl-ss.toml)\n"
       "  band  mode     QSOs   points arrl-sections\n"
       "  40m   CW          2        4             1\n"
       "  20m   CW          2        4             2\n"
       "  total             4        8             3\n"
       "  line 6: W2XYZ: dupe of line 4\n"
       "  line 9: K3XYZ: an exchange it cannot read: the received section \"XYZ\"\n"
       "  line 10: DL1ABC: a QSO the contest does not score: no [[allowed]] row of arrl-ss.toml holds for it\n"},
      {"IARU: HQ stations and officials 1 point and a multiplier each; ITU zones; 1/3/5 points; band and mode dupes",
       CabLog("IARU-HF", "DL1ABC",
              {
                  "14025 CW 2024-07-13 1200 DL1ABC 599 28 DA0HQ 599 DARC",  // HQ: 1, DARC
                  "14025 CW 2024-07-13 1201 DL1ABC 599 28 W1AW 599 ARRL",   // HQ: 1, ARRL
                  "14025 CW 2024-07-13 1202 DL1ABC 599 28 NU1AW 599 R2",    // official: 1, R2
                  "14025 CW 2024-07-13 1203 DL1ABC 599 28 DL2XYZ 599 28",   // the own zone: 1, zone 28
                  "14025 CW 2024-07-13 1204 DL1ABC 599 28 F5ABC 599 27",    // EU: 3, zone 27
                  "14025 CW 2024-07-13 1205 DL1ABC 599 28 W1ABC 599 08",    // NA: 5, zone 8
                  " 7025 CW 2024-07-13 1300 DL1ABC 599 28 DA0HQ 599 DARC",  // 40m: 1, DARC again (no zone)
                  "14250 PH 2024-07-13 1400 DL1ABC 59 28 W1ABC 59 08",      // phone: 5, zone 8 is no new one
                  "14250 PH 2024-07-13 1401 DL1ABC 59 28 W1ABC 59 08",      // dupe
              }),
       // 18 points x (3 zones + 3 HQ + 1 official).
       "iaru.log: score 126 (8 QSOs, 18 points, 7 multipliers)\n"
       "  contest IARU-HF (iaru-hf.toml)\n"
       "  band  mode     QSOs   points itu-zone     hq official\n"
       "  40m   CW          1        1        0      1        0\n"
       "  20m   CW          6       12        3      2        1\n"
       "  20m   PH          1        5        0      0        0\n"
       "  total             8       18        3      3        1\n"
       "  line 12: W1ABC: dupe of line 11\n"},
      {"Florida QSO party from outside: counties per mode, a county station again from each county, two sessions",
       CabLog("FL-QSO-PARTY", "K1ABC",
              {
                  "14025 CW 2024-04-27 1600 K1ABC 599 MA W4ABC 599 DAD",  // CW 2, DAD
                  "14025 CW 2024-04-27 1601 K1ABC 599 MA W4ABC 599 DAD",  // dupe
                  "14025 CW 2024-04-27 1700 K1ABC 599 MA W4ABC 599 BRO",  // the same station from BRO: 2, BRO
                  "14025 CW 2024-04-27 1701 K1ABC 599 MA K4XYZ 599 DAD",  // 2, DAD again
                  "14025 CW 2024-04-27 1702 K1ABC 599 MA W1XYZ 599 MA",   // outside works outside
                  "14250 PH 2024-04-27 1800 K1ABC 59 MA W4ABC 59 DAD",    // phone 1, DAD on phone
                  "14250 PH 2024-04-28 0500 K1ABC 59 MA W4ABC 59 LEE",    // between the sessions
                  "14250 PH 2024-04-28 1300 K1ABC 59 MA W4ABC 59 LEE",    // Sunday's session: 1, LEE
              }),
       // 8 points x 4 counties (DAD, BRO on CW; DAD, LEE on phone).
       "fl.log: score 32 (5 QSOs, 8 points, 4 multipliers)\n"
       "  contest FL-QSO-PARTY (fl-qso-party.toml)\n"
       "  band  mode     QSOs   points fl-counties\n"
       "  20m   CW          3        6           2\n"
       "  20m   PH          2        2           2\n"
       "  total             5        8           4\n"
       "  line 5: W4ABC: dupe of line 4\n"
       "  line 8: W1XYZ: a QSO the contest does not score: no [[allowed]] row of fl-qso-party.toml holds for it\n"
       "  line 10: W4ABC: out of the period (2024-04-27 1600 to 2024-04-28 0200, 2024-04-28 1200 to 2024-04-28 2200)\n"},
      {"RSGB IOTA from an island: 5 points with the same reference, 15 with another island, 5 with a station "
       "not on one (which sends no reference); references per band and mode, EU005 and EU-005 one multiplier",
       CabLog("RSGB-IOTA", "G3ABC",
              {
                  "14025 CW 2024-07-27 1201 G3ABC 599 2 EU005 G4XYZ 599 7 EU005",    // the same island: 5, EU-005
                  "14025 CW 2024-07-27 1202 G3ABC 599 3 EU005 DL2XYZ 599 9 EU-042",  // another island: 15, EU-042
                  "14025 CW 2024-07-27 1203 G3ABC 599 4 EU005 G5XYZ 599 3 EU-005",   // the same: 5, no new one
                  "14025 CW 2024-07-27 1204 G3ABC 599 5 EU005 JA1ABC 599 12 AS007",  // 15, AS-007
                  " 7025 CW 2024-07-27 1300 G3ABC 599 6 EU005 JA1ABC 599 13 AS-007", // 40m: 15, AS-007
                  " 7025 CW 2024-07-27 1301 G3ABC 599 7 EU005 JA2ABC 599 14 as007",  // 15, no new one
                  "14025 CW 2024-07-27 1205 G3ABC 599 8 EU005 DL1ABC 599 21",        // not on an island: 5
                  " 7025 CW 2024-07-27 1302 G3ABC 599 9 EU005 W1XYZ 599 4",          // 40m: 5
              }),
       // 80 points x (3 references on 20m + 1 on 40m).
       "iota.log: score 320 (8 QSOs, 80 points, 4 multipliers)\n"
       "  contest RSGB-IOTA (rsgb-iota.toml)\n"
       "  band  mode     QSOs   points   iota\n"
       "  40m   CW          3       35      1\n"
       "  20m   CW          5       45      3\n"
       "  total             8       80      4\n"},
      {"RSGB IOTA from a station not on an island: 15 points with an island, 2 with a station not on one; "
       "the references of the islands worked per band and mode",
       CabLog("RSGB-IOTA", "DL1ABC",
              {
                  "14025 CW 2024-07-27 1200 DL1ABC 599 1 G3ABC 599 12 EU005",   // an island: 15, EU-005
                  "14025 CW 2024-07-27 1201 DL1ABC 599 2 F5XYZ 599 30",         // not on one: 2
                  "14025 CW 2024-07-27 1202 DL1ABC 599 3 JA1ABC 599 7 AS007",   // 15, AS-007
                  "14025 CW 2024-07-27 1203 DL1ABC 599 4 G4XYZ 599 8 EU-005",   // 15, no new one
                  " 7025 CW 2024-07-27 1300 DL1ABC 599 5 G3ABC 599 40 EU005",   // 40m: 15, EU-005
                  " 7025 CW 2024-07-27 1301 DL1ABC 599 6 W1XYZ 599 9",          // 2
                  "14250 PH 2024-07-27 1400 DL1ABC 59 7 G3ABC 59 41 EU005",     // phone: 15, EU-005 on phone
              }),
       // 79 points x (2 references on 20m CW + 1 on 40m CW + 1 on 20m phone).
       "wiota.log: score 316 (7 QSOs, 79 points, 4 multipliers)\n"
       "  contest RSGB-IOTA (rsgb-iota.toml)\n"
       "  band  mode     QSOs   points   iota\n"
       "  40m   CW          2       17      1\n"
       "  20m   CW          4       47      2\n"
       "  20m   PH          1       15      1\n"
       "  total             7       79      4\n"},
      {"EUDXC from the European Union: own country 2, another member 10, others 3 in Europe and 5 outside; "
       "membership as the exchange shows it (a region or a zone), the group listing no prefixes",
       CabLog("EUDXC", "DL1ABC",
              {
                  "14025 CW 2024-06-01 1200 DL1ABC 599 DE01 DL2XYZ 599 DE02",  // own country: 2, DL, DE02
                  "14025 CW 2024-06-01 1201 DL1ABC 599 DE01 F5XYZ 599 FR01",   // a member: 10, F, FR01
                  "14025 CW 2024-06-01 1202 DL1ABC 599 DE01 HB9XYZ 599 28",    // Europe, no member: 3, HB
                  "14025 CW 2024-06-01 1203 DL1ABC 599 DE01 JA1XYZ 599 45",    // another continent: 5, JA
                  "14025 CW 2024-06-01 1204 DL1ABC 599 DE01 W1XYZ 599 8",      // 5, K
                  "14025 CW 2024-06-01 1205 DL1ABC 599 DE01 F6XYZ 599 FR01",   // 10, nothing new
                  " 7025 CW 2024-06-01 1300 DL1ABC 599 DE01 F5XYZ 599 FR01",   // 40m: 10, F, FR01
              }),
       // 45 points x (5 countries + 2 regions on 20m, 1 + 1 on 40m).
       "eudx.log: score 405 (7 QSOs, 45 points, 9 multipliers)\n"
       "  contest EUDXC (eudxc.toml)\n"
       "  band  mode     QSOs   points   dxcc eu-regions\n"
       "  40m   CW          1       10      1          1\n"
       "  20m   CW          6       35      5          2\n"
       "  total             7       45      6          3\n"},
      {"EUDXC from outside the European Union: a member 10, own country 2, own continent 3, another 5",
       CabLog("EUDXC", "W1ABC",
              {
                  "14025 CW 2024-06-01 1200 W1ABC 599 8 DL1XYZ 599 DE01",  // a member: 10, DL, DE01
                  "14025 CW 2024-06-01 1201 W1ABC 599 8 W2XYZ 599 8",      // own country: 2, K
                  "14025 CW 2024-06-01 1202 W1ABC 599 8 VE3XYZ 599 4",     // own continent: 3, VE
                  "14025 CW 2024-06-01 1203 W1ABC 599 8 JA1XYZ 599 45",    // 5, JA
              }),
       // 20 points x (4 countries + 1 region).
       "weudx.log: score 100 (4 QSOs, 20 points, 5 multipliers)\n"
       "  contest EUDXC (eudxc.toml)\n"
       "  band  mode     QSOs   points   dxcc eu-regions\n"
       "  20m   CW          4       20      4          1\n"
       "  total             4       20      4          1\n"},
  };
}

TEST(Score, EachModelKnownByConstruction) {
  const char* const names[] = {"ww.log", "wpx.log", "dx.log", "wdx.log", "ss.log", "iaru.log", "fl.log",
                               "iota.log", "wiota.log", "eudx.log", "weudx.log"};
  const std::vector<ModelCase> cases = ModelCases();
  ASSERT_EQ(cases.size(), std::size(names));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    TempDir dir;
    checkfixture::WriteReference(dir, {});
    testutil::WriteFile(dir / names[i], cases[i].log);
    const auto r = checkfixture::RunChecked(dir, {"--score", names[i]});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, cases[i].expected + "total: 1 log, 1 scored\n");
  }
}

// The contest from an ADIF log's CONTEST_ID, from -c for a log that names
// none; a log whose contest has no rules file, or that names none, is not
// scored (exit 2), and the others still are.
TEST(Score, WhichContest) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  auto adif = [](const std::string& contestId) {
    std::string text = "made by a test\n<ADIF_VER:5>3.1.6 <EOH>\n";
    for (const char* call : {"DL1ABC", "JA1ABC"})
      text += "<CALL:" + std::to_string(std::string(call).size()) + ">" + call +
              "<QSO_DATE:8>20241123<TIME_ON:4>0010<BAND:3>20m<MODE:2>CW<STATION_CALLSIGN:5>K1ABC<RST_RCVD:3>599"
              "<CQZ:2>" + (call[0] == 'D' ? "14" : "25") + contestId + "<EOR>\n";
    return text;
  };
  testutil::WriteFile(dir / "ww.adi", adif("<CONTEST_ID:8>CQ-WW-CW"));
  testutil::WriteFile(dir / "none.adi", adif(""));
  testutil::WriteFile(dir / "other.log", CabLog("NO-SUCH-TEST", "K1ABC", {"14025 CW 2024-11-23 0000 K1ABC 599 05 DL1ABC 599 14"}));
  // Two QSOs to other continents: 6 points x (2 zones + 2 countries).
  const std::string scored =
      "  band  mode     QSOs   points cq-zone    wae\n"
      "  20m   CW          2        6       2      2\n"
      "  total             2        6       2      2\n";
  auto r = checkfixture::RunChecked(dir, {"--score", "ww.adi", "none.adi", "other.log"});
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_EQ(r.output, "ww.adi: score 24 (2 QSOs, 6 points, 4 multipliers)\n  contest CQ-WW-CW (cq-ww.toml)\n" + scored +
                          "none.adi: the log names no contest: give its -c code (dtarvune --contests lists the contests the "
                          "rules files know)\n"
                          "other.log: no rules file for the contest \"NO-SUCH-TEST\" (dtarvune --contests lists the contests "
                          "the rules files know)\n"
                          "total: 3 logs, 1 scored\n");
  r = checkfixture::RunChecked(dir, {"--score", "-cCQWW", "none.adi"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "none.adi: score 24 (2 QSOs, 6 points, 4 multipliers)\n  contest CQ-WW-CW (cq-ww.toml)\n" + scored +
                          "total: 1 log, 1 scored\n");
  // -c with one of the file's names, as a conversion takes it: its
  // Cabrillo name in any case, its ADIF CONTEST_ID; a word no file has is
  // named.
  for (const char* name : {"-cCQ-WW-CW", "-ccq-ww-cw"}) {
    r = checkfixture::RunChecked(dir, {"--score", name, "none.adi"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "none.adi: score 24 (2 QSOs, 6 points, 4 multipliers)\n  contest CQ-WW-CW (cq-ww.toml)\n" + scored +
                            "total: 1 log, 1 scored\n");
  }
  r = checkfixture::RunChecked(dir, {"--score", "-cRDXC", "none.adi"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.output.starts_with("none.adi: score ")) << r.output;
  EXPECT_NE(r.output.find("\n  contest RDXC (rdxc.toml)\n"), std::string::npos) << r.output;
  r = checkfixture::RunChecked(dir, {"--score", "-cNO-SUCH-TEST", "none.adi"});
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_EQ(r.output, "none.adi: no rules file for the contest \"NO-SUCH-TEST\" (dtarvune --contests lists the contests the "
                      "rules files know)\ntotal: 1 log, 0 scored\n");
}

TEST(Score, WpxPrefixes) {
  struct Case {
    const char* call;
    const char* prefix;
  };
  const Case cases[] = {
      {"K1ABC", "K1"},       {"WD8ABC", "WD8"},    {"LY1000A", "LY1000"}, {"HL30UN", "HL30"},  {"3DA0XYZ", "3DA0"},
      {"2E0XYZ", "2E0"},     {"4X1AB", "4X1"},     {"9A1A", "9A1"},       {"s51abc", "S51"},
      // A portable call's designator, before or after the call.
      {"N8BJQ/W1", "W1"},    {"W1/N8BJQ", "W1"},   {"N8BJQ/KH6", "KH6"},  {"PA/N8BJQ", "PA0"}, {"F/G4ABC/P", "F0"},
      // A /digit changes the number.
      {"K1ABC/4", "K4"},     {"WD8ABC/4", "WD4"},  {"RA3ABC/9", "RA9"},
      // Portable words change nothing.
      {"K1ABC/P", "K1"},     {"K1ABC/M", "K1"},    {"K1ABC/MM", "K1"},    {"OH2XYZ/QRP", "OH2"}, {"G4ABC/AM", "G4"},
      // No digit: 0 after the first two letters.
      {"XEFTJW", "XE0"},     {"RAEM", "RA0"},      {"XEFTJW/4", "XE4"},
  };
  for (const Case& c : cases) EXPECT_EQ(tarvune::WpxPrefixOf(c.call).View(), c.prefix) << c.call;
  EXPECT_EQ(tarvune::WpxPrefixOf("").size, 0);
  EXPECT_EQ(tarvune::WpxPrefixOf("/P").size, 0);
}

// The real public logs of tests/data/public-logs, scored with the country
// file of tests/data: each against its CLAIMED-SCORE. Where ours differs,
// the table says why.
struct PublicLog {
  const char* file;
  const char* claimed;
  const char* ours;  // our score
  const char* why;   // "" where ours is the claim
};

constexpr PublicLog kPublicLogs[] = {
    {"cq160-cw-2023-a65bb.log", "1815", "1815", ""},
    {"cq160-cw-2023-ad5l.log", "6084", "6084", ""},
    {"cq160-ph-2024-dd5vl.log", "4056", "4056", ""},
    {"cqwpx-cw-2009-aa9d.log", "63126", "63126", ""},
    {"cqwpx-cw-2009-ac0oj.log", "130", "130", ""},
    {"cqwpx-cw-2015-5r8sv.log", "19481", "18544",
     "the claim (253 points x 77 prefixes) is more than the 82 QSO lines can give: 3 points each is 246 at most"},
    {"cqwpx-cw-2015-8j3kgr.log", "5203", "5203", ""},
    {"cqwpx-ph-2011-4m1f.log", "2912", "2912", ""},
    {"cqwpx-ph-2011-5p5n.log", "8688", "6960",
     "the claim (181 points x 48 prefixes) is more than the 50 QSO lines can give (all on 15 and 20 m: 150 points at most)"},
    {"cqwpx-ph-2019-4i1anl.log", "2130", "2070",
     "the 30 prefixes agree; the logger has 71 points where the lines give 69 by our country file (11 Oceania "
     "stations and DX3H of the own country 1 each, 19 from Asia and NA 3 each): one QSO it counts 3 where ours gives 1"},
    {"cqww-cw-2008-4z5qq.log", "5805", "5676",
     "129 points agree (DFOHQ, a letter O for the digit 0, counted as a call); the logger has 45 multipliers, ours 44: "
     "we put DFOHQ in Germany, worked already, and it gives none; the logger's country file presumably knew no country "
     "for it and counted one"},
    {"cqww-cw-2014-7k2dod.log", "8052", "8052", ""},
    {"cqww-cw-2021-4z5oi.log", "4704", "4230",
     "the claim (98 points x 48) is 4 points and 3 multipliers more than the 32 QSO lines give, each checked by hand"},
    {"cqww-cw-2021-6k2egq.log", "1188", "1188", ""},
    {"cqww-ph-2007-5p4rt.log", "840", "840", ""},
    {"cqww-ph-2007-7n1bho.log", "5076", "5076", ""},
    {"cqww-ph-2016-2w0wod.log", "6240", "6540",
     "the claim has 104 points where the lines give 109 (60 multipliers agree): the logger's country file of 2016 "
     "differs from ours for a few European calls"},
    {"cqww-ph-2022-2e1brt.log", "6365", "6460",
     "95 points agree; the logger counts 67 multipliers, our country file 68 (one country more)"},
    {"cqwwrtty-2014-aa1ar.log", "4350", "4350", ""},
    {"cqwwrtty-2014-ji1dsu.log", "726", "513",
     "the logger wrote DX as the QTH of W7RN and VE7SV: read strictly the two QSOs count nothing (the claim is their "
     "33 points x 22)"},
    {"cqwwrtty-2020-9m4coo.log", "765", "765", ""},
    {"wae-cw-2023-al7t.log", "2156", "2156", ""},
    {"wae-rtty-2021-bv2a_3.log", "9594", "5850",
     "117 points agree; the file gives a non-European station the WAE countries alone (50 weighted), as on CW and "
     "SSB, the claim 82: RTTY's own multipliers, which our sources do not give"},
    {"wae-ssb-2022-ak9pl.log", "1770", "1770", ""},
};

TEST(Score, PublicLogsAgainstTheirClaims) {
  TempDir dir;
  testutil::CopyTestData(dir, "cty.dat", "cty.dat");
  testutil::CopyTestData(dir, "stsec.dat", "stsec.dat");
  std::size_t same = 0;
  for (const PublicLog& p : kPublicLogs) {
    SCOPED_TRACE(p.file);
    testutil::CopyTestData(dir, std::string("public-logs/") + p.file, p.file);
    const auto r = checkfixture::RunChecked(dir, {"--score", p.file});
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string first = r.output.substr(0, r.output.find('\n'));
    EXPECT_EQ(first.substr(0, first.find(" (")), std::string(p.file) + ": score " + p.ours) << r.output;
    EXPECT_TRUE(first.ends_with(std::string("; the log claims ") + p.claimed)) << first;
    EXPECT_EQ(std::string(p.claimed) == p.ours, std::string(p.why).empty()) << "a difference says why, an agreement nothing";
    if (std::string(p.claimed) == p.ours) ++same;
  }
  EXPECT_EQ(same, 15u);

  // All of them at once: each log's lines in the order given, the same
  // bytes on one worker and on four.
  std::vector<std::string> args{"--score", "-j", "1"};
  for (const PublicLog& p : kPublicLogs) args.push_back(p.file);
  const auto one = checkfixture::RunChecked(dir, args);
  args[2] = "4";
  const auto four = checkfixture::RunChecked(dir, args);
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.output, four.output);
  EXPECT_TRUE(one.output.ends_with("total: 24 logs, 24 scored\n")) << one.output;
}

}  // namespace
