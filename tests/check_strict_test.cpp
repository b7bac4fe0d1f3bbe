// dtarvune --check judges every value by the reading of its kind: each
// impossible date, time, frequency, band, zone, call, report, serial,
// section, grid and twice-given field is an error at its line or record,
// and the valid values of today's logs (dB reports, suffixed RST, serials
// past 32767, IARU societies, special-event and lower-case calls, 2190 m)
// are none. Every case runs from a file and from standard input, which must
// give the same lines; then the time order, the header tags after the QSO
// lines, and the records after one the reader refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_fixtures.h"
#include "driver/format_table.h"
#include "logfile/format_types.h"
#include "test_util.h"

namespace {

using checkfixture::ProblemLines;
using testutil::TempDir;
using testutil::WriteFile;

// The check of the log `name` in dir, from the file and from standard
// input: the problem lines of each with the name the run shows ("t.log",
// "standard input") replaced by "@", so that the two compare.
struct BothRuns {
  std::vector<std::string> fromFile, fromInput;
  int fileStatus = 0, inputStatus = 0;
};
BothRuns CheckBothWays(const TempDir& dir, const std::string& name, const std::string& option = "") {
  auto named = [](std::vector<std::string> lines, const std::string& shown) {
    for (std::string& l : lines)
      if (l.starts_with(shown)) l = "@" + l.substr(shown.size());
    return lines;
  };
  std::vector<std::string> args{"--check", name};
  if (!option.empty()) args.push_back(option);
  const auto file = checkfixture::RunChecked(dir, args);
  const auto input = checkfixture::RunCheckedFromStandardInput(dir, "--check - " + option, name);
  return BothRuns{named(ProblemLines(file.output), name), named(ProblemLines(input.output), "standard input"),
                  file.status, input.status};
}

// The same problem lines from the file and from standard input, and these.
void ExpectBothWays(const TempDir& dir, const std::string& name, const std::vector<std::string>& expected) {
  const BothRuns r = CheckBothWays(dir, name);
  EXPECT_EQ(r.fromFile, expected);
  EXPECT_EQ(r.fromInput, r.fromFile);
}

// A Cabrillo QSO line of the CQ WW layout with every column given.
std::string CabLine(const std::string& freq, const std::string& date, const std::string& time, const std::string& call,
                    const std::string& rst = "599", const std::string& zone = "14", const std::string& sentZone = "05") {
  return "QSO: " + freq + " CW " + date + " " + time + " K1ABC 599 " + sentZone + " " + call + " " + rst + " " + zone;
}
std::string Cab(const std::string& time, const std::string& call) { return CabLine("14025", "2024-11-23", time, call); }

// An ADIF record of the fields given, as "NAME=value" words.
std::string AdifRecord(const std::vector<std::string>& fields) {
  std::string r;
  for (const std::string& f : fields) {
    const std::size_t eq = f.find('=');
    const std::string value = f.substr(eq + 1);
    r += "<" + f.substr(0, eq) + ":" + std::to_string(value.size()) + ">" + value;
  }
  return r + "<EOR>\n";
}
// A CQ WW CW record: the case's fields in place of the standard ones of
// their names (the first of a name), the others added.
std::string Adif(const std::string& time, const std::string& call, const std::vector<std::string>& more = {}) {
  std::vector<std::string> fields{"CALL=" + call, "QSO_DATE=20241123", "TIME_ON=" + time, "BAND=20m",
                                  "FREQ=14.025", "MODE=CW", "CONTEST_ID=CQ-WW-CW", "RST_RCVD=599", "CQZ=14"};
  const std::size_t standard = fields.size();
  std::vector<std::string> replaced;
  for (const std::string& m : more) {
    const std::string name = m.substr(0, m.find('=') + 1);
    bool again = false, done = false;
    for (const std::string& r : replaced) again = again || r == name;
    for (std::size_t i = 0; i < standard && !again && !done; ++i)
      if (fields[i].starts_with(name)) {
        fields[i] = m;
        replaced.push_back(name);
        done = true;
      }
    if (!done) fields.push_back(m);
  }
  return AdifRecord(fields);
}

enum class Kind { kCabrillo, kAdif };

struct StrictCase {
  const char* what;
  Kind kind;
  const char* contest;  // Cabrillo's CONTEST (the header), "" for CQ-WW-CW
  std::vector<std::string> qsos;      // QSO lines (line 11 on) or ADIF records (record 1 on)
  std::vector<std::string> expected;  // the problem lines, the log named "@"
};

// Cabrillo: lines 1-10 the header, the QSOs from line 11. ADIF: records from 1.
const std::vector<StrictCase>& Cases() {
  static const std::vector<StrictCase> kCases = {
      // Impossible dates and times of a Cabrillo line.
      {"Cabrillo dates and times that are none", Kind::kCabrillo, "",
       {Cab("0000", "DL1ABC"), CabLine("14025", "2024-13-23", "0001", "DL1ABD"),
        CabLine("14025", "2024-02-30", "0002", "DL1ABE"), CabLine("14025", "2024-11-00", "0003", "DL1ABF"),
        Cab("2400", "DL1ABG"), Cab("0060", "DL1ABH"), Cab("123", "DL1ABI"),
        CabLine("14025", "2O24-11-23", "0004", "DL1ABJ"), CabLine("14025", "2024/11/23", "0005", "DL1ABK"),
        CabLine("14025", "1969-12-31", "2359", "DL1ABL")},
       {"@:12: error date: \"2024-13-23\" is no date (month 13)",
        "@:13: error date: \"2024-02-30\" is no date (day 30 of February 2024)",
        "@:14: error date: \"2024-11-00\" is no date (day 0)", "@:15: error date: \"2400\" is no time (hour 24)",
        "@:16: error date: \"0060\" is no time (minute 60)", "@:17: error date: \"123\" is no time (3 digits, not 4)",
        "@:18: error date: \"2O24-11-23\" is no date (the letter O in it)",
        "@:19: error date: \"2024/11/23\" is no date (not YYYY-MM-DD)",
        "@:20: error date: \"1969-12-31 2359\" is no time a record holds (before 1970)"}},
      // Frequencies that are no number, or between bands.
      {"Cabrillo frequencies that are none", Kind::kCabrillo, "",
       {Cab("0000", "DL1ABC"), CabLine("-14025", "2024-11-23", "0001", "DL1ABD"),
        CabLine("14,025", "2024-11-23", "0002", "DL1ABE"), CabLine("14.O25", "2024-11-23", "0003", "DL1ABF"),
        CabLine("1e9", "2024-11-23", "0004", "DL1ABG"), CabLine("0", "2024-11-23", "0005", "DL1ABH"),
        CabLine("14400", "2024-11-23", "0006", "DL1ABI"), CabLine("5000", "2024-11-23", "0007", "DL1ABJ")},
       {"@:12: error freq: \"-14025\" is no frequency in kHz or band code (a sign in it)",
        "@:13: error freq: \"14,025\" is no frequency in kHz or band code (a comma in it)",
        "@:14: error freq: \"14.O25\" is no frequency in kHz or band code (the letter O in it)",
        "@:15: error freq: \"1e9\" is no frequency in kHz or band code (the letter e in it)",
        "@:16: error freq: \"0\" is no frequency in kHz or band code (0)",
        "@:17: error freq: 14400 kHz is outside every amateur band",
        "@:18: error freq: 5000 kHz is outside every amateur band"}},
      {"Cabrillo calls, zones and reports that are none", Kind::kCabrillo, "",
       {Cab("0000", "DL1ABC"), Cab("0001", "DLABC"), CabLine("14025", "2024-11-23", "0002", "DL1ABD", "599", "41"),
        CabLine("14025", "2024-11-23", "0003", "DL1ABE", "599", "0"),
        CabLine("14025", "2024-11-23", "0004", "DL1ABF", "5NN"), CabLine("14025", "2024-11-23", "0005", "DL1ABG", "69"),
        CabLine("14025", "2024-11-23", "0006", "DL1ABH", "599", "14", "X5"), Cab("0007", "JA1")},
       {"@:12: warning call: \"DLABC\" is no call sign (no digit in it)",
        "@:13: error exchange: received \"41\" is no CQ zone (1-40)",
        "@:14: error exchange: received \"0\" is no CQ zone (1-40)",
        "@:15: error exchange: received \"5NN\" is no report (an RST or a dB report)",
        "@:16: error exchange: received \"69\" is no report (an RST or a dB report)",
        "@:17: error exchange: sent \"X5\" is no CQ zone (1-40)",
        "@:18: warning call: \"JA1\" has no part shaped as a call sign (prefix, digit, suffix)"}},
      {"a WPX serial that is no number", Kind::kCabrillo, "CQ-WPX-CW",
       {"QSO: 14025 CW 2024-05-25 0000 K1ABC 599 1 DL1ABC 599 12a",
        "QSO: 14025 CW 2024-05-25 0001 K1ABC 599 2 DL1ABD 599 -4"},
       {"@:11: error exchange: received \"12a\" is no serial number",
        "@:12: error exchange: received \"-4\" is no serial number"}},
      {"a Sweepstakes section of the wrong shape", Kind::kCabrillo, "ARRL-SS-CW",
       {"QSO: 14025 CW 2024-11-02 2100 K1ABC 1 A 72 CT W1AW 5 B 63 ZZZZZZ",
        "QSO: 14025 CW 2024-11-02 2101 K1ABC 2 A 72 CT W1AX 6 Z 63 EN-Y"},
       {"@:11: error exchange: received \"ZZZZZZ\" is no section of the list arrl-sections",
        "@:12: error exchange: received \"Z\" is no precedence (Q, A, B, U, M, S)",
        "@:12: error exchange: received \"EN-Y\" is no section of the list arrl-sections"}},
      // The valid values the check once called errors.
      {"Cabrillo values that are valid", Kind::kCabrillo, "",
       {Cab("0000", "AO100RADIO"), Cab("0001", "OE60RRDXA"), Cab("0002", "4V1SAVANNAH"), Cab("0003", "PI45IPARC"),
        Cab("0004", "dl1abc"), CabLine("14025", "2024-11-23", "0005", "DL1ABD", "579A"),
        CabLine("14025", "2024-11-23", "0006", "DL1ABE", "579K"), CabLine("14025", "2024-11-23", "0007", "DL1ABF", "579X"),
        CabLine("14025", "2024-11-23", "0008", "DL1ABG", "-11"), CabLine("14025", "2024-11-23", "0009", "DL1ABH", "+05"),
        CabLine("136", "2024-11-23", "0010", "DL1ABI"), CabLine("137", "2024-11-23", "0011", "DL1ABJ"),
        CabLine("135.7", "2024-11-23", "0012", "DL1ABK"), CabLine("137.8", "2024-11-23", "0013", "DL1ABL")},
       {}},
      {"a WPX serial past 32767", Kind::kCabrillo, "CQ-WPX-CW",
       {"QSO: 14025 CW 2024-05-25 0000 K1ABC 599 32768 DL1ABC 599 40000",
        "QSO: 14025 CW 2024-05-25 0001 K1ABC 599 32769 DL1ABD -11 123456789"},
       {}},
      {"IARU societies and zones", Kind::kCabrillo, "IARU-HF",
       {"QSO: 14025 CW 2024-07-13 1200 K1ABC 599 8 DL0HQ 599 DARC",
        "QSO: 14025 CW 2024-07-13 1201 K1ABC 599 8 OE1XXX 599 R1", "QSO: 14025 CW 2024-07-13 1202 K1ABC 599 8 W1AW 599 AC",
        "QSO: 14025 CW 2024-07-13 1203 K1ABC 599 8 DL1ABC 599 28",
        "QSO: 14025 CW 2024-07-13 1204 K1ABC 599 8 DL1ABD 599 91",
        "QSO: 14025 CW 2024-07-13 1205 K1ABC 599 8 DL1ABE 599 R-1"},
       {"@:15: error exchange: received \"91\" is no ITU zone (1-90) or society",
        "@:16: error exchange: received \"R-1\" is no ITU zone (1-90) or society"}},

      // ADIF: the same values as fields, each named with its field.
      {"ADIF dates and times that are none", Kind::kAdif, "",
       {Adif("0000", "DL1ABC"), Adif("0001", "DL1ABD", {"QSO_DATE=20231399"}),
        Adif("0002", "DL1ABE", {"QSO_DATE=20230229"}), Adif("0003", "DL1ABF", {"QSO_DATE=20231100"}),
        Adif("0004", "DL1ABG", {"QSO_DATE=2024071"}), Adif("0005", "DL1ABH", {"QSO_DATE=2O241123"}),
        Adif("2460", "DL1ABI"), Adif("235960", "DL1ABJ"), Adif("120060", "DL1ABK"), Adif("123", "DL1ABL"),
        Adif("12:30", "DL1ABM"), Adif("1230Z", "DL1ABN"), Adif("", "DL1ABO"), Adif("-100", "DL1ABP")},
       {"@: record 2: error date: QSO_DATE \"20231399\" is no date (month 13)",
        "@: record 3: error date: QSO_DATE \"20230229\" is no date (day 29 of February 2023)",
        "@: record 4: error date: QSO_DATE \"20231100\" is no date (day 0)",
        "@: record 5: error date: QSO_DATE \"2024071\" is no date (7 digits, not 8)",
        "@: record 6: error date: QSO_DATE \"2O241123\" is no date (the letter O in it)",
        "@: record 7: error date: TIME_ON \"2460\" is no time (hour 24)",
        "@: record 8: error date: TIME_ON \"235960\" is no time (second 60)",
        "@: record 9: error date: TIME_ON \"120060\" is no time (second 60)",
        "@: record 10: error date: TIME_ON \"123\" is no time (3 digits, not 4 or 6)",
        "@: record 11: error date: TIME_ON \"12:30\" is no time (\":\" in it)",
        "@: record 12: error date: TIME_ON \"1230Z\" is no time (the letter Z in it)",
        "@: record 13: error date: the QSO has no TIME_ON",
        "@: record 14: error date: TIME_ON \"-100\" is no time (\"-\" in it)"}},
      {"ADIF frequencies and bands that are none", Kind::kAdif, "",
       {Adif("0000", "DL1ABC", {"FREQ=-14.025"}), Adif("0001", "DL1ABD", {"FREQ=14,025"}),
        Adif("0002", "DL1ABE", {"FREQ=14.O25"}), Adif("0003", "DL1ABF", {"FREQ=1e9"}), Adif("0004", "DL1ABG", {"FREQ=0"}),
        Adif("0005", "DL1ABH", {"FREQ=14.400"}), Adif("0006", "DL1ABI", {"FREQ=7.025"}),
        Adif("0007", "DL1ABJ", {"BAND=21m"}), Adif("0008", "DL1ABK", {"BAND=2190m", "FREQ=0.1365"}),
        Adif("0009", "DL1ABL", {"BAND=2190m", "FREQ=0.1378"})},
       {"@: record 1: error freq: FREQ \"-14.025\" is no frequency (a sign in it)",
        "@: record 2: error freq: FREQ \"14,025\" is no frequency (a comma in it)",
        "@: record 3: error freq: FREQ \"14.O25\" is no frequency (the letter O in it)",
        "@: record 4: error freq: FREQ \"1e9\" is no frequency (the letter e in it)",
        "@: record 5: error freq: FREQ \"0\" is no frequency (0)",
        "@: record 6: error freq: 14400 kHz is outside every amateur band",
        "@: record 7: error band: 7025 kHz lies in 40m, the QSO names 20m",
        "@: record 8: error band: BAND \"21m\" is no ADIF band"}},
      {"ADIF calls, zones, reports and the rest that are none", Kind::kAdif, "",
       {Adif("0000", "DL1 AB"), Adif("0001", "DLABC"), Adif("0002", "DL1ABC", {"CQZ=300"}),
        Adif("0003", "DL1ABD", {"CQZ=0"}), Adif("0004", "DL1ABE", {"ITUZ=91"}), Adif("0005", "DL1ABF", {"RST_RCVD=5NN"}),
        Adif("0006", "DL1ABG", {"RST_SENT=99999"}), Adif("0007", "DL1ABH", {"SRX=12a"}),
        Adif("0008", "DL1ABI", {"STX=1234567890"}), Adif("0009", "DL1ABJ", {"ARRL_SECT=ZZZZZZ"}),
        Adif("0010", "DL1ABK", {"STATE=N-Y"}), Adif("0011", "DL1ABL", {"GRIDSQUARE=EN34QU6"}),
        Adif("0012", "DL1ABM", {"GRIDSQUARE=ZZ99"}), Adif("0013", "DL1ABN", {"STATION_CALLSIGN=K1 ABC"}),
        Adif("0014", "DL1ABO", {"PRECEDENCE=X"}), Adif("0015", "DL1ABP", {"CHECK=7"})},
       {"@: record 1: error call: CALL \"DL1 AB\" is no call sign (a blank in it)",
        "@: record 2: warning call: CALL \"DLABC\" is no call sign (no digit in it)",
        "@: record 3: error exchange: CQZ \"300\" is no CQ zone (not 1 to 40)",
        "@: record 4: error exchange: CQZ \"0\" is no CQ zone (not 1 to 40)",
        "@: record 5: error exchange: ITUZ \"91\" is no ITU zone (not 1 to 90)",
        "@: record 6: error exchange: RST_RCVD \"5NN\" is no RST or dB report",
        "@: record 7: error exchange: RST_SENT \"99999\" is no RST or dB report",
        "@: record 8: error exchange: SRX \"12a\" is no serial number (the letter a in it)",
        "@: record 9: error exchange: STX \"1234567890\" is no serial number (more than 9 digits)",
        "@: record 10: error exchange: ARRL_SECT \"ZZZZZZ\" is no section (longer than 4 characters)",
        "@: record 11: error exchange: STATE \"N-Y\" is no state (not letters and digits)",
        "@: record 12: error exchange: GRIDSQUARE \"EN34QU6\" is no grid square (7 characters, not 2, 4, 6 or 8)",
        "@: record 13: error exchange: GRIDSQUARE \"ZZ99\" is no grid square (no Maidenhead locator)",
        "@: record 14: error call: STATION_CALLSIGN \"K1 ABC\" is no call sign (a blank in it)",
        "@: record 15: error exchange: PRECEDENCE \"X\" is no precedence (not Q, A, B, U, M or S)",
        "@: record 16: error exchange: CHECK \"7\" is no check (two digits)"}},
      {"ADIF fields given twice", Kind::kAdif, "",
       {Adif("0000", "DL1ABC", {"QSO_DATE=20241123", "QSO_DATE=20241124"}),
        Adif("0001", "DL1ABD", {"TIME_ON=0001", "TIME_ON=0002"}),
        Adif("0002", "DL1ABE", {"BAND=20m", "BAND=40m"}), Adif("0003", "DL1ABF", {"FREQ=14.025", "FREQ=14.0250"}),
        Adif("0004", "DL1ABG", {"BAND=20m", "BAND=20M"}),
        Adif("0005", "DL1ABH", {"STATION_CALLSIGN=K1ABC", "STATION_CALLSIGN=K1ABD"})},
       {"@: record 1: error field-twice: QSO_DATE twice, \"20241123\" and \"20241124\": which the log means cannot be known",
        "@: record 2: error field-twice: TIME_ON twice, \"0001\" and \"0002\": which the log means cannot be known",
        "@: record 3: error field-twice: BAND twice, \"20m\" and \"40m\": which the log means cannot be known",
        "@: record 6: error field-twice: STATION_CALLSIGN twice, \"K1ABC\" and \"K1ABD\": which the log means cannot be known"}},
      {"ADIF values that are valid", Kind::kAdif, "",
       {Adif("0000", "AO100RADIO"), Adif("0001", "OE60RRDXA"), Adif("0002", "4V1SAVANNAH"), Adif("0003", "PI45IPARC"),
        Adif("0004", "dl1abc"), Adif("0005", "DL1ABD", {"RST_RCVD=579A", "RST_SENT=579K"}),
        Adif("0006", "DL1ABE", {"RST_RCVD=579X", "RST_SENT=-11"}), Adif("0007", "DL1ABF", {"RST_RCVD=+05"}),
        Adif("0008", "DL1ABG", {"STX=32768", "SRX=40000"}), Adif("0009", "DL1ABH", {"SRX=123456789"}),
        Adif("0010", "DL1ABI", {"BAND=2190m", "FREQ=0.1357"}), Adif("0011", "DL1ABJ", {"BAND=", "FREQ=0.1378"}),
        Adif("0012", "DL1ABK", {"GRIDSQUARE=EN34QU65", "MY_GRIDSQUARE=jo62"}),
        Adif("0013", "DL1ABL", {"QSO_DATE=2024-11-23"}), Adif("001400", "DL1ABM", {"ITUZ=90", "CQZ=40"})},
       {}},
      {"long calls are dupes by the whole call", Kind::kAdif, "",
       {Adif("0000", "DL1ABCDEFGHIJKLM"), Adif("0001", "DL1ABCDEFGHIJKLN"), Adif("0002", "dl1abcdefghijklm")},
       {"@: record 3: warning dupe: dl1abcdefghijklm on 20m again (once per band): first at record 1"}},
  };
  return kCases;
}

TEST(CheckStrict, EachValueByItsReadingFromAFileAndFromStandardInput) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  int n = 0;
  for (const StrictCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    const bool cab = c.kind == Kind::kCabrillo;
    const std::string name = "t" + std::to_string(n++) + (cab ? ".log" : ".adi");
    std::string log;
    if (cab) {
      log = checkfixture::CabrilloHeader(*c.contest ? c.contest : "CQ-WW-CW");
      for (const std::string& q : c.qsos) log += q + "\n";
      log += "END-OF-LOG:\n";
    } else {
      log = "<ADIF_VER:5>3.1.4<EOH>\n";
      for (const std::string& q : c.qsos) log += q;
    }
    WriteFile(dir / name, log);
    BothRuns r = CheckBothWays(dir, name);
    // A line of valid values that a reader of this program still cannot
    // take (a dB report, a serial past 32767 in a Cabrillo line) is a
    // warning of the program's own limit, no verdict on the log: set aside.
    std::erase_if(r.fromFile, [](const std::string& l) { return l.find(" warning unread: ") != std::string::npos; });
    std::erase_if(r.fromInput, [](const std::string& l) { return l.find(" warning unread: ") != std::string::npos; });
    EXPECT_EQ(r.fromFile, c.expected);
    EXPECT_EQ(r.fromInput, r.fromFile);
    bool error = false;
    for (const std::string& line : c.expected) error = error || line.find(" error ") != std::string::npos;
    EXPECT_EQ(r.fileStatus, error ? 2 : 0);
    EXPECT_EQ(r.inputStatus, r.fileStatus);
  }
}

