// One record, the same typed values in every format of ADIF fields: an ADIF
// log of records with unusual values (powers, grids, states, a field given
// twice, empty fields, a station call that is none, a contest's exchange in
// its standard fields) is converted by the built program into ADX, CSV, TSV
// and JSON, which keep every field as read; each output read back by its
// reader must give every record the typed values, the invalid marks and the
// reason the ADIF reader gives the same record. The ADIF reader and the
// readers of the others derive their values apart, by the shared rules of
// formats/adif/adif_values.h.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/adif/adx_file.h"
#include "formats/adif/adif_file.h"
#include "formats/table/csv_file.h"
#include "formats/table/json_file.h"
#include "test_util.h"

using namespace tarvune;

namespace {

template <std::size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Every typed value of a record, a line each, so that a difference names
// its member.
std::string TypedValues(const QsoRecord& q) {
  char numbers[512];
  std::snprintf(numbers, sizeof numbers,
                "timeOn=%u timeOff=%u band=%u frequency=%u mode=%u contest=%u txPower=%d\n"
                "serialSent=%d serialRcvd=%d cqZone=%u ituZone=%u rstSent=%d rstRcvd=%d tenTen=%d arci=%d age=%u\n"
                "precedence=%u check=%u qslSent=%d qslRcvd=%d invalid=%#x\n",
                q.timeOn, q.timeOff, q.band, q.frequency, q.mode, q.contest, q.txPower, q.serialSent, q.serialRcvd,
                q.cqZone, q.ituZone, q.rstSent, q.rstRcvd, q.tenTenNumber, q.arciNumber, q.age, q.precedence, q.check,
                q.qslSent, q.qslRcvd, q.invalid);
  return "call=" + Text(q.call) + "\nstationCall=" + Text(q.stationCall) + "\nname=" + Text(q.name) +
         "\nqth=" + Text(q.qth) + "\nsection=" + Text(q.section) + "\nstate=" + Text(q.state) +
         "\nexchange=" + Text(q.exchange) + "\nmodeName=" + Text(q.modeName) + "\nsubmode=" + Text(q.submode) +
         "\n" + numbers + "why=" + q.invalidWhy + "\n";
}

// The header's values a log of records alone gives (the contest, the
// station's call, the own station's grid, section and zone).
std::string HeaderValues(const LogHeader& h) {
  char numbers[160];
  std::snprintf(numbers, sizeof numbers,
                "contest=%u mode=%u zone=%u category=%u power=%u ownPrecedence=%u ownCheck=%u\n", h.contest, h.mode,
                h.zone, h.category, h.power, h.ownPrecedence, h.ownCheck);
  return "header: call=" + Text(h.call) + "\ngrid=" + Text(h.grid) + "\nownSection=" + Text(h.ownSection) +
         "\nname=" + Text(h.name) + "\nclub=" + Text(h.club) + "\nyear=" + Text(h.year) + "\n" + numbers;
}

std::vector<std::string> ReadAll(LogFile& in, const std::string& path, const std::string& option,
                                 std::string& problem) {
  std::vector<std::string> records;
  if (in.Open(path.c_str(), kInputMode) != 1) {
    problem = "cannot open " + path;
    return records;
  }
  if (!option.empty() && in.ParseOptions((option + " ").c_str()) != 1) problem = "refuses " + option;
  QsoRecord q;
  while (in.ReadQso(q) == 1) records.push_back(TypedValues(q));
  if (!in.AtEnd()) problem = "reading stopped: " + in.problem.Line(path);
  records.push_back(HeaderValues(in.header));
  in.Close();
  return records;
}

std::string Record(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string r;
  for (const auto& [name, value] : fields) r += "<" + name + ":" + std::to_string(value.size()) + ">" + value + " ";
  return r + "<EOR>\r\n";
}

struct LogCase {
  const char* name;
  std::string option;  // the contest, as the readers are told it
  std::vector<std::vector<std::pair<std::string, std::string>>> records;
  // Fields of the log's header (beside ADIF_VER), which ADX and JSON carry
  // and a table has no place for.
  std::vector<std::pair<std::string, std::string>> header = {};
};

using Fields = std::vector<std::pair<std::string, std::string>>;
Fields Qso(Fields more) {
  Fields f{{"CALL", "K1ABC"}, {"QSO_DATE", "20240210"}, {"TIME_ON", "1200"}, {"BAND", "20m"}, {"MODE", "CW"}};
  f.insert(f.end(), more.begin(), more.end());
  return f;
}

const std::vector<LogCase>& Cases() {
  static const std::vector<LogCase> cases{
      {"general",
       "",
       {Qso({{"TX_PWR", "100"}, {"RX_PWR", "100"}}),
        Qso({{"TX_PWR", "0.5"}, {"RX_PWR", "KW"}}),
        Qso({{"TX_PWR", "100W"}, {"GRIDSQUARE", "FN3"}}),
        Qso({{"TX_PWR", "40000"}, {"GRIDSQUARE", "fn31pr"}, {"COMMENT", "NICE"}}),
        Qso({{"STATE", "ENY"}, {"VE_PROV", "ON"}, {"QTH", std::string(45, 'Q')}}),
        Qso({{"VE_PROV", "ON"}, {"NAME", "JOHN SMITH"}}),
        Qso({{"STATE", "E NY"}, {"VE_PROV", "O N"}}),
        Qso({{"STATION_CALLSIGN", "DL1 AB"}, {"OPERATOR", "W1XYZ"}}),
        Qso({{"OPERATOR", "W1XYZ"}}),
        Qso({{"STATION_CALLSIGN", "W1XYZ"}, {"STATION_CALLSIGN", "W1XYZ/P"}}),
        Qso({{"QSO_DATE", "2024-02-10"}, {"TIME_ON", "120000"}, {"BAND", "20M"}, {"CALL", "k1abc"}}),
        Qso({{"QSO_DATE", "20240211"}}),
        Qso({{"TIME_ON", "1300"}, {"FREQ", "14.025"}, {"FREQ", "14.030"}}),
        Qso({{"BAND", "40m"}, {"CALL", "K1ABD"}}),
        {{"CALL", "K1ABC"}, {"QSO_DATE", ""}, {"TIME_ON", "1200"}, {"BAND", "20m"}},
        {{"CALL", "K1ABC"}, {"QSO_DATE", "20240210"}, {"TIME_ON", ""}, {"BAND", "20m"}},
        {{"CALL", ""}, {"QSO_DATE", "20240210"}, {"TIME_ON", "1200"}, {"BAND", "20m"}},
        {{"CALL", "K1ABC"}, {"QSO_DATE", "20240210"}, {"TIME_ON", "1200"}, {"FREQ", "14,025"}},
        {{"CALL", "K1ABC"}, {"QSO_DATE", "20240210"}, {"TIME_ON", "1200"}, {"BAND", "SAT"}},
        {{"CALL", "K1ABC"}, {"QSO_DATE", "21060206"}, {"TIME_ON", "2359"}, {"TIME_OFF", "0700"}, {"BAND", "20m"}},
        {{"CALL", "K1ABC"}, {"QSO_DATE", "20240210"}, {"TIME_ON", "2359"}, {"TIME_OFF", "0001"}, {"BAND", "20m"}},
        {{"CALL", "K1ABC"}, {"QSO_DATE", "20231399"}, {"TIME_ON", "1200"}, {"BAND", "20m"}, {"MODE", "USB"}},
        {{"CALL", "K1ABC"}, {"QSO_DATE", "20240210"}, {"TIME_ON", "2460"}, {"BAND", "20m"}, {"SUBMODE", "FT4"}}}},
      // The DX's power as the W or VE station received it: a number, or
      // the word the DX sent.
      {"ARRL DX",
       "-cARRLDX",
       {Qso({{"RX_PWR", "KW"}}), Qso({{"RX_PWR", "1K"}}), Qso({{"RX_PWR", "100"}}), Qso({{"RX_PWR", "K W"}}),
        Qso({{"RX_PWR", "KILOWATT"}, {"SRX_STRING", "1K"}}), Qso({{"SRX_STRING", "KW"}}),
        Qso({{"RX_PWR", "1500"}, {"TX_PWR", "1500"}}), Qso({{"RX_PWR", ""}})}},
      {"NAQP",
       "-cNAQP",
       {Qso({{"NAME", "JOHN"}, {"STATE", "CT"}}), Qso({{"NAME", "JOHN"}, {"STATE", "E NY"}, {"QTH", "NEWINGTON"}}),
        Qso({{"NAME", "JOHN"}, {"VE_PROV", "ON"}}), Qso({{"NAME", "JOHN"}, {"QTH", "NEWINGTON"}})}},
      {"VHF",
       "-cVHFQSO",
       {Qso({{"GRIDSQUARE", "FN31"}}), Qso({{"GRIDSQUARE", "FN3"}, {"SRX_STRING", "FN31"}}),
        Qso({{"GRIDSQUARE", "ZZ99"}})}},
      {"ARRL 10",
       "-cARRL10",
       {Qso({{"STATE", "CT"}}), Qso({{"SRX", "12"}}), Qso({{"SRX", "12A"}, {"SRX_STRING", "12A"}}),
        Qso({{"ARRL_SECT", "ZZZZZZ"}, {"STATE", "ZZZZZZ"}})}},
      {"IARU", "-cIARU", {Qso({{"SRX_STRING", "R1"}}), Qso({{"COMMENT", "DARC"}}), Qso({{"ITUZ", "8"}})}},
      // The own station in the records of a log without a header: the
      // first record's, its station named by the operator.
      {"own station",
       "",
       {Qso({{"OPERATOR", "W1XYZ"}, {"MY_GRIDSQUARE", "FN31"}, {"MY_STATE", "CT"}, {"MY_CQ_ZONE", "5"},
             {"CONTEST_ID", "CQ-WW-CW"}})}},
      {"station call none",
       "",
       {Qso({{"STATION_CALLSIGN", "W1 XYZ"}, {"OPERATOR", "W1XYZ"}, {"MY_ARRL_SECT", "CT"}, {"MY_CQ_ZONE", "50"}})}},
      {"IARU own zone", "", {Qso({{"CONTEST_ID", "IARU-HF"}, {"MY_ITU_ZONE", "8"}, {"ITUZ", "28"}})}},
      {"header",
       "",
       {Qso({{"STX", "1"}, {"SRX", "5"}, {"PRECEDENCE", "A"}, {"CHECK", "71"}, {"ARRL_SECT", "CT"}})},
       {{"CONTEST_ID", "ARRL-SS-CW"},
        {"APP_TARVUNE_NAME", "JOHN"},
        {"APP_TARVUNE_CLUB", "YCCC"},
        {"APP_TARVUNE_YEAR", "2024"},
        {"APP_TARVUNE_PRECEDENCE", "QRP"},
        {"APP_TARVUNE_CHECK", "71"},
        {"APP_TARVUNE_ARRL_SECT", "CT"},
        {"APP_TARVUNE_POWER_CAT", "Low"},
        {"APP_TARVUNE_CATEGORY", "Single Op"},
        {"MY_GRIDSQUARE", "FN31"},
        {"APP_TARVUNE_CAB_CALLSIGN", "W1XYZ"}}},
      {"header of Field Day",
       "",
       {Qso({{"CLASS", "2A"}})},
       {{"CONTEST_ID", "ARRL-FD"}, {"APP_TARVUNE_TX_COUNT", "2"}, {"APP_TARVUNE_CATEGORY", "A"}, {"APP_TARVUNE_ZONE", "91"}}},
      {"Field Day",
       "-cFD",
       {Qso({{"CLASS", "3A"}, {"ARRL_SECT", "CT"}}), Qso({{"CLASS", "3"}}), Qso({{"CLASS", "A"}}),
        Qso({{"RCV", "2B CT"}})}},
  };
  return cases;
}

TEST(AdifTypedValues, EveryFormatOfAdifFieldsGivesTheAdifReadersValues) {
  struct Format {
    const char* extension;
    std::function<std::unique_ptr<LogFile>()> make;
  };
  const std::vector<Format> formats{
      {"adx", [] { return std::make_unique<AdxFile>(); }},
      {"csv", [] { return std::make_unique<CsvFile>(); }},
      {"tsv", [] { return std::make_unique<TsvFile>(); }},
      {"json", [] { return std::make_unique<JsonFile>(); }},
  };
  for (const LogCase& c : Cases()) {
    testutil::TempDir dir;
    std::string adif = "Typed values\r\n<ADIF_VER:5>3.1.4 ";
    for (const auto& [name, value] : c.header) adif += "<" + name + ":" + std::to_string(value.size()) + ">" + value + " ";
    adif += "<EOH>\r\n";
    for (const auto& r : c.records) adif += Record(r);
    testutil::WriteFile(dir / "in.adi", adif);
    std::string problem;
    AdifFile adifIn;
    const std::vector<std::string> expected = ReadAll(adifIn, dir / "in.adi", c.option, problem);
    ASSERT_EQ(problem, "") << c.name;
    ASSERT_EQ(expected.size(), c.records.size() + 1) << c.name;
    for (const Format& f : formats) {
      const std::string out = std::string("out.") + f.extension;
      const testutil::RunResult run = testutil::RunTarvune(dir, {"in.adi", out});
      ASSERT_TRUE(testutil::Exists(dir / out)) << c.name << " " << f.extension << "\n" << run.output;
      std::unique_ptr<LogFile> in = f.make();
      const std::vector<std::string> got = ReadAll(*in, dir / out, c.option, problem);
      EXPECT_EQ(problem, "") << c.name << " " << f.extension;
      ASSERT_EQ(got.size(), expected.size()) << c.name << " " << f.extension;
      // A table has no header: the header's values it gives come from the
      // first record alone.
      const bool table = std::string_view(f.extension) == "csv" || std::string_view(f.extension) == "tsv";
      for (std::size_t i = 0; i < got.size() - (table && !c.header.empty() ? 1 : 0); ++i)
        EXPECT_EQ(got[i], expected[i]) << c.name << ", " << f.extension << ", "
                                       << (i < c.records.size() ? "record " + std::to_string(i + 1) + ": " +
                                                                      Record(c.records[i])
                                                                : std::string("the header"));
    }
  }
}

}  // namespace
