// ADIF to ADIF keeps what each record says: real-shaped logs built here,
// converted by the built program, compared as whole files with the input's
// records (each field as read, in its order) and only the changes ADIF 3
// prescribes; and the reader's rules for fields whose tags do not count
// bytes, for long lines, and for the header.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "formats/adif/adif_file.h"
#include "logfile/file.h"
#include "test_util.h"

using namespace testutil;
using tarvune::AdifFile;
using tarvune::FieldList;
using tarvune::LogHeader;
using tarvune::QsoRecord;

namespace {

// The time of writing, fixed so that whole files compare.
const bool kFixedTime = [] { return setenv("SOURCE_DATE_EPOCH", "1700000000", 1) == 0; }();

const std::string kAdifHead =
    "ADIF log written by Tarvune 1.63\r\n"
    "<adif_ver:5>3.1.6\r\n"
    "<created_timestamp:15>20231114 221320\r\n"
    "<programid:7>Tarvune\r\n"
    "<programversion:4>1.63\r\n";

std::string Done(int count) {
  return std::string(kBanner) + "Conversion Complete!\n\rProcessed " + std::to_string(count) + " QSO's\n\r";
}

std::string Tag(const std::string& name, const std::string& value) {
  return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

// A tag whose length counts the value's characters (UTF-8), as some
// loggers write it.
std::string CharTag(const std::string& name, const std::string& value) {
  std::size_t characters = 0;
  for (unsigned char c : value) characters += (c & 0xC0) != 0x80;
  return "<" + name + ":" + std::to_string(characters) + ">" + value;
}

const std::string kJoerg = "J\xC3\xB6rg", kKoeln = "K\xC3\xB6ln \xE2\x82\xAC", kE = "\xC3\xA9",
                  kZuerich = "Z\xC3\xBCrich", kAa = "\xC3\xA0\xC3\xA0";

// A note of n bytes over many lines (CR LF), with '<' and '>' in it.
std::string Note(std::size_t n) {
  std::string text;
  while (text.size() < n) text += "Worked on <20m> long path, " + std::to_string(text.size()) + "\r\n";
  return text.substr(0, n);
}

const std::string kNote10k = Note(10 * 1024);
const std::string kNote2m = Note(2 * 1024 * 1024);

struct Case {
  const char* what;
  std::string inputHeader;  // the input's text up to and with <eoh>
  std::vector<std::string> records;  // each record's fields as the input has them
  std::vector<std::string> written;  // each record as written, "" for the same fields
  std::string option = "-cQSO";      // the general-log code: no contest of its own
  std::string outputHeader = "";     // the header fields written after the program's own
  std::string separator = "";        // what the input has between its fields
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"a WSJT-X export: dB reports, the grid, the comment, all as text",
       "WSJT-X ADIF Export\n<adif_ver:5>3.1.1\n<created_timestamp:15>20240315 123456\n<programid:6>WSJT-X\n"
       "<programversion:5>2.6.1\n<eoh>\n",
       {"<call:5>K1ABC<gridsquare:4>FN42<mode:3>FT8<rst_sent:3>+03<rst_rcvd:3>-07<qso_date:8>20240315"
        "<time_on:6>123015<qso_date_off:8>20240315<time_off:6>123130<band:3>20m<freq:9>14.075123"
        "<station_callsign:5>W9XYZ<my_gridsquare:6>EN34qu<tx_pwr:3>100<comment:11>POTA K-8269",
        "<call:4>DL1A<gridsquare:4>JO62<mode:3>FT4<rst_sent:3>+00<rst_rcvd:5>59+20<qso_date:8>20240315"
        "<time_on:6>124000<band:3>20m<freq:9>14.080000<station_callsign:5>W9XYZ<operator:5>K9OPR"},
       {"",
        // FT4 as a MODE is a submode now: MFSK with SUBMODE FT4.
        "<call:4>DL1A<gridsquare:4>JO62<mode:4>MFSK<rst_sent:3>+00<rst_rcvd:5>59+20<qso_date:8>20240315"
        "<time_on:6>124000<band:3>20m<freq:9>14.080000<station_callsign:5>W9XYZ<operator:5>K9OPR<SUBMODE:3>FT4"},
       "-cQSO", "", " "},
      {"a logbook with APP_ and USERDEF fields and a 10 kB note",
       "Log4OM export\r\n<ADIF_VER:5>3.1.4\r\n<PROGRAMID:6>LOG4OM\r\n<USERDEF1:8:N>EPC_MEMB\r\n"
       "<USERDEF2:19:E>SWEATERSIZE,{S,M,L}\r\n<APP_LOG4OM_DB:8>main.SQL\r\n<EOH>\r\n",
       {"<CALL:6>EA5XYZ<QSO_DATE:8:D>20240316<TIME_ON:4>0930<BAND:3>40M<FREQ:5>7.074<MODE:3>SSB"
        "<SUBMODE:3>LSB<NAME:5>PEDRO<EPC_MEMB:4:N>1234<SWEATERSIZE:1>M<APP_LOG4OM_QSO_ID:36>"
        "0f8e2b8a-2e4c-4a1a-9a63-41c1bbd1b7aa<NOTES:" + std::to_string(kNote10k.size()) + ">" + kNote10k +
        "<APP_LOG4OM_RATING:1>5<MY_GRIDSQUARE:8>EN34QU65<SRX:5>54554"},
       {""},
       "-cQSO",
       "<USERDEF1:8:N>EPC_MEMB\r\n<USERDEF2:19:E>SWEATERSIZE,{S,M,L}\r\n<APP_LOG4OM_DB:8>main.SQL\r\n",
       "\r\n"},
      {"multi-line values with CR LF, and a value with '<' in it",
       "<eoh>\n",
       {"<call:4>W1AW<qso_date:8>20240101<time_on:4>1200<mode:2>CW" + Tag("address", "225 Main Street\r\nNewington CT\r\n") +
        Tag("qslmsg", "TNX <599> es 73!") + Tag("notes", "line one\r\nline two\n\nline four"),
        // A value that ends with a line break, on a line of its own.
        "<call:4>K1AA<qso_date:8>20240101<time_on:4>1201<mode:2>CW<comment:6>hello\n"},
       {"", ""},
       "-cQSO", "", "\n"},
      {"a 2 MB note is written whole",
       "<eoh>\n",
       {"<call:4>W1AW<qso_date:8>20240101<time_on:4>1200<mode:2>CW" + Tag("NOTES", kNote2m) + "<QSL_VIA:4>W1XX"},
       {""}},
      {"CONTEST_ID as written, known to the enumeration or not; MODE AM stays",
       "<eoh>\n",
       {"<CALL:5>JA1AA<QSO_DATE:8>20240615<TIME_ON:4>0100<MODE:2>CW<AGE:2>45<CONTEST_ID:15>ALL-ASIAN-DX-CW",
        "<CALL:4>W1AW<QSO_DATE:8>20240217<TIME_ON:4>0000<MODE:2>CW<STATE:2>CT<CONTEST_ID:10>ARRL-DX-CW",
        "<CALL:4>ZS1A<QSO_DATE:8>20240301<TIME_ON:4>0000<MODE:2>CW<CONTEST_ID:2>DX",
        "<CALL:4>OH2A<QSO_DATE:8>20241123<TIME_ON:4>0000<MODE:2>AM<CQZ:2>15<CONTEST_ID:8>CQ-WW-CW",
        "<CALL:4>G3AA<QSO_DATE:8>20241123<TIME_ON:4>0001<MODE:3>SSB<CONTEST_ID:11>MY-OWN-TEST"},
       {"", "", "", "", ""},
       "-cCQWW"},
      {"the changes ADIF prescribes: USB, PSK31; BAND from FREQ; a -c contest where none is named",
       "<eoh>\n",
       {"<CALL:4>W1AW<QSO_DATE:8>20241123<TIME_ON:4>1200<MODE:3>USB<FREQ:7>14.0257",
        "<CALL:4>K1AA<QSO_DATE:8>20241123<TIME_ON:4>1201<mode:5>PSK31<band:3>20m",
        "<CALL:4>K2AA<QSO_DATE:8>20241123<TIME_ON:4>1202<MODE:3>USB<SUBMODE:3>USB<BAND:3>20m",
        "<CALL:4>K3AA<QSO_DATE:8>20241123<TIME_ON:4>1203<MODE:2>CW<BAND:3>20m<CONTEST_ID:9>CQ-WPX-CW"},
       {"<CALL:4>W1AW<QSO_DATE:8>20241123<TIME_ON:4>1200<MODE:3>SSB<FREQ:7>14.0257<SUBMODE:3>USB<BAND:3>20m"
        "<CONTEST_ID:9>CQ-WW-SSB",
        // A mode the contest's ADIF names do not cover: the contest's own short name.
        "<CALL:4>K1AA<QSO_DATE:8>20241123<TIME_ON:4>1201<mode:3>PSK<band:3>20m<SUBMODE:5>PSK31<CONTEST_ID:4>CQWW",
        "<CALL:4>K2AA<QSO_DATE:8>20241123<TIME_ON:4>1202<MODE:3>SSB<SUBMODE:3>USB<BAND:3>20m<CONTEST_ID:9>CQ-WW-SSB",
        ""},
       "-cCQWW"},
      {"a call longer than 13 characters is written once",
       "<eoh>\n",
       {"<call:20>ABCDEFGHIJKLMNOPQRST<qso_date:8>20240315<time_on:4>1234<mode:2>CW"},
       {"<call:20>ABCDEFGHIJKLMNOPQRST<qso_date:8>20240315<time_on:4>1234<mode:2>CW<CONTEST_ID:4>1010"},
       "-c1010"},
      {"UTF-8 values whose lengths count bytes or characters",
       "<eoh>\n",
       {// Bytes, as ADIF counts them.
        "<CALL:4>DL1A<QSO_DATE:8>20240101<TIME_ON:4>1200<MODE:2>CW" + Tag("NAME", kJoerg) + Tag("QTH", kKoeln) +
            Tag("COMMENT", kE),
        // Characters: each value ends before the next tag, none is cut
        // inside a character, and what follows is read as it stands.
        "<CALL:4>DL1B<QSO_DATE:8>20240101<TIME_ON:4>1201<MODE:2>CW" + CharTag("NAME", kJoerg) + CharTag("QTH", kKoeln) +
            CharTag("COMMENT", kE),
        // A value at the end of its line, counted in characters.
        "<CALL:4>DL1C<QSO_DATE:8>20240101<TIME_ON:4>1202<MODE:2>CW" + CharTag("NAME", kZuerich) + "\n" + CharTag("QTH", kAa)},
       {"",
        "<CALL:4>DL1B<QSO_DATE:8>20240101<TIME_ON:4>1201<MODE:2>CW" + Tag("NAME", kJoerg) + Tag("QTH", kKoeln) + Tag("COMMENT", kE),
        "<CALL:4>DL1C<QSO_DATE:8>20240101<TIME_ON:4>1202<MODE:2>CW" + Tag("NAME", kZuerich) + Tag("QTH", kAa)}},
  };
  return cases;
}

}  // namespace