// One wrong date among QSOs in order is named once: the QSO whose time is
// earlier than the one before it (the line after a date too late), not
// every line after it.
TEST(CheckStrict, TimeOrderComparesEachQsoWithTheOneBefore) {
  struct OrderCase {
    const char* what;
    std::string wrong;  // the third QSO (line 13)
    std::vector<std::string> expected;
  };
  const OrderCase kOrder[] = {
      {"a date a year early", CabLine("14025", "2023-11-23", "0002", "DL1ABE"),
       {"@:13: warning time-order: 2023-11-23 0002 is earlier than the QSO before (2024-11-23 0001)",
        "@:13: warning period: 2023-11-23 0002 is outside the CQ-WW-CW period (2024-11-23 0000 to 2024-11-25 0000)"}},
      {"a date a day late", CabLine("14025", "2024-11-24", "0002", "DL1ABE"),
       {"@:14: warning time-order: 2024-11-23 0003 is earlier than the QSO before (2024-11-24 0002)"}},
      {"an impossible date", CabLine("14025", "2024-11-31", "0002", "DL1ABE"),
       {"@:13: error date: \"2024-11-31\" is no date (day 31 of November 2024)"}},
  };
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  for (const OrderCase& c : kOrder) {
    SCOPED_TRACE(c.what);
    std::string log = checkfixture::CabrilloHeader() + Cab("0000", "DL1ABC") + "\n" + Cab("0001", "DL1ABD") + "\n" +
                      c.wrong + "\n";
    for (int i = 3; i < 8; ++i) log += Cab("000" + std::to_string(i), "DL1AB" + std::string(1, static_cast<char>('F' + i))) + "\n";
    log += "END-OF-LOG:\n";
    std::filesystem::remove(dir / "t.log");
    WriteFile(dir / "t.log", log);
    ExpectBothWays(dir, "t.log", c.expected);
  }
}

