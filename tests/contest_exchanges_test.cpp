// The exchange of every contest the rules files (contests/) name: for each
// Cabrillo CONTEST name, a Cabrillo 3.0 log whose first QSO line sends and
// receives what the contest's stations send (as contests.md has it) and
// passes dtarvune --check without an error, and whose second line receives
// one wrong word, which the check names at that line. A name of a rules
// file without its row here fails the test, so a new contest file comes
// with its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "check_fixtures.h"
#include "contest/contest_rules_set.h"
#include "contest/period_rule.h"
#include "logfile/calendar.h"
#include "rules_folder.h"
#include "test_util.h"

namespace {

using testutil::TempDir;
using testutil::WriteFile;

using rulesfolder::Installed;

// One QSO's other station and the exchange received from it.
struct Worked {
  const char* call;
  const char* exchange;
};

struct ExchangeRow {
  const char* contest;   // the CONTEST line's name
  const char* station;   // CALLSIGN
  const char* location;  // LOCATION
  const char* freqMode;  // the QSO line's frequency and mode words
  const char* sent;      // the exchange sent
  Worked right;          // a QSO whose received exchange is right
  Worked wrong;          // one with a wrong word in it
  const char* error;     // what the check says of the wrong one
};

// The rows, in the order of `dtarvune --contests`. The sent and received
// exchanges are those contests.md gives each contest's stations.
const std::vector<ExchangeRow>& Rows() {
  static const std::vector<ExchangeRow> kRows = {
      // All Asian: the operator's age (a YL may send 00); a non-Asian works Asia only.
      {"AADX-CW", "DL1ABC", "DX", "14025 CW", "599 45", {"JA1XYZ", "599 00"}, {"JA2XYZ", "599 4S"},
       "received \"4S\" is no age"},
      {"AADX-SSB", "JA1ABC", "DX", "14200 PH", "59 38", {"DL1XYZ", "59 61"}, {"DL2XYZ", "59 A61"},
       "received \"A61\" is no age"},
      // ARI DX: an Italian province from Italy, a serial from the others.
      {"ARI-DX", "DL1ABC", "DX", "14025 CW", "599 1", {"I2XYZ", "599 MI"}, {"I1XYZ", "599 M.I"},
       "received \"M.I\" is no province"},
      // ARRL 10: a state from W/VE, a Mexican state from XE, a serial from DX.
      {"ARRL-10", "K1ABC", "CT", "28025 CW", "599 CT", {"XE1XYZ", "599 JAL"}, {"XE2XYZ", "599 JLX"},
       "received \"JLX\" is no state of the list xe-states"},
      // ARRL 160: a section from W/VE, a report alone from DX.
      {"ARRL-160", "K1ABC", "CT", "1830 CW", "599 CT", {"DL1XYZ", "599"}, {"W1XYZ", "599 CTX"},
       "received \"CTX\" is no section of the list arrl-sections"},
      // ARRL Digital: a 4-character grid.
      {"ARRL-DIGI", "K1ABC", "CT", "14074 DG", "FN31", {"DL1XYZ", "JO62"}, {"DL2XYZ", "JS62"},
       "received \"JS62\" is no grid square"},
      // ARRL DX: the state from W/VE, the power from DX (both sides of it).
      {"ARRL-DX-CW", "K1ABC", "CT", "14025 CW", "599 CT", {"DL1XYZ", "599 KW"}, {"DL2XYZ", "599 100X"},
       "received \"100X\" is no power (watts, or K or KW)"},
      {"ARRL-DX-SSB", "DL1ABC", "DX", "14200 PH", "59 100", {"VE3XYZ", "59 ON"}, {"W1XYZ", "59 MX"},
       "received \"MX\" is no section or state of stsec.dat"},
      // Field Day: the class and the section.
      {"ARRL-FD", "K1ABC", "CT", "14250 PH", "3A CT", {"W1XYZ", "1D EMA"}, {"W2XYZ", "1D ENX"},
       "received \"ENX\" is no section of the list arrl-sections"},
      {"ARRL-FIELD-DAY", "W1ABC", "EMA", "7040 CW", "2A EMA", {"VE3XYZ", "2A ONE"}, {"VE3XYY", "A2 ONE"},
       "received \"A2\" is no Field Day class (transmitters and one of A, B, C, D, E, F)"},
      // RTTY Roundup: a state from the USA, a province from Canada, a serial
      // from KH6, KL7 and DX.
      {"ARRL-RTTY", "K1ABC", "CT", "14080 RY", "599 CT", {"KH6XYZ", "599 7"}, {"VE3XYZ", "599 OT"},
       "received \"OT\" is no province of the list ve-provinces"},
      // Sweepstakes: serial, precedence, the sender's call, check, section.
      {"ARRL-SS-CW", "K1ABC", "CT", "14025 CW", "1 A 99 CT", {"W1XYZ", "5 B 75 EMA"}, {"W2XYZ", "6 X 75 ENY"},
       "received \"X\" is no precedence (Q, A, B, U, M, S)"},
      {"ARRL-SS-SSB", "K1ABC", "CT", "14250 PH", "1 Q 99 CT", {"VE3XYZ", "12 U 68 GTA"}, {"W2XYZ", "6 M 7A ENY"},
       "received \"7A\" is no check (two digits)"},
      // The VHF contests: a 4-character grid.
      {"ARRL-VHF-JAN", "K1ABC", "CT", "50 PH", "FN31", {"W1XYZ", "FN42"}, {"W2XYZ", "FN4"},
       "received \"FN4\" is no grid square"},
      {"ARRL-VHF-JUN", "K1ABC", "CT", "144 FM", "FN31", {"W1XYZ", "FN42"}, {"W2XYZ", "F42N"},
       "received \"F42N\" is no grid square"},
      {"ARRL-VHF-SEP", "K1ABC", "CT", "432 CW", "FN31", {"W1XYZ", "FN42"}, {"W2XYZ", "FN4Z"},
       "received \"FN4Z\" is no grid square"},
      // California QSO party: a serial and a county from California, a serial
      // and a state, province or DX from the others.
      {"CA-QSO-PARTY", "K6ABC", "SCV", "14025 CW", "1 SCLA", {"W1XYZ", "5 CT"}, {"W2XYZ", "6 C.T"},
       "received \"C.T\" is no county or state, province or country prefix"},
      {"NCCC-CQP", "W1ABC", "CT", "14250 PH", "1 CT", {"K6XYZ", "5 MARN"}, {"K6XYY", "6 MARN LA"},
       "the received exchange \"6 MARN LA\" has 3 words where CA-QSO-PARTY's has 2 (serial number, county)"},
      // CQ 160: a state from the USA, a province from Canada, a CQ zone from the others.
      {"CQ-160-CW", "K1ABC", "CT", "1830 CW", "599 CT", {"VE3XYZ", "599 ON"}, {"JA1XYZ", "599 41"},
       "received \"41\" is no CQ zone (1-40)"},
      {"CQ-160-SSB", "DL1ABC", "DX", "1840 PH", "59 14", {"W1XYZ", "59 MA"}, {"W2XYZ", "59 M4"},
       "received \"M4\" is no state of the list us-states-48"},
      // CQ-M: report and serial.
      {"CQ-M", "DL1ABC", "DX", "14025 CW", "599 1", {"UA3XYZ", "599 5"}, {"UA3XYY", "599 5A"},
       "received \"5A\" is no serial number"},
      // WPX: report and serial (leading zeros or none).
      {"CQ-WPX-CW", "K1ABC", "CT", "14025 CW", "599 1", {"DL1XYZ", "599 1234"}, {"DL2XYZ", "5N9 12"},
       "received \"5N9\" is no report (an RST or a dB report)"},
      {"CQ-WPX-RTTY", "K1ABC", "CT", "14080 RY", "599 001", {"DL1XYZ", "599 012"}, {"DL2XYZ", "599 O12"},
       "received \"O12\" is no serial number"},
      {"CQ-WPX-SSB", "K1ABC", "CT", "14250 PH", "59 1", {"DL1XYZ", "59 12"}, {"DL2XYZ", "59 I2"},
       "received \"I2\" is no serial number"},
      // CQ WW: report and CQ zone.
      {"CQ-WW-CW", "K1ABC", "CT", "14025 CW", "599 05", {"DL1XYZ", "599 14"}, {"DL2XYZ", "599 0"},
       "received \"0\" is no CQ zone (1-40)"},
      // WW Digi (also named CQ-WW-DIGI): a 4-character grid.
      {"CQ-WW-DIGI", "K1ABC", "CT", "14074 DG", "FN31", {"DL1XYZ", "JO62"}, {"DL2XYZ", "JO6"},
       "received \"JO6\" is no grid square"},
      // CQ WW RTTY: zone and state or VE area from W/VE, zone from the others.
      {"CQ-WW-RTTY", "K1ABC", "CT", "14080 RY", "599 05 CT", {"W1XYZ", "599 05 MA"}, {"VE3XYZ", "599 4X ON"},
       "received \"4X\" is no CQ zone (1-40)"},
      {"CQ-WW-SSB", "DL1ABC", "DX", "14250 PH", "59 14", {"JA1XYZ", "59 25"}, {"JA2XYZ", "59 41"},
       "received \"41\" is no CQ zone (1-40)"},
      // CW Open: serial and name.
      {"CW-OPEN", "K1ABC", "CT", "14025 CW", "1 BOB", {"DL1XYZ", "5 HANS"}, {"DL2XYZ", "5X HANS"},
       "received \"5X\" is no serial number"},
      // CWT: name and member number from members, name and SPC from the others.
      {"CW-OPS", "K1ABC", "CT", "14025 CW", "BOB 1234", {"DL1XYZ", "HANS 567"}, {"DL2XYZ", "HANS 5-6"},
       "received \"5-6\" is no member number or state, province or country prefix"},
      {"CW-OPS-CWT", "K1ABC", "CT", "14025 CW", "BOB 1234", {"W1XYZ", "JOE MA"}, {"W2XYZ", "JOE M.A"},
       "received \"M.A\" is no member number or state, province or country prefix"},
      {"CWOPS-OPEN", "K1ABC", "CT", "7025 CW", "1 BOB", {"DL1XYZ", "5 HANS"}, {"DL2XYZ", "5 HANS JOE"},
       "the received exchange \"5 HANS JOE\" has 3 words where CW-OPEN's has 2 (serial number, name)"},
      // WAE: report and serial; Europe works the others.
      {"DARC-WAEDC-CW", "DL1ABC", "DX", "14025 CW", "599 1", {"W1XYZ", "599 5"}, {"W2XYZ", "599 5O"},
       "received \"5O\" is no serial number"},
      {"DARC-WAEDC-RTTY", "DL1ABC", "DX", "14080 RY", "599 1", {"DL2XYZ", "599 12"}, {"DL3XYZ", "599 1.2"},
       "received \"1.2\" is no serial number"},
      {"DARC-WAEDC-SSB", "K1ABC", "CT", "14250 PH", "59 1", {"DL1XYZ", "59 5"}, {"DL2XYZ", "59 S"},
       "received \"S\" is no serial number"},
      // King of Spain: a province from Spain, a serial from the others.
      {"EA-MAJESTAD-CW", "DL1ABC", "DX", "14025 CW", "599 1", {"EA1XYZ", "599 M"}, {"EA2XYZ", "599 M."},
       "received \"M.\" is no province"},
      {"EA-MAJESTAD-SSB", "EA1ABC", "M", "14250 PH", "59 M", {"DL1XYZ", "59 5"}, {"DL2XYZ", "59 M.5"},
       "received \"M.5\" is no serial number"},
      // EU DX: a region from a member country of the European Union, an ITU zone from the others.
      {"EU-HF", "DL1ABC", "DX", "14025 CW", "599 85", {"OK1XYZ", "599 72"}, {"OK2XYZ", "599 1972"},
       "received \"1972\" is no check (two digits)"},
      {"EUDXC", "DL1ABC", "DX", "14025 CW", "599 DE01", {"W1XYZ", "599 8"}, {"W2XYZ", "599 9.1"},
       "received \"9.1\" is no region or ITU zone (1-90)"},
      // European HF Championship: the year of the first licence's last two digits.
      {"EUHFC", "DL1ABC", "DX", "14250 PH", "59 85", {"OK1XYZ", "59 01"}, {"OK2XYZ", "59 1"},
       "received \"1\" is no check (two digits)"},
      // Florida QSO party: a county from Florida, a state, province or DX prefix from the others.
      {"FCG-FQP", "K4ABC", "NFL", "14025 CW", "599 ORA", {"W1XYZ", "599 CT"}, {"W2XYZ", "599 C.T"},
       "received \"C.T\" is no county or state, province or country prefix"},
      {"FL-QSO-PARTY", "W1ABC", "CT", "14250 PH", "59 CT", {"K4XYZ", "59 DAD"}, {"K4XYY", "59 DA D"},
       "the received exchange \"59 DA D\" has 3 words where FL-QSO-PARTY's has 2 (report, county)"},
      // HA DX: a county from Hungary, a serial from the others.
      {"HA-DX", "DL1ABC", "DX", "14025 CW", "599 1", {"HA1XYZ", "599 VA"}, {"HA2XYZ", "599 VX"},
       "received \"VX\" is no county of the list ha-counties"},
      // Helvetia: a canton from Switzerland, a serial from the others.
      {"HELVETIA", "DL1ABC", "DX", "14025 CW", "599 1", {"HB9XYZ", "599 ZH"}, {"HB9XYY", "599 Z.H"},
       "received \"Z.H\" is no canton"},
      // IARU: an ITU zone, a society from HQ stations, AC, R1 to R3 from officials.
      {"IARU-HF", "K1ABC", "CT", "14025 CW", "599 8", {"DL0XYZ", "599 R1"}, {"DL1XYZ", "599 91"},
       "received \"91\" is no ITU zone (1-90) or society"},
      // ICWC MST: name and serial.
      {"ICWC-MST", "K1ABC", "CT", "14025 CW", "BOB 1", {"DL1XYZ", "HANS 5"}, {"DL2XYZ", "HANS 5X"},
       "received \"5X\" is no serial number"},
      // JIDX: a prefecture from Japan, a CQ zone from the others.
      {"JIDX-CW", "K1ABC", "CT", "14025 CW", "599 5", {"JA1XYZ", "599 10"}, {"JA2XYZ", "599 #10"},
       "received \"#10\" is no prefecture"},
      {"JIDX-SSB", "JA1ABC", "DX", "14250 PH", "59 10", {"W1XYZ", "59 5"}, {"W2XYZ", "59 #4"},
       "received \"#4\" is no CQ zone (1-40)"},
      // K1USN SST: name and SPC.
      {"K1USNSST", "K1ABC", "CT", "7040 CW", "BOB CT", {"DL1XYZ", "HANS DL"}, {"DL2XYZ", "HANS 12"},
       "received \"12\" is no state, province or country prefix"},
      {"KING-OF-SPAIN-CW", "DL1ABC", "DX", "7025 CW", "599 1", {"EA3XYZ", "599 B"}, {"EA3XYY", "599 B B"},
       "the received exchange \"599 B B\" has 3 words where EA-MAJESTAD-CW's has 2 (report, province)"},
      // LZ DX: a district from Bulgaria, an ITU zone from the others.
      {"LZ-DX", "DL1ABC", "DX", "14025 CW", "599 28", {"LZ1XYZ", "599 SO"}, {"LZ2XYZ", "599 S.O"},
       "received \"S.O\" is no district"},
      // Ohio QSO party: a county from Ohio, a state, province or DX from the others.
      {"MRRC-OhQP", "W8ABC", "OH", "14025 CW", "599 FRAN", {"W1XYZ", "599 CT"}, {"W2XYZ", "599 C.T"},
       "received \"C.T\" is no county or state, province or country prefix"},
      // OK1WC memorial: report and serial.
      {"MWC", "OK1ABC", "DX", "3540 CW", "599 1", {"OK2XYZ", "599 5"}, {"OK2XYY", "599 five"},
       "received \"five\" is no serial number"},
      // NA Sprint: serial, name, location.
      {"NA-SPRINT-CW", "K1ABC", "CT", "14025 CW", "1 BOB CT", {"W1XYZ", "5 JOE MA"}, {"W2XYZ", "5 JOE M.A"},
       "received \"M.A\" is no location (a state, province or country prefix)"},
      {"NA-SPRINT-RTTY", "K1ABC", "CT", "14080 RY", "1 BOB CT", {"VE3XYZ", "5 JOE ON"}, {"W2XYZ", "X JOE NY"},
       "received \"X\" is no serial number"},
      {"NA-SPRINT-SSB", "K1ABC", "CT", "14250 PH", "1 BOB CT", {"XE1XYZ", "5 JUAN XE"}, {"W2XYZ", "5 JOE"},
       "the received exchange \"5 JOE\" has 2 words where NA-SPRINT-SSB's has 3 (serial number, name, location (a state, province or country prefix))"},
      // NAQP: name and location from North America, a name alone from the others.
      {"NAQP-CW", "K1ABC", "CT", "14025 CW", "BOB CT", {"W1XYZ", "JOE MA"}, {"W2XYZ", "JOE N.Y"},
       "received \"N.Y\" is no location (a state, province or country prefix)"},
      {"NAQP-RTTY", "K1ABC", "CT", "14080 RY", "BOB CT", {"DL1XYZ", "HANS"}, {"W2XYZ", "JOE NY X"},
       "the received exchange \"JOE NY X\" has 3 words where NAQP-RTTY's has 2 (name, location (a state, province or country prefix))"},
      {"NAQP-SSB", "K1ABC", "CT", "14250 PH", "BOB CT", {"VE3XYZ", "JOE ON"}, {"W2XYZ", "JOE 12"},
       "received \"12\" is no location (a state, province or country prefix)"},
      // New York QSO party: a county from New York, a state, province or DX from the others.
      {"NY-QSO-PARTY", "W1ABC", "CT", "14025 CW", "599 CT", {"W2XYZ", "599 ALB"}, {"W2XYY", "599 AL.B"},
       "received \"AL.B\" is no county or state, province or country prefix"},
      // Oceania DX: report and serial.
      {"OCEANIA-DX-CW", "K1ABC", "CT", "14025 CW", "599 1", {"VK2XYZ", "599 5"}, {"VK3XYZ", "599 5 A"},
       "the received exchange \"599 5 A\" has 3 words where OCEANIA-DX-CW's has 2 (report, serial number)"},
      {"OCEANIA-DX-SSB", "VK2ABC", "DX", "14250 PH", "59 1", {"ZL1XYZ", "59 5"}, {"ZL2XYZ", "5 9"},
       "received \"5\" is no report (an RST or a dB report)"},
      // OK-OM DX: a district from OK and OM, a serial from the others.
      {"OK-OM-DX", "DL1ABC", "DX", "14025 CW", "599 1", {"OK1XYZ", "599 BPZ"}, {"OK1XYY", "599 B.PZ"},
       "received \"B.PZ\" is no district"},
      {"OK1WC", "OK1ABC", "DX", "7025 CW", "599 1", {"OM2XYZ", "599 5"}, {"OM2XYY", "599 -5"},
       "received \"-5\" is no serial number"},
      {"OK1WC-MEMORIAL", "OK1ABC", "DX", "3540 CW", "599 1", {"OK2XYZ", "599 5"}, {"OK2XYY", "5999 5"},
       "received \"5999\" is no report (an RST or a dB report)"},
      {"OKOM", "OK1ABC", "DX", "14025 CW", "599 BPZ", {"DL1XYZ", "599 5"}, {"DL2XYZ", "599 #5"},
       "received \"#5\" is no serial number"},
      // PACC: a province from the Netherlands, a serial from the others.
      {"PACC", "DL1ABC", "DX", "14025 CW", "599 1", {"PA1XYZ", "599 ZH"}, {"PA2XYZ", "599 ZX"},
       "received \"ZX\" is no province of the list pa-provinces"},
      // RAC: a province from Canada, a serial from the others.
      {"RAC", "K1ABC", "CT", "14250 PH", "59 1", {"VE3XYZ", "59 ON"}, {"VE2XYZ", "59 PQ"},
       "received \"PQ\" is no province of the list rac-provinces"},
      {"RAC CANADA DAY", "VE3ABC", "ON", "14025 CW", "599 ON", {"DL1XYZ", "599 5"}, {"DL2XYZ", "599 X5"},
       "received \"X5\" is no serial number"},
      {"RAC CANADA WINTER", "VE3ABC", "ON", "7040 PH", "59 ON", {"VE7XYZ", "59 BC"}, {"VE7XYY", "59 B.C"},
       "received \"B.C\" is no province of the list rac-provinces"},
      // Russian DX: an oblast from Russia, a serial from the others.
      {"RDXC", "DL1ABC", "DX", "14025 CW", "599 1", {"UA3XYZ", "599 MA"}, {"UA3XYY", "599 M.A"},
       "received \"M.A\" is no oblast"},
      // REF: a department or an overseas prefix from France, a serial from the others.
      {"REF-CW", "DL1ABC", "DX", "14025 CW", "599 1", {"F5XYZ", "599 75"}, {"F5XYY", "599 7.5"},
       "received \"7.5\" is no department"},
      {"REF-SSB", "DL1ABC", "DX", "14250 PH", "59 1", {"F6XYZ", "59 2A"}, {"F6XYY", "59 2.A"},
       "received \"2.A\" is no department"},
      // RSGB IOTA: report, serial and the IOTA reference of an island station.
      {"RSGB-IOTA", "G3ABC", "EU005", "14025 CW", "599 1 EU005", {"DL1XYZ", "599 5"}, {"DL2XYZ", "599 5 XX005"},
       "received \"XX005\" is no IOTA reference (EU-005)"},
      // SAC: report and serial; Scandinavia works the others.
      {"SAC-CW", "DL1ABC", "DX", "14025 CW", "599 1", {"SM5XYZ", "599 5"}, {"SM5XYY", "599 5B"},
       "received \"5B\" is no serial number"},
      {"SAC-SSB", "SM5ABC", "DX", "14250 PH", "59 1", {"DL1XYZ", "59 5"}, {"DL2XYZ", "59 B"},
       "received \"B\" is no serial number"},
      // SP DX: a province letter from Poland, a serial from the others.
      {"SP-DX", "DL1ABC", "DX", "14025 CW", "599 1", {"SP5XYZ", "599 W"}, {"SP5XYY", "599 A"},
       "received \"A\" is no province of the list sp-provinces"},
      {"SPDXC", "SP5ABC", "DX", "14250 PH", "59 W", {"DL1XYZ", "59 5"}, {"DL2XYZ", "59 W5"},
       "received \"W5\" is no serial number"},
      {"SPDXContest", "DL1ABC", "DX", "7025 CW", "599 1", {"SP9XYZ", "599 K"}, {"SP9XYY", "599 KK"},
       "received \"KK\" is no province of the list sp-provinces"},
      // Stew Perry: a 4-character grid.
      {"STEW-PERRY", "K1ABC", "CT", "1830 CW", "FN31", {"W1XYZ", "FN42"}, {"W2XYZ", "FN4"},
       "received \"FN4\" is no grid square"},
      // UBA DX: report and serial, and a province from Belgium.
      {"UBA-DX-CW", "DL1ABC", "DX", "14025 CW", "599 1", {"ON4XYZ", "599 5 AN"}, {"ON4XYY", "599 5 AX"},
       "received \"AX\" is no province of the list uba-provinces"},
      {"UBA-DX-SSB", "DL1ABC", "DX", "14250 PH", "59 1", {"ON5XYZ", "59 5 WV"}, {"ON5XYY", "59 5 W"},
       "received \"W\" is no province of the list uba-provinces"},
      // UK/EI DX: report and serial, and a district from the UK and Ireland.
      {"UKEIDX", "DL1ABC", "DX", "14025 CW", "599 1", {"G3XYZ", "599 5 LN"}, {"G3XYY", "599 5 L.N"},
       "received \"L.N\" is no district"},
      {"WAE-CW", "K1ABC", "CT", "14025 CW", "599 1", {"DL1XYZ", "599 5"}, {"DL2XYZ", "599 #5"},
       "received \"#5\" is no serial number"},
      {"WAE-RTTY", "K1ABC", "CT", "14080 RY", "599 1", {"W1XYZ", "599 5"}, {"W2XYZ", "599 S5"},
       "received \"S5\" is no serial number"},
      {"WAE-SSB", "DL1ABC", "DX", "14250 PH", "59 1", {"JA1XYZ", "59 5"}, {"JA2XYZ", "59 5X"},
       "received \"5X\" is no serial number"},
      // WAG: a DOK (or NM) from Germany, a serial from the others.
      {"WAG", "K1ABC", "CT", "14025 CW", "599 1", {"DL1XYZ", "599 B36"}, {"DL2XYZ", "599 B.36"},
       "received \"B.36\" is no DOK"},
      // Winter Field Day: the class and the section (MX from Mexico, DX from the others).
      {"WFD", "K1ABC", "CT", "14025 CW", "1H CT", {"W1XYZ", "2O EMA"}, {"W2XYZ", "2O ENX"},
       "received \"ENX\" is no section of the list arrl-sections"},
      {"WFDA-CONTEST", "K1ABC", "CT", "14250 PH", "1H CT", {"DL1XYZ", "1H DX"}, {"W2XYZ", "O2 ENY"},
       "received \"O2\" is no Field Day class (transmitters and one of H, I, O, M)"},
      // WRTC: report and ITU zone.
      {"WRTC", "DL1ABC", "DX", "14025 CW", "599 28", {"K1XYZ", "599 8"}, {"K2XYZ", "599 91"},
       "received \"91\" is no ITU zone (1-90)"},
      {"WRTC-2026", "DL1ABC", "DX", "14250 PH", "59 28", {"JA1XYZ", "59 45"}, {"JA2XYZ", "59 0"},
       "received \"0\" is no ITU zone (1-90)"},
      {"WW-DIGI", "DL1ABC", "DX", "14074 DG", "JO62", {"K1XYZ", "FN31"}, {"K2XYZ", "FN3I"},
       "received \"FN3I\" is no grid square"},
      // YO DX: a county from Romania, a serial from the others.
      {"YO-DX-HF", "DL1ABC", "DX", "14025 CW", "599 1", {"YO3XYZ", "599 BU"}, {"YO3XYY", "599 B.U"},
       "received \"B.U\" is no county"},
  };
  return kRows;
}

// The date and time of a QSO in the name's period in 2024 (its first
// session's start), or 2024-06-01 1200 where its sponsor announces it.
std::string PeriodTime(const std::string& contest) {
  int64_t start = 1717243200;  // 2024-06-01 1200
  const tarvune::NamedRules named = Installed().FindByCabrillo(contest);
  if (named.name != nullptr && !named.name->periods.empty())
    if (const std::optional<int64_t> s = tarvune::PeriodStart(named.name->periods.front(), 2024)) start = *s;
  const tarvune::UtcTime t = tarvune::BreakUtc(start);
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d%02d", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

std::string QsoLine(const ExchangeRow& row, const std::string& when, const Worked& worked) {
  return std::string("QSO: ") + row.freqMode + " " + when + " " + row.station + " " + row.sent + " " + worked.call + " " +
         worked.exchange + "\n";
}

// The header's lines before the QSO lines.
constexpr int kHeaderLines = 11;

std::string Log(const ExchangeRow& row) {
  const std::string when = PeriodTime(row.contest);
  std::string log = "START-OF-LOG: 3.0\nCONTEST: " + std::string(row.contest) + "\nCALLSIGN: " + row.station +
                    "\nLOCATION: " + row.location +
                    "\nCATEGORY-OPERATOR: SINGLE-OP\nCATEGORY-ASSISTED: NON-ASSISTED\nCATEGORY-BAND: ALL\n"
                    "CATEGORY-POWER: LOW\nCATEGORY-TRANSMITTER: ONE\nCLUB: a club\nCREATED-BY: test\n";
  return log + QsoLine(row, when, row.right) + QsoLine(row, when, row.wrong) + "END-OF-LOG:\n";
}

// Each name of the rules files has its row: a new contest file, or a new
// name of one, needs its row here.
TEST(ContestExchanges, EveryCabrilloNameOfTheRulesFilesHasItsRow) {
  const tarvune::ContestRulesSet& set = Installed();
  ASSERT_FALSE(set.Contests().empty());
  std::set<std::string> rows;
  for (const ExchangeRow& row : Rows()) EXPECT_TRUE(rows.insert(row.contest).second) << row.contest << " twice";
  std::set<std::string> names;
  for (const tarvune::ContestRules& c : set.Contests())
    for (const tarvune::ContestName& n : c.names) {
      if (!n.cabrillo.empty()) names.insert(n.cabrillo);
      for (const std::string& a : n.aliases) names.insert(a);
    }
  for (const std::string& name : names)
    EXPECT_TRUE(rows.contains(name)) << name << " (" << set.FindByCabrillo(name).contest->file << ") has no row";
  for (const std::string& row : rows) EXPECT_TRUE(names.contains(row)) << row << " is no name of a rules file";
}

// The right exchange passes; the wrong word is an error at its line, and
// the only one of the log.
TEST(ContestExchanges, TheRightExchangePassesAndAWrongWordIsNamed) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  for (const ExchangeRow& row : Rows()) {
    SCOPED_TRACE(row.contest);
    WriteFile(dir / "t.log", Log(row));
    const testutil::RunResult r = checkfixture::RunChecked(dir, {"--check", "t.log"});
    std::vector<std::string> problems;
    for (const std::string& line : checkfixture::ProblemLines(r.output))
      if (line.find(" error ") != std::string::npos || line.find(" exchange: ") != std::string::npos)
        problems.push_back(line);
    const std::string at = "t.log:" + std::to_string(kHeaderLines + 2) + ": error exchange: ";
    EXPECT_EQ(problems, std::vector<std::string>{at + row.error}) << r.output;
  }
}

}  // namespace