TEST(AdifFidelity, AdifToAdifWritesEachRecordAsRead) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string input = c.inputHeader, expected = kAdifHead + c.outputHeader + "<eoh>\r\n";
    ASSERT_EQ(c.records.size(), c.written.size());
    for (std::size_t i = 0; i < c.records.size(); ++i) {
      std::string record = c.records[i];
      if (!c.separator.empty()) {
        // The input's own layout: a separator between the fields.
        std::string spaced;
        for (std::size_t at = 0; at < record.size(); ++at) {
          if (at > 0 && record[at] == '<' && record.compare(at, 4, "<20m") != 0 && record.compare(at, 5, "<599>") != 0 &&
              c.separator != "\n")
            spaced += c.separator;
          spaced += record[at];
        }
        record = spaced;
      }
      input += record + (c.separator == "\n" ? "\n" : "") + "<eor>\n";
      expected += (c.written[i].empty() ? c.records[i] : c.written[i]) + "<eor>\r\n";
    }
    WriteFile(dir / "in.adi", input);
    const RunResult run = RunTarvune(dir, {"in.adi", "out.adi", c.option});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, Done(static_cast<int>(c.records.size())));
    const std::string out = ReadFile(dir / "out.adi");
    EXPECT_EQ(out.size(), expected.size());
    EXPECT_TRUE(out == expected) << out.substr(0, 3000);
    // Written again, the file is the same.
    const RunResult again = RunTarvune(dir, {"out.adi", "again.adi", c.option});
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_TRUE(ReadFile(dir / "again.adi") == out);
  }
}