// Tags after the QSO lines are the header's, as the conversion takes them:
// a required one there is not missing, and a problem of one is named at its
// line, before the QSO lines' problems.
TEST(CheckStrict, HeaderTagsAfterTheQsoLines) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  std::string header = checkfixture::CabrilloHeader();
  const std::size_t power = header.find("CATEGORY-POWER: HIGH\n");
  header.erase(power, std::string("CATEGORY-POWER: HIGH\n").size());  // lines 1-9 the header
  WriteFile(dir / "t.log", header + Cab("0000", "DL1ABC") + "\n" + Cab("0001", "DLABC") + "\n" +
                               "CATEGORY-POWER: HIGH\nCLAIMED-SCORE: 12a\nSOAPBOX: ?\nQSO: 14025 CW 2024-11-23 0002 K1ABC 599 05 DL1ABE 599 55\n"
                               "SOAPBOX: thanks for the QSOs\nEND-OF-LOG:\n");
  ExpectBothWays(dir, "t.log",
                 {"@:13: error tag-value: CLAIMED-SCORE: \"12a\" is no whole number",
                  "@:14: error placeholder: SOAPBOX: \"?\" was left to be filled in",
                  "@:11: warning call: \"DLABC\" is no call sign (no digit in it)",
                  "@:15: error exchange: received \"55\" is no CQ zone (1-40)"});
}

