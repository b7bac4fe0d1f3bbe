// Whole conversions through ADIF: the ADIF workgroup's published test file
// read whole, and CT 8 logs of every contest both formats know taken to
// ADIF and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ct8_builder.h"
#include "logfile/text.h"
#include "test_util.h"

using namespace testutil;

namespace {

constexpr const char* kRealFile = "ADIF_316_test_QSOs_2025_08_27.adi";
constexpr int kRealQsos = 6191;

struct Qso {
  std::string call, date, time;
  bool operator==(const Qso&) const = default;
};

// The test file puts every tag at the start of a line; its calls, dates and
// times never span lines. Reads them line by line, independently of the
// converter's reader.
std::vector<Qso> QsosOfTestFile(const std::string& text) {
  std::vector<Qso> qsos;
  Qso current;
  std::istringstream in(text.substr(text.find("<EOH>") + 5));
  std::string line;
  auto valueOf = [&](const std::string& tag) -> std::string {
    if (line.size() < tag.size() || !tarvune::EqualsNoCase(line.substr(0, tag.size()), tag)) return "";
    const std::size_t close = line.find('>');
    const std::size_t n = static_cast<std::size_t>(tarvune::LeadingNumber(line.substr(tag.size()).c_str()));
    return line.substr(close + 1, n);
  };
  while (std::getline(in, line)) {
    if (auto v = valueOf("<CALL:"); !v.empty()) current.call = v;
    if (auto v = valueOf("<QSO_DATE:"); !v.empty()) current.date = v;
    if (auto v = valueOf("<TIME_ON:"); !v.empty()) current.time = v.size() == 4 ? v + "00" : v;
    if (tarvune::EqualsNoCase(line.substr(0, 5), "<EOR>")) {
      qsos.push_back(current);
      current = {};
    }
  }
  return qsos;
}

// The fields of each record of an ADIF text, read by their lengths (names
// in upper case); the header is skipped.
std::vector<std::map<std::string, std::string>> RecordsOf(const std::string& text) {
  std::vector<std::map<std::string, std::string>> records;
  std::map<std::string, std::string> current;
  std::size_t at = text.starts_with("<") ? 0 : text.find('<');
  bool inHeader = !text.starts_with("<") || text.find("<eoh>") != std::string::npos;
  while ((at = text.find('<', at)) != std::string::npos) {
    const std::size_t close = text.find('>', at);
    if (close == std::string::npos) break;
    std::string tag = text.substr(at + 1, close - at - 1);
    for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    at = close + 1;
    if (tag == "EOH") {
      inHeader = false;
      current.clear();
      continue;
    }
    if (tag == "EOR") {
      if (!inHeader) records.push_back(current);
      current.clear();
      continue;
    }
    const std::size_t colon = tag.find(':');
    if (colon == std::string::npos) continue;
    const std::size_t n = static_cast<std::size_t>(tarvune::LeadingNumber(tag.substr(colon + 1)));
    current[tag.substr(0, colon)] = text.substr(at, n);
    at += n;
  }
  return records;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The time of writing, fixed so that whole files compare.
const bool kFixedTime = [] { return setenv("SOURCE_DATE_EPOCH", "1700000000", 1) == 0; }();

std::string Done(int count) {
  return std::string(kBanner) + "Conversion Complete!\n\rProcessed " + std::to_string(count) + " QSO's\n\r";
}

// The call, date and time of each record the converter writes.
std::vector<Qso> QsosOfWrittenAdif(const std::string& text) {
  std::vector<Qso> qsos;
  for (const auto& r : RecordsOf(text)) {
    auto field = [&](const char* name) {
      auto it = r.find(name);
      return it == r.end() ? std::string() : it->second;
    };
    const std::string time = field("TIME_ON");
    qsos.push_back({field("CALL"), field("QSO_DATE"), time.size() == 4 ? time + "00" : time});
  }
  return qsos;
}

}  // namespace

TEST(AdifConvert, PublishedTestFileToAdifKeepsEveryQso) {
  TempDir dir;
  CopyTestData(dir, kRealFile, "in.adi");
  CopyTestData(dir, "cqww.cty", "cqww.cty");
  CopyTestData(dir, "stsec.dat", "stsec.dat");
  RunResult run = RunTarvune(dir, {"in.adi", "out.adi", "-cQSO"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, Done(kRealQsos));

  const std::vector<Qso> in = QsosOfTestFile(ReadFile(dir / "in.adi"));
  const std::vector<Qso> out = QsosOfWrittenAdif(ReadFile(dir / "out.adi"));
  ASSERT_EQ(in.size(), static_cast<std::size_t>(kRealQsos));
  ASSERT_EQ(out.size(), in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(out[i], in[i]);
  }
  // The records whose multi-line address, note or QSL message announce CR LF
  // line breaks the file no longer holds keep the date that follows them.
  for (const char* call : {"YV9AAC", "TZ1FQC", "9G9FRW"}) {
    auto it = std::find_if(out.begin(), out.end(), [&](const Qso& q) { return q.call == call; });
    ASSERT_NE(it, out.end()) << call;
    EXPECT_EQ(it->date.substr(0, 4), "2025") << call;
  }
}

// ADIF to ADIF keeps each record's band, frequency, mode, submode and
// station call, and the file written from the written file is that file.
TEST(AdifConvert, PublishedTestFileToAdifKeepsWhatEachRecordSays) {
  TempDir dir;
  CopyTestData(dir, kRealFile, "in.adi");
  RunResult run = RunTarvune(dir, {"in.adi", "out.adi", "-cQSO"});
  EXPECT_EQ(run.status, 0);
  // The test file's records, as the line reader above finds them, give the
  // order; their other fields are taken by tag from the same lines.
  const std::string inText = ReadFile(dir / "in.adi");
  std::vector<std::map<std::string, std::string>> in;
  {
    std::istringstream lines(inText.substr(inText.find("<EOH>") + 5));
    std::string line;
    std::map<std::string, std::string> current;
    while (std::getline(lines, line)) {
      if (line.starts_with("<") && line.find(':') != std::string::npos && line.find('>') != std::string::npos) {
        const std::string name = Upper(line.substr(1, line.find(':') - 1));
        const std::size_t close = line.find('>');
        const std::size_t n = static_cast<std::size_t>(tarvune::LeadingNumber(line.substr(line.find(':') + 1)));
        if (name.find(':') == std::string::npos) current[name] = line.substr(close + 1, n);
      }
      if (Upper(line.substr(0, 5)) == "<EOR>") {
        in.push_back(current);
        current.clear();
      }
    }
  }
  const auto out = RecordsOf(ReadFile(dir / "out.adi"));
  ASSERT_EQ(in.size(), static_cast<std::size_t>(kRealQsos));
  ASSERT_EQ(out.size(), in.size());
  auto field = [](const std::map<std::string, std::string>& r, const std::string& name) {
    auto it = r.find(name);
    return it == r.end() ? std::string() : it->second;
  };
  for (std::size_t i = 0; i < in.size(); ++i) {
    SCOPED_TRACE(field(in[i], "CALL") + " " + field(in[i], "QSO_DATE") + " " + field(in[i], "TIME_ON"));
    const auto& a = in[i];
    const auto& b = out[i];
    EXPECT_EQ(field(b, "CALL"), field(a, "CALL"));
    if (!field(a, "BAND").empty()) {
      EXPECT_EQ(Upper(field(b, "BAND")), Upper(field(a, "BAND")));
    }
    if (!field(a, "FREQ").empty()) {
      EXPECT_DOUBLE_EQ(std::strtod(field(b, "FREQ").c_str(), nullptr), std::strtod(field(a, "FREQ").c_str(), nullptr));
    }
    // A mode ADIF reads as a submode (USB, PSK31...) comes out as its mode
    // and that submode.
    const std::string mode = Upper(field(a, "MODE")), submode = Upper(field(a, "SUBMODE"));
    if (!mode.empty() && Upper(field(b, "MODE")) != mode) {
      EXPECT_EQ(Upper(field(b, "SUBMODE")), submode.empty() ? mode : submode);
    } else {
      EXPECT_EQ(Upper(field(b, "SUBMODE")), submode);
    }
    // The station call as the record gives it, never made from OPERATOR.
    EXPECT_EQ(field(b, "STATION_CALLSIGN"), field(a, "STATION_CALLSIGN"));
    EXPECT_EQ(field(b, "OPERATOR"), field(a, "OPERATOR"));
    // Every field of the record comes out, those the record has no member
    // for among them.
    for (const auto& [name, value] : a) {
      if (!value.empty()) {
        EXPECT_TRUE(b.contains(name)) << name;
      }
    }
  }
  // Written again from what was written (its header names the log), the file
  // is the same, and so it stays.
  run = RunTarvune(dir, {"out.adi", "out2.adi", "-cQSO"});
  EXPECT_EQ(run.output, Done(kRealQsos));
  run = RunTarvune(dir, {"out2.adi", "out3.adi", "-cQSO"});
  EXPECT_EQ(ReadFile(dir / "out2.adi"), ReadFile(dir / "out.adi"));
  EXPECT_EQ(ReadFile(dir / "out3.adi"), ReadFile(dir / "out2.adi"));
}

TEST(AdifConvert, PublishedTestFileToCt8KeepsWhatItCanHoldAndCountsTheRest) {
  TempDir dir;
  CopyTestData(dir, kRealFile, "in.adi");
  // CT 8 has no general-log contest; its general QSO log is DXPED. Its band
  // table holds 160 m to 10 m: the file's QSOs on other bands, and those in
  // modes CT 8 has no number for, are refused and counted.
  RunResult run = RunTarvune(dir, {"in.adi", "out.bin", "-cDXPED"});
  EXPECT_EQ(run.status, 2);
  const std::string bin = ReadFile(dir / "out.bin");
  ASSERT_EQ((bin.size() - 1024) % 50, 0u);
  const std::size_t kept = (bin.size() - 1024) / 50;
  EXPECT_EQ(kept, 352u);  // on 160 m to 10 m (60 m aside) in CW, SSB, RTTY, AM, FM and the like
  const std::string counts = std::string(kBanner) + "Conversion Complete!\n\rProcessed " + std::to_string(kRealQsos) +
                             " QSO's\n\rSkipped " + std::to_string(kRealQsos - kept) +
                             " QSO's not supported by output file\n\r";
  ASSERT_EQ(run.output.substr(0, counts.size()), counts);
  // Then one line names what CT 8 has no place for in the QSOs it kept.
  const std::string lost = run.output.substr(counts.size());
  EXPECT_EQ(lost.rfind("Not written to CT 8: ", 0), 0u) << lost;
  EXPECT_NE(lost.find(" STATE 109,"), std::string::npos) << lost;
  EXPECT_EQ(lost.find('\n'), lost.size() - 2) << lost;
  // The kept QSOs are the file's, in its order.
  const std::vector<Qso> in = QsosOfTestFile(ReadFile(dir / "in.adi"));
  std::size_t next = 0;
  for (std::size_t i = 0; i < kept; ++i) {
    SCOPED_TRACE(i);
    const std::string call(bin.c_str() + 1024 + 50 * i);
    while (next < in.size() && in[next].call != call) ++next;
    ASSERT_LT(next, in.size()) << call;
    ++next;
  }
  // The general log without a contest CT 8 can hold is refused as a whole.
  run = RunTarvune(dir, {"in.adi", "qso.bin", "-cQSO"});
  EXPECT_EQ(run.output, std::string(kBanner) + "Contest not supported by output file\n\r"
                        "This output takes a log of one of these contests (-c<code>): SS ARRLDX CQWW WPX IARU ARRL10 ARRL160 CQ160 FD CQP ARDXDX WAE VHFQSO DXPED AA\n\r");
}

// Every contest CT 8 and ADIF share: CT 8 to ADIF and back keeps each QSO's
// call, time and mode.
TEST(AdifConvert, Ct8ToAdifAndBackForEverySharedContest) {
  struct {
    uint8_t ctCode;
    const char* option;
  } const contests[] = {
      {0, "-cCQWW"}, {1, "-cCQ160"}, {2, "-cWPX"},  {3, "-cARRLDX"}, {4, "-cARDXDX"},
      {5, "-cARRL10"}, {6, "-cARRL160"}, {7, "-cSS"}, {8, "-cVHFQSO"}, {9, "-cFD"},
      {10, "-cWAE"}, {11, "-cDXPED"}, {12, "-cCQP"}, {13, "-cIARU"},  {14, "-cAA"},
  };
  for (const auto& c : contests) {
    SCOPED_TRACE(c.option);
    TempDir dir;
    CopyTestData(dir, "cqww.cty", "cqww.cty");
    CopyTestData(dir, "stsec.dat", "stsec.dat");
    Ct8Header h;
    h.contestCode = c.ctCode;
    Ct8Record a;
    a.call = "W1AW";
    a.exchange = "CT";
    a.band = 1;
    a.mode = 1;
    a.word28 = 59;
    a.time = Ct8Time(2024, 3, 1, 0, 0, 1);
    Ct8Record b = a;
    b.call = "JA1ABC/MM";
    b.mode = 2;
    b.time = Ct8Time(2024, 3, 2, 23, 59, 59);
    const std::vector<uint8_t> original = BuildCt8Log(h, {a, b});
    WriteFile(dir / "in.bin", original);
    RunResult there = RunTarvune(dir, {"in.bin", "log.adi"});
    EXPECT_EQ(there.output, Done(2));
    RunResult back = RunTarvune(dir, {"log.adi", "out.bin", c.option});
    // CT 8 keeps no sent report, and only its contest's exchange: what the
    // ADIF holds beyond that is named in one line.
    ASSERT_EQ(back.output.substr(0, Done(2).size()), Done(2));
    EXPECT_EQ(back.output.substr(Done(2).size()).rfind("Not written to CT 8: ", 0), 0u) << back.output;
    const std::string out = ReadFile(dir / "out.bin");
    ASSERT_EQ(out.size(), 1124u);
    EXPECT_EQ(static_cast<uint8_t>(out[256]), c.ctCode);
    for (std::size_t r = 0; r < 2; ++r) {
      const std::size_t at = 1024 + 50 * r;
      EXPECT_EQ(out.substr(at, 16), std::string(original.begin() + at, original.begin() + at + 16));  // call
      EXPECT_EQ(out[at + 25], static_cast<char>(original[at + 25]));                                // mode
      EXPECT_EQ(out.substr(at + 42, 4), std::string(original.begin() + at + 42, original.begin() + at + 46));  // time
    }
  }
}

// A log as today's loggers export it: no header, the contest named in every
// record, the station's own call and square in the records. It converts
// without "-c", and its header is made from what the records say.
TEST(AdifConvert, ExportWithoutHeaderNamesItsContestAndStation) {
  TempDir dir;
  WriteFile(dir / "in.adi",
            "<CALL:5>DL1AB<QSO_DATE:8>20241123<TIME_ON:4>1200<BAND:3>20M<FREQ:6>14.025<MODE:2>CW"
            "<RST_SENT:3>599<RST_RCVD:3>599<CQZ:2>14<STATION_CALLSIGN:5>K1ABC<MY_GRIDSQUARE:4>FN42"
            "<MY_CQ_ZONE:1>5<CONTEST_ID:8>CQ-WW-CW<EOR>\n"
            "<CALL:4>JA1A<QSO_DATE:8>20241123<TIME_ON:6>120500<FREQ:6>7.0255<MODE:2>CW<CQZ:2>25"
            "<OPERATOR:5>K1XYZ<CONTEST_ID:8>CQ-WW-CW<EOR>\n"
            "<CALL:4>K9AA<QSO_DATE:8>20241123<TIME_ON:4>1210<BAND:3>20m<MODE:2>CW<CQZ:1>4<CONTEST_ID:8>CQ-WW-CW");
  RunResult run = RunTarvune(dir, {"in.adi", "out.adi"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, Done(3));
  EXPECT_EQ(ReadFile(dir / "out.adi"),
            "ADIF log written by Tarvune 1.63\r\n<adif_ver:5>3.1.6\r\n<created_timestamp:15>20231114 221320\r\n"
            "<programid:7>Tarvune\r\n<programversion:4>1.63\r\n<eoh>\r\n"
            // Each record as read, every field once in its order; the band
            // of its FREQ added where the record has none.
            "<CALL:5>DL1AB<QSO_DATE:8>20241123<TIME_ON:4>1200<BAND:3>20M<FREQ:6>14.025<MODE:2>CW"
            "<RST_SENT:3>599<RST_RCVD:3>599<CQZ:2>14<STATION_CALLSIGN:5>K1ABC<MY_GRIDSQUARE:4>FN42"
            "<MY_CQ_ZONE:1>5<CONTEST_ID:8>CQ-WW-CW<eor>\r\n"
            "<CALL:4>JA1A<QSO_DATE:8>20241123<TIME_ON:6>120500<FREQ:6>7.0255<MODE:2>CW<CQZ:2>25"
            "<OPERATOR:5>K1XYZ<CONTEST_ID:8>CQ-WW-CW<BAND:3>40m<eor>\r\n"
            // The last record, which the file does not end with <eor>.
            "<CALL:4>K9AA<QSO_DATE:8>20241123<TIME_ON:4>1210<BAND:3>20m<MODE:2>CW<CQZ:1>4"
            "<CONTEST_ID:8>CQ-WW-CW<eor>\r\n");
  // A "-c" code gives the log its contest, and replaces no record's own
  // CONTEST_ID.
  run = RunTarvune(dir, {"in.adi", "wpx.adi", "-cWPX"});
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string wpx = ReadFile(dir / "wpx.adi");
  EXPECT_EQ(wpx.find("CQ-WPX"), std::string::npos);
  EXPECT_EQ(wpx.substr(wpx.find("<eoh>")), ReadFile(dir / "out.adi").substr(ReadFile(dir / "out.adi").find("<eoh>")));
}

// Records that cannot be QSOs (no call, no date, a date outside the times
// a record holds) are read all the same, marked: an ADIF output writes them
// as read; an output that needs the values names each with its place and
// goes on, and the run ends with exit 2. An empty record is no QSO and is
// passed over; text after the last record that holds no field of a QSO
// ends the log.
TEST(AdifConvert, RecordsThatAreNoQsos) {
  const std::string good = "<call:4>K1AA<qso_date:8>20240101<time_on:4>1200<band:3>20m<eor>\n";
  struct {
    const char* what;
    std::string record;
    int records;           // QSOs read
    const char* why = "";  // the line that names the record not written to CT 8
    bool ct8CannotHold = false;  // a valid record past what CT 8 stores: skipped
  } const cases[] = {
      {"no call", "<qso_date:8>20240101<time_on:4>1201<band:3>20m<eor>\n", 3,
       "in.adi: record 2 at byte 70: a record with no CALL"},
      {"no date", "<call:4>K1AB<time_on:4>1201<band:3>20m<eor>\n", 3,
       "in.adi: record 2 at byte 70: a record with no QSO_DATE"},
      {"before 1970", "<call:4>K1AB<qso_date:8>19691231<time_on:4>2359<band:3>20m<eor>\n", 3,
       "in.adi: record 2 at byte 70: QSO_DATE \"19691231\" with TIME_ON \"2359\" is no date from 1970 to 2106 "
       "(before 1970)"},
      {"after the time scale", "<call:4>K1AB<qso_date:8>21060207<time_on:4>0629<band:3>20m<eor>\n", 3,
       "in.adi: record 2 at byte 70: QSO_DATE \"21060207\" with TIME_ON \"0629\" is no date from 1970 to 2106 "
       "(after 2106-02-07)"},
      // The last record, without its <eor>.
      {"no call at the end", "<qso_date:8>20240101<time_on:4>1201<band:3>20m", 2,
       "in.adi: record 2 at byte 70: a record with no CALL"},
      {"empty record", "<eor>\n<eor>\n", 2},
      // Valid, but past the last second CT 8 stores (its times start 7 hours before 1970's).
      {"last in its time scale", "<call:4>K1AB<qso_date:8>21060207<time_on:6>062815<band:3>20m<eor>\n", 3, "",
       true},
      // LoTW ends its downloads with a tag of its own.
      {"LoTW's end marker", "\n<APP_LoTW_EOF>\n", 1},
      {"trailing text", "written by a logger\r\n<PROGRAMID:3>XYZ", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const bool last = c.record.find("<eor>") == std::string::npos || c.records == 1;
    const std::string input = "<eoh>\n" + good + c.record + (last ? "" : good);
    WriteFile(dir / "in.adi", input);
    const bool named = *c.why != '\0';
    RunResult run = RunTarvune(dir, {"in.adi", "out.bin", "-cCQWW"});
    EXPECT_EQ(run.status, named || c.ct8CannotHold ? 2 : 0);
    EXPECT_EQ(run.output, std::string(kBanner) + (named ? std::string(c.why) + "\n\r" : "") +
                              "Conversion Complete!\n\rProcessed " + std::to_string(c.records) + " QSO's\n\r" +
                              (c.ct8CannotHold ? "Skipped 1 QSO's not supported by output file\n\r" : "") +
                              (named ? "Not written: 1 QSO's whose date, time, call or band is invalid\n\r" : ""));
    // ADIF keeps every record read, as it was read.
    run = RunTarvune(dir, {"in.adi", "out.adi", "-cQSO"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, Done(c.records));
    const auto records = RecordsOf(ReadFile(dir / "out.adi"));
    ASSERT_EQ(records.size(), static_cast<std::size_t>(c.records));
    if (named) {
      EXPECT_EQ(records[1], RecordsOf("<eoh>" + c.record + (last ? "<eor>" : ""))[0]);
    }
  }
}