// The record's typed values, which the older formats' writers use, come
// from the fields: the contest from CONTEST_ID, the bands this program wrote
// before ADIF 3 (??M for 4 m, 2cm for 24 GHz).
TEST(AdifFidelity, TypedValuesComeFromTheFields) {
  struct {
    const char* fields;
    tarvune::ContestId contest;
    tarvune::BandNumber band;
  } const cases[] = {
      {"<CONTEST_ID:15>ALL-ASIAN-DX-CW", tarvune::kAA, 0},
      {"<CONTEST_ID:10>ARRL-DX-CW", tarvune::kARRLDX, 0},
      {"<CONTEST_ID:8>CQ-WW-CW<MODE:2>AM", tarvune::kCQWW, 0},
      {"<CONTEST_ID:11>MY-OWN-TEST", tarvune::kNoContest, 0},
      {"<band:3>??M", tarvune::kNoContest, 11},
      {"<BAND:3>2cm", tarvune::kNoContest, 21},
      {"<BAND:6>1.25cm", tarvune::kNoContest, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    TempDir dir;
    WriteFile(dir / "in.adi", std::string("<eoh>\n<CALL:4>W1AW<QSO_DATE:8>20240101<TIME_ON:4>1200") + c.fields +
                                  "<eor>\n");
    AdifFile in;
    ASSERT_EQ(in.Open((dir / "in.adi").c_str(), tarvune::kInputMode), 1);
    QsoRecord q;
    q.Clear();
    ASSERT_EQ(in.ReadQso(q), 1);
    EXPECT_EQ(q.contest, c.contest);
    EXPECT_EQ(q.band, c.band);
    EXPECT_EQ(q.fields.Value("CALL"), "W1AW");
  }
}

// A line far longer than the reader's pieces (values of megabytes on one
// line): a tag that a piece cuts is read whole.
TEST(AdifFidelity, TagsCutBetweenPiecesOfALongLineAreReadWhole) {
  for (std::size_t n = 4000; n < 4140; ++n) {
    SCOPED_TRACE(n);
    TempDir dir;
    const std::string value(n, 'x');
    WriteFile(dir / "in.adi", "<eoh>\n<CALL:4>W1AW<QSO_DATE:8>20240101<TIME_ON:4>1200" + Tag("NOTES", value) +
                                  "<APP_SOME_PROGRAM_LONG_FIELD_NAME:3>abc<eor>\n<CALL:4>K2AA"
                                  "<QSO_DATE:8>20240101<TIME_ON:4>1201<eor>\n");
    AdifFile in;
    ASSERT_EQ(in.Open((dir / "in.adi").c_str(), tarvune::kInputMode), 1);
    QsoRecord q;
    q.Clear();
    ASSERT_EQ(in.ReadQso(q), 1);
    EXPECT_EQ(q.fields.Size(), 5u);
    EXPECT_EQ(q.fields.Value("NOTES").size(), n);
    EXPECT_EQ(q.fields.Value("APP_SOME_PROGRAM_LONG_FIELD_NAME"), "abc");
    ASSERT_EQ(in.ReadQso(q), 1);
    EXPECT_EQ(q.fields.Value("CALL"), "K2AA");
  }
}

// The header: the input's ADIF header fields and APP_ and USERDEF ones as
// read; the fields this program wrote there before ADIF 3 as APP_TARVUNE_
// ones; Cabrillo header tags as APP_TARVUNE_CAB_<TAG>, in order, read back
// as the log's tags, and those ADIF has a record field for in every record
// that lacks it.
TEST(AdifFidelity, HeaderFieldsAndCabrilloTags) {
  TempDir dir;
  WriteFile(dir / "in.adi",
            "old\r\n<call:5>K1ABC\r\n<contest_id:4>CQWW\r\n<USERDEF1:8:N>EPC_MEMB\r\n<APP_X_Y:4>a\r\nb\r\n<eoh>\r\n"
            "<CALL:4>W1AW<QSO_DATE:8>20241123<TIME_ON:4>1200<MODE:2>CW<eor>\r\n");
  RunResult run = RunTarvune(dir, {"in.adi", "out.adi"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFile(dir / "out.adi"), kAdifHead +
                                           "<APP_TARVUNE_CALL:5>K1ABC\r\n<APP_TARVUNE_CONTEST_ID:4>CQWW\r\n"
                                           "<USERDEF1:8:N>EPC_MEMB\r\n<APP_X_Y:4>a\r\nb\r\n<eoh>\r\n"
                                           "<CALL:4>W1AW<QSO_DATE:8>20241123<TIME_ON:4>1200<MODE:2>CW<eor>\r\n");
  // Read back: the header names the log's call and contest again.
  run = RunTarvune(dir, {"out.adi", "again.adi"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFile(dir / "again.adi"), ReadFile(dir / "out.adi"));

  LogHeader h{};
  const std::vector<std::pair<std::string, std::string>> tags = {
      {"START-OF-LOG", "3.0"}, {"CALLSIGN", "K1ABC"}, {"CATEGORY-OPERATOR", "SINGLE-OP"}, {"NAME", "John Smith"},
      {"ADDRESS", "12 Main St"}, {"ADDRESS", "Apt 3"}, {"ADDRESS-CITY", "Town"}, {"GRID-LOCATOR", "FN31"},
      {"OPERATORS", "K1ABC"}, {"SOAPBOX", "Great fun"}, {"SOAPBOX", ""}, {"X-MY-TAG", "whatever"}};
  for (const auto& [tag, value] : tags) h.cabrilloTags.Add(tag, value);
  {
    AdifFile out;
    ASSERT_EQ(out.Open((dir / "cab.adi").c_str(), tarvune::kOutputMode), 1);
    ASSERT_EQ(out.WriteHeader(h), 1);
    QsoRecord q;
    q.Clear();
    q.fields.Add("CALL", "W1AW");
    q.fields.Add("QSO_DATE", "20241123");
    q.fields.Add("TIME_ON", "1200");
    q.fields.Add("STATION_CALLSIGN", "K1ABC/1");
    out.WriteQso(q);
    out.Close();
  }
  const std::string written = ReadFile(dir / "cab.adi");
  std::string header;
  for (const auto& [tag, value] : tags) header += Tag("APP_TARVUNE_CAB_" + tag, value) + "\r\n";
  EXPECT_EQ(written, kAdifHead + header + "<eoh>\r\n" +
                         "<CALL:4>W1AW<QSO_DATE:8>20241123<TIME_ON:4>1200<STATION_CALLSIGN:7>K1ABC/1"
                         "<OPERATOR:5>K1ABC<MY_NAME:10>John Smith<MY_CITY:4>Town<MY_GRIDSQUARE:4>FN31<eor>\r\n");
  AdifFile in;
  ASSERT_EQ(in.Open((dir / "cab.adi").c_str(), tarvune::kInputMode), 1);
  std::string back;
  for (const FieldList::Field f : in.header.cabrilloTags) back += std::string(f.name) + "=" + std::string(f.value) + ";";
  EXPECT_TRUE(in.header.cabrilloTags == h.cabrilloTags) << back;
  // The header's other fields are the program's own four.
  EXPECT_EQ(in.header.adifFields.Size(), 4u);
  EXPECT_EQ(in.header.adifFields.Value("PROGRAMID"), "Tarvune");
}