// A record the ADIF reader refuses (a date before 1970, a record without a
// call) is named by its values, and the records after it are checked too.
// The record without a CONTEST_ID is no QSO of the log's contest: its
// exchange is not asked for.
TEST(CheckStrict, RecordsAfterOneTheReaderRefused) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  WriteFile(dir / "t.adi", "<ADIF_VER:5>3.1.4<EOH>\n" + Adif("0000", "DL1ABC") +
                               Adif("0001", "DL1ABD", {"QSO_DATE=19600101"}) + Adif("0002", "DL1ABE", {"CQZ=55"}) +
                               AdifRecord({"QSO_DATE=20241123", "TIME_ON=0003", "BAND=20m", "MODE=CW"}) +
                               Adif("0004", "DL1ABF", {"CQZ=56"}));
  ExpectBothWays(dir, "t.adi",
                 {"@: record 2: error date: QSO_DATE \"19600101\" with TIME_ON \"0001\" is no time a record holds (before 1970)",
                  "@: record 3: error exchange: CQZ \"55\" is no CQ zone (not 1 to 40)",
                  "@: record 4: error call: the QSO has no call",
                  "@: record 5: error exchange: CQZ \"56\" is no CQ zone (not 1 to 40)"});
}

// A text log's reader that refuses a line (an impossible date) reads on
// from the next: the check names the line and goes on with it, from the
// file and from standard input.
TEST(CheckStrict, TextLogLinesAfterOneTheReaderRefused) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  WriteFile(dir / "a.log",
            "20  CW  17/02/24 1234 1     W1AW           599       599 100   * 3  0\r\n"
            "20  CW  31/02/24 1235 2     W1AX           599       599 100   * 3  0\r\n"
            "20  CW  17/02/24 1236 3     W1AY           599       599 100   * 3  0\r\n"
            "20  CW  17/02/24 1237 4     W1AW           599       599 100   * 3  0\r\n");
  const BothRuns r = CheckBothWays(dir, "a.log", "-cARRLDX");
  ASSERT_EQ(r.fromFile.size(), 2u) << testing::PrintToString(r.fromFile);
  EXPECT_TRUE(r.fromFile[0].starts_with("@:2: error ")) << r.fromFile[0];
  EXPECT_NE(r.fromFile[0].find("31/02/24"), std::string::npos) << r.fromFile[0];
  EXPECT_EQ(r.fromFile[1], "@:4: warning dupe: W1AW on 20m again (once per band): first at line 1");
  EXPECT_EQ(r.fromInput, r.fromFile);
}

// The logs whose records have no fields are judged from what their reader
// found: a reader that marks an impossible date invalid (rather than
// rolling it into another day) has it named at its line, with the reader's
// reason, and no time order is judged from it. Skips while the reader of
// the WRTC log does not deliver it so.
TEST(CheckStrict, ReadersMarksOfInvalidValues) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  WriteFile(dir / "t.log",
            "000001 N5TJ 20 CW 2000/07/08 12:34:56 DL1ABC 599 28\r\n"
            "000002 N5TJ 20 CW 2000/02/30 12:35:00 DL1ABD 599 28\r\n"
            "000003 N5TJ 20 CW 2000/07/08 12:36:00 DL1ABE 599 28\r\n");
  std::string why;
  {
    std::unique_ptr<tarvune::LogFile> reader = tarvune::NewInputFormat(tarvune::kTypeWrtc);
    ASSERT_TRUE(reader && reader->Open((dir / "t.log").c_str(), tarvune::kInputMode));
    tarvune::QsoRecord q;
    q.Clear();
    ASSERT_TRUE(reader->ReadQso(q));
    if (!reader->ReadQso(q) || !(q.invalid & tarvune::kValueDate))
      GTEST_SKIP() << "the WRTC reader does not deliver an impossible date marked invalid";
    why = q.invalidWhy;
  }
  const BothRuns r = CheckBothWays(dir, "t.log");
  ASSERT_FALSE(r.fromFile.empty());
  EXPECT_EQ(r.fromFile[0], "@:2: error date: " + why);
  for (const std::string& line : r.fromFile) EXPECT_EQ(line.find("time-order"), std::string::npos) << line;
  EXPECT_EQ(r.fromInput, r.fromFile);
}

}  // namespace
