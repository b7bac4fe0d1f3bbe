#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/adif/adif_file.h"
#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "test_util.h"

using namespace testutil;
using tarvune::AdifFile;
using tarvune::QsoRecord;

namespace {

struct ReadResult {
  bool opened = false;
  std::vector<QsoRecord> records;  // what the conversion loop would write
  uint32_t count = 0;              // the reader's QSO count
  bool readError = false;
};

// Reads an ADIF text the way the conversion run does: a record is taken
// only while the input is not at its end.
ReadResult ReadAdif(const std::string& text, const char* options = "-cQSO") {
  TempDir dir;
  WriteFile(dir / "in.adi", text);
  auto adif = std::make_unique<AdifFile>();
  ReadResult r;
  r.opened = adif->Open((dir / "in.adi").c_str(), tarvune::kInputMode) && adif->ParseOptions(options);
  if (!r.opened) return r;
  auto q = std::make_unique<QsoRecord>();
  q->Clear();
  if (!adif->ReadQso(*q) && !adif->AtEnd()) {
    r.readError = true;
    r.count = adif->qsoCount;
    return r;
  }
  while (!adif->AtEnd() && r.records.size() < 100000) {
    r.records.push_back(*q);
    if (!adif->ReadQso(*q) && !adif->AtEnd()) {
      r.readError = true;
      break;
    }
  }
  r.count = adif->qsoCount;
  return r;
}

// Every record of a test text gets a date (a record without one is no
// QSO): the date goes before each call tag.
std::string WithDates(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<' && i + 5 <= text.size() && (text[i + 1] | 0x20) == 'c' && (text[i + 2] | 0x20) == 'a' &&
        (text[i + 3] | 0x20) == 'l' && (text[i + 4] | 0x20) == 'l')
      out += "<qso_date:8>20240101";
    out += text[i];
  }
  return out;
}

std::vector<std::string> Calls(const ReadResult& r) {
  std::vector<std::string> calls;
  for (const auto& q : r.records) calls.emplace_back(q.call);
  return calls;
}

uint32_t Utc(int y, int mo, int d, int h, int mi, int s = 0) {
  return static_cast<uint32_t>(tarvune::MakeUtc(y, mo, d, h, mi, s));
}

}  // namespace

TEST(AdifRead, TagFormsOfTheSameField) {
  const char* const forms[] = {
      "<CALL:4>W1AW<EOR>",    "<call:4:s>W1AW<eor>",   "<Call:4>W1AW<Eor>",
      "<call>W1AW\r\n<eor>",  "<call>W1AW<eor>",       "junk <call:4>W1AW junk<eor:0>",
      "a < b <call:4>W1AW<eor>",  // a stray '<' does not eat the tag after it
  };
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    ReadResult r = ReadAdif(WithDates(std::string("<eoh>\r\n") + form + "\r\n"));
    ASSERT_TRUE(r.opened);
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_STREQ(r.records[0].call, "W1AW");
    EXPECT_EQ(r.count, 1u);
  }
}

TEST(AdifRead, EndOfHeaderInAnyCaseOrNoHeader) {
  for (const char* tag : {"<eoh>", "<EOH>", "<Eoh>", "<eOH>"}) {
    SCOPED_TRACE(tag);
    ReadResult r = ReadAdif(WithDates(std::string("Log\r\n<adif_ver:5>3.1.6 ") + tag + "\r\n<call:4>W1AW<eor>\r\n"));
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(Calls(r), std::vector<std::string>{"W1AW"});
  }
  // A file whose first character is '<' has no header.
  EXPECT_EQ(Calls(ReadAdif(WithDates("<call:4>W1AW<eor>\r\n<call:4>K1AA<eor>\r\n"))),
            (std::vector<std::string>{"W1AW", "K1AA"}));
  // A UTF-8 byte order mark before either.
  EXPECT_EQ(Calls(ReadAdif(WithDates("\xEF\xBB\xBF<call:4>W1AW<eor>\r\n"))), std::vector<std::string>{"W1AW"});
  EXPECT_EQ(Calls(ReadAdif(WithDates("\xEF\xBB\xBFLog\r\n<eoh><call:4>W1AW<eor>\r\n"))),
            std::vector<std::string>{"W1AW"});
  // Free text that no <eoh> ends is no ADIF file.
  EXPECT_FALSE(ReadAdif(WithDates("Log\r\n<call:4>W1AW<eor>\r\n")).opened);
  EXPECT_FALSE(ReadAdif("").opened);
  // Without "-c" and without a CONTEST_ID the log is a general log: read all the same.
  EXPECT_EQ(Calls(ReadAdif(WithDates("<eoh>\r\n<call:4>W1AW<eor>\r\n"), "")), std::vector<std::string>{"W1AW"});
}

TEST(AdifRead, NoRecordIsLostWhateverTheLineLayout) {
  ReadResult r = ReadAdif(WithDates(
      "<programid:4>TEST<eoh><call:4>K1AA<eor>\r\n"         // first record on the header's line
      "<call:4>K1AB<eor><call:4>K1AC<eor><call:4>K1AD\r\n"  // two records, then one across lines
      "<eor>\r\n"
      "<call:4>K1AE<qso_date:8>20240101\n"
      "<time_on:4>1200<eor>\n"
      "\n"));
  EXPECT_EQ(Calls(r), (std::vector<std::string>{"K1AA", "K1AB", "K1AC", "K1AD", "K1AE"}));
  EXPECT_EQ(r.count, 5u);
  EXPECT_EQ(r.records[4].timeOn, Utc(2024, 1, 1, 12, 0));
}

TEST(AdifRead, RecordsEndAtTheLastEndOfRecordTag) {
  // A line feed after the last record, and a record left without its end,
  // which is delivered all the same.
  ReadResult r = ReadAdif(WithDates("<eoh>\n<call:4>K1AA<eor>\n<call:4>K1AB<eor>\n<call:4>K1AC<eor>\n"));
  EXPECT_EQ(r.count, 3u);
  EXPECT_EQ(r.records.size(), 3u);
  r = ReadAdif(WithDates("<eoh>\n<call:4>K1AA<eor>\n<call:4>K1AB"));
  EXPECT_EQ(Calls(r), (std::vector<std::string>{"K1AA", "K1AB"}));
  EXPECT_EQ(r.count, 2u);
  EXPECT_FALSE(r.readError);
  // The file ends right after <eor>, in the first record too.
  EXPECT_EQ(Calls(ReadAdif(WithDates("<call:4>K1AA<eor>"))), std::vector<std::string>{"K1AA"});
  EXPECT_EQ(Calls(ReadAdif(WithDates("<eoh><call:4>K1AA<eor><call:4>K1AB<eor>"))),
            (std::vector<std::string>{"K1AA", "K1AB"}));
}

TEST(AdifRead, MultiLineValuesKeepTheirLineBreaksAndTheNextTag) {
  struct {
    const char* what;
    std::string text;
    const char* exchange;
  } const cases[] = {
      // CR LF inside the value: exactly its length.
      {"crlf", "<eoh>\r\n<comment:12>line1\r\nline2<call:4>W1AW<eor>\r\n", "line1\r\nline2"},
      // A bare line feed counts as one character.
      {"lf", "<eoh>\n<comment:11>line1\nline2\n<call:4>W1AW<eor>\n", "line1\nline2"},
      // The value ends with the line: the line feed is its last character.
      {"lf at end", "<eoh>\n<comment:6>line1\n<call:4>W1AW<eor>\n", "line1\n"},
      // Written with CR LF breaks, stored with bare line feeds: the announced
      // length runs two characters past the value, into the call's tag.
      {"lost cr", "<eoh>\n<comment:10>ab\ncd\nef\n<call:4>W1AW<eor>\n", "ab\ncd\nef\n"},
      // A '<' well inside a multi-line value is data.
      {"tag-like data", "<eoh>\n<comment:17>x\n<call:4>K9ZZ ok<call:4>W1AW<eor>\n", "x\n<call:4>K9ZZ ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReadResult r = ReadAdif(c.text.substr(0, c.text.find('>') + 1) + "<qso_date:8>20240101" +
                            c.text.substr(c.text.find('>') + 1));
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_STREQ(r.records[0].call, "W1AW");
    EXPECT_STREQ(r.records[0].exchange, c.exchange);
  }
}

TEST(AdifRead, FieldOrderDoesNotMatter) {
  ReadResult r = ReadAdif(
      "<eoh>\n"
      "<time_off:4>0005<call:5>K1ABC\n<time_on:4>2359<mode:2>CW\n<qso_date:8>20240131<eor>\n"
      "<qso_date:8>20240131<time_on:6>120000<time_off:6>123015<call:4>W1AW<eor>\n");
  ASSERT_EQ(r.records.size(), 2u);
  EXPECT_EQ(r.records[0].timeOn, Utc(2024, 1, 31, 23, 59));
  EXPECT_EQ(r.records[0].timeOff, r.records[0].timeOn + 360);  // ended the next day
  EXPECT_EQ(r.records[0].mode, tarvune::kCW);
  EXPECT_EQ(r.records[1].timeOn, Utc(2024, 1, 31, 12, 0));
  EXPECT_EQ(r.records[1].timeOff, Utc(2024, 1, 31, 12, 30, 15));
}

TEST(AdifRead, RecordsOfARunAndTheRecordsThatBreakIt) {
  // Records that repeat one another's names, order and values, then records
  // that differ in each of them (a longer name beginning with a known one,
  // names in upper case, other texts, another day): nothing read for one
  // record may stand in for the next.
  const std::string run =
      "<call:4>K1AA<qso_date:8>20240131<time_on:6>235959<band:3>40M<mode:2>CW<contest_id:4>CQWW"
      "<rst_sent:3>599<cqz:2>05<eor>\r\n";
  const ReadResult r = ReadAdif("<eoh>\r\n" + run + run +
                                "<calls:4>XXXX<call:4>K2BB<qso_date:8>20240201<time_on:6>000001<band:3>20M"
                                "<mode:3>SSB<contest_id:2>SS<rst_sent:2>59<cqz:1>5<eor>\r\n"
                                "<CALL:4>K3CC<QSO_DATE:8>20240201<TIME_ON:4>0002<BAND:3>20m<MODE:3>ssb"
                                "<Contest_Id:3>CQW<eor>\r\n" +
                                run);
  struct Expected {
    const char* call;
    uint32_t timeOn;
    int band, mode, contest, rstSent, cqZone;
  };
  const Expected expected[] = {
      {"K1AA", Utc(2024, 1, 31, 23, 59, 59), 3, tarvune::kCW, tarvune::kCQWW, 599, 5},
      {"K1AA", Utc(2024, 1, 31, 23, 59, 59), 3, tarvune::kCW, tarvune::kCQWW, 599, 5},
      {"K2BB", Utc(2024, 2, 1, 0, 0, 1), 5, tarvune::kSSB, tarvune::kSS, 59, 5},
      {"K3CC", Utc(2024, 2, 1, 0, 2, 0), 5, tarvune::kSSB, tarvune::kCQWW, 0, 0},
      {"K1AA", Utc(2024, 1, 31, 23, 59, 59), 3, tarvune::kCW, tarvune::kCQWW, 599, 5},
  };
  ASSERT_EQ(r.records.size(), std::size(expected));
  EXPECT_EQ(r.count, std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const QsoRecord& q = r.records[i];
    EXPECT_STREQ(q.call, expected[i].call);
    EXPECT_EQ(q.timeOn, expected[i].timeOn);
    EXPECT_EQ(q.band, expected[i].band);  // 3 is 40M, 5 is 20M
    EXPECT_EQ(q.mode, expected[i].mode);
    EXPECT_EQ(q.contest, expected[i].contest);
    EXPECT_EQ(q.rstSent, expected[i].rstSent);
    EXPECT_EQ(q.cqZone, expected[i].cqZone);
  }
}

// One field (or a few) per case and what it must leave in the record.
struct FieldCase {
  const char* fields;
  void (*check)(const QsoRecord&);
  const char* options = "-cQSO";
};

const std::string kLongSrxString = "<srx_string:100>" + std::string(100, 'K');

const FieldCase kFieldCases[] = {
    // A call with a blank in it is none (not the word before the blank);
    // a long call is kept whole.
    {"<call:8>W1AW 599",
     [](const QsoRecord& q) {
       EXPECT_STREQ(q.call, "");
       EXPECT_EQ(q.invalidWhy, "CALL \"W1AW 599\" is no call (a blank in it)");
     }},
    {"<call:20>ABCDEFGHIJKLMNOPQRS1", [](const QsoRecord& q) { EXPECT_STREQ(q.call, "ABCDEFGHIJKLMNOPQRS1"); }},
    {"<qso_date:8:d>20240229<time_on:6>235958",
     [](const QsoRecord& q) { EXPECT_EQ(q.timeOn, Utc(2024, 2, 29, 23, 59, 58)); }},
    {"<qso_date:8>20240229<time_on:4>2359", [](const QsoRecord& q) { EXPECT_EQ(q.timeOn, Utc(2024, 2, 29, 23, 59)); }},
    {"<freq:6>14.025", [](const QsoRecord& q) { EXPECT_EQ(q.frequency, 140250u); }},
    {"<freq:4>14.2", [](const QsoRecord& q) { EXPECT_EQ(q.frequency, 142000u); }},
    {"<freq:1>7", [](const QsoRecord& q) { EXPECT_EQ(q.frequency, 70000u); }},
    {"<freq:7>14.0255", [](const QsoRecord& q) { EXPECT_EQ(q.frequency, 140255u); }},  // to 100 Hz
    {"<freq:9>10368.100", [](const QsoRecord& q) { EXPECT_EQ(q.frequency, 103681000u); }},
    {"<band:3>20m", [](const QsoRecord& q) { EXPECT_EQ(q.band, 5); }},
    {"<band:4>70CM", [](const QsoRecord& q) { EXPECT_EQ(q.band, 14); }},
    {"<band:4>33cm", [](const QsoRecord& q) { EXPECT_EQ(q.band, 15); }},
    {"<band:4>35cm", [](const QsoRecord& q) { EXPECT_EQ(q.band, 15); }},
    {"<band:5>2190m", [](const QsoRecord& q) { EXPECT_EQ(q.band, tarvune::kBand2190m); }},
    {"<band:3>60M", [](const QsoRecord& q) { EXPECT_EQ(q.band, tarvune::kBand60m); }},
    {"<band:5>submm", [](const QsoRecord& q) { EXPECT_EQ(q.band, tarvune::kBandLight); }},
    // Without a band, the frequency's band; a band ADIF does not know is
    // invalid, its text kept.
    {"<freq:8>5.357000", [](const QsoRecord& q) { EXPECT_EQ(q.band, tarvune::kBand60m); }},
    {"<band:3>11m<freq:6>27.555",
     [](const QsoRecord& q) {
       EXPECT_EQ(q.band, 0);
       EXPECT_EQ(q.invalid & tarvune::kValueBand, tarvune::kValueBand);
       EXPECT_EQ(q.fields.Value("BAND"), "11m");
     }},
    {"<mode:3>fsk", [](const QsoRecord& q) { EXPECT_EQ(q.mode, tarvune::kRTTY); }},
    {"<mode:6>Pactor", [](const QsoRecord& q) { EXPECT_EQ(q.mode, tarvune::kPACTOR); }},
    {"<mode:3>FT8",
     [](const QsoRecord& q) {
       EXPECT_EQ(q.mode, 0);
       EXPECT_STREQ(q.modeName, "FT8");
       EXPECT_STREQ(q.submode, "");
     }},
    // Import-only spellings read as the mode and submode ADIF gives them.
    {"<mode:3>usb",
     [](const QsoRecord& q) {
       EXPECT_EQ(q.mode, tarvune::kSSB);
       EXPECT_STREQ(q.modeName, "SSB");
       EXPECT_STREQ(q.submode, "USB");
     }},
    {"<mode:5>PSK31",
     [](const QsoRecord& q) {
       EXPECT_STREQ(q.modeName, "PSK");
       EXPECT_STREQ(q.submode, "PSK31");
     }},
    {"<mode:5>JT65A",
     [](const QsoRecord& q) {
       EXPECT_STREQ(q.modeName, "JT65");
       EXPECT_STREQ(q.submode, "JT65A");
     }},
    {"<submode:3>FT4<mode:4>MFSK",
     [](const QsoRecord& q) {
       EXPECT_STREQ(q.modeName, "MFSK");
       EXPECT_STREQ(q.submode, "FT4");
     }},
    {"<submode:4>GTOR", [](const QsoRecord& q) { EXPECT_EQ(q.mode, tarvune::kGTOR); }},
    {"<mode:7>NEWMODE",
     [](const QsoRecord& q) {
       EXPECT_EQ(q.mode, 0);
       EXPECT_STREQ(q.modeName, "NEWMODE");
     }},
    // The station call, else the operator.
    {"<operator:5>K1OPR<station_callsign:5>K1STN", [](const QsoRecord& q) { EXPECT_STREQ(q.stationCall, "K1STN"); }},
    {"<operator:5>K1OPR", [](const QsoRecord& q) { EXPECT_STREQ(q.stationCall, "K1OPR"); }},
    {"<contest_id:4>CQWW", [](const QsoRecord& q) { EXPECT_EQ(q.contest, tarvune::kCQWW); }},
    {"<contest_id:2>CQ", [](const QsoRecord& q) { EXPECT_EQ(q.contest, tarvune::kCQWW); }},
    {"<contest_id:6>ARRLDX", [](const QsoRecord& q) { EXPECT_EQ(q.contest, tarvune::kARRLDX); }},
    {"<contest_id:6>GENQSO", [](const QsoRecord& q) { EXPECT_EQ(q.contest, tarvune::kQSO); }},
    {"<contest_id:4>cqww", [](const QsoRecord& q) { EXPECT_EQ(q.contest, 0); }},
    {"<contest_id:0>", [](const QsoRecord& q) { EXPECT_EQ(q.contest, 0); }},
    {"<contest_id:8>CQ-WW-CW", [](const QsoRecord& q) { EXPECT_EQ(q.contest, tarvune::kCQWW); }},
    {"<contest_id:14>ARRL-FIELD-DAY", [](const QsoRecord& q) { EXPECT_EQ(q.contest, tarvune::kFD); }},
    {"<cqz:2>05<arrl_sect:3>STX",
     [](const QsoRecord& q) {
       EXPECT_EQ(q.cqZone, 5);
       EXPECT_STREQ(q.section, "STX");
     }},
    {"<tx_pwr:3>100<rst_sent:3>599<rst_rcvd:2>57<ituz:2>08<age:2>45<ten_ten:4>1234<arci_num:3>777",
     [](const QsoRecord& q) {
       EXPECT_EQ(q.txPower, 100);
       EXPECT_EQ(q.rstSent, 599);
       EXPECT_EQ(q.rstRcvd, 57);
       EXPECT_EQ(q.ituZone, 8);
       EXPECT_EQ(q.age, 45);
       EXPECT_EQ(q.tenTenNumber, 1234);
       EXPECT_EQ(q.arciNumber, 777);
     }},
    {"<qsl_sent:1>Y<qsl_rcvd:3>Nxx<stx:3>123<srx:3>456<prec:1>A<check:2>99",
     [](const QsoRecord& q) {
       EXPECT_EQ(q.qslSent, 'Y');
       EXPECT_EQ(q.qslRcvd, 'N');
       EXPECT_EQ(q.serialSent, 123);
       EXPECT_EQ(q.serialRcvd, 456);
       EXPECT_EQ(q.precedence, 'A');
       EXPECT_EQ(q.check, 99);
     }},
    {"<name:20>ABCDEFGHIJKLMNOPQRST<qth:35>12345678901234567890123456789012345<state:4>ONTX",
     [](const QsoRecord& q) {
       EXPECT_STREQ(q.name, "ABCDEFGHIJKLMNO");
       // The whole texts are the record's fields.
       EXPECT_EQ(q.fields.Value("name"), "ABCDEFGHIJKLMNOPQRST");
       EXPECT_EQ(q.fields.Value("qth"), "12345678901234567890123456789012345");
       EXPECT_EQ(q.fields.Value("state"), "ONTX");
       EXPECT_EQ(std::string(q.qth, q.QthLength()), "123456789012345678901234567890");
       EXPECT_EQ(std::string(q.state, q.StateLength()), "ONT");
     }},
    // comment and the four exchange-like fields share exchange: the last wins.
    {"<comment:5>hello<rx_pwr:3>100", [](const QsoRecord& q) { EXPECT_STREQ(q.exchange, "100"); }},
    {"<rx_pwr:3>100<gridsquare:4>FN42", [](const QsoRecord& q) { EXPECT_STREQ(q.exchange, "FN42"); }},
    {"<iota:6>EU-005<prefecture:2>10", [](const QsoRecord& q) { EXPECT_STREQ(q.exchange, "10"); }},
    {"<prefecture:2>10<comment:4>note", [](const QsoRecord& q) { EXPECT_STREQ(q.exchange, "note"); }},
    {"<tx_count:1>3<category:1>A",
     [](const QsoRecord& q) {
       EXPECT_EQ(q.precedence, 3);
       EXPECT_EQ(q.check, 'A');
     }},
    // Read and not used: address, club, power_cat; names not in the table
    // are kept as they stand.
    {"<foo:5>12345<address:5>a<b>c<club:3>XYZ<power_cat:3>LOW<rcv:2>3A",
     [](const QsoRecord& q) {
       EXPECT_STREQ(q.call, "W1AW");
       // Every field is the record's, as read.
       EXPECT_EQ(q.fields.Value("foo"), "12345");
       EXPECT_EQ(q.fields.Value("address"), "a<b>c");
       EXPECT_EQ(q.fields.Value("club"), "XYZ");
       EXPECT_EQ(q.fields.Value("power_cat"), "LOW");
       EXPECT_EQ(q.fields.Value("rcv"), "3A");
       EXPECT_EQ(q.precedence, ' ');
       EXPECT_EQ(q.check, tarvune::kNoCheck);
       EXPECT_STREQ(q.exchange, "");
     }},
    {"<rcv:2>3A",
     [](const QsoRecord& q) {
       EXPECT_EQ(q.precedence, 3);
       EXPECT_EQ(q.check, 'A');
     },
     "-cFD"},
    {"<rcv:2>12",
     [](const QsoRecord& q) {
       EXPECT_EQ(q.precedence, 1);
       EXPECT_EQ(q.check, tarvune::kNoCheck);
     },
     "-cFD"},
    // CLASS without its letter: only the transmitters.
    {"<class:2>12",
     [](const QsoRecord& q) {
       EXPECT_EQ(q.precedence, 12);
       EXPECT_EQ(q.check, tarvune::kNoCheck);
     },
     "-cFD"},
    // An exchange longer than 63 characters is the contest's exchange whole.
    {kLongSrxString.c_str(), [](const QsoRecord& q) { EXPECT_EQ(std::string(q.exchange), std::string(100, 'K')); },
     "-cARRLDX"},
};

TEST(AdifRead, FieldsTable) {
  for (const FieldCase& c : kFieldCases) {
    SCOPED_TRACE(c.fields);
    // The call goes last unless the case sets it, so that every case also
    // shows that its fields did not swallow what follows them.
    const std::string fields = c.fields;
    const std::string record = fields.starts_with("<call") ? fields : fields + "<call:4>W1AW";
    const std::string dated = fields.find("qso_date") == std::string::npos ? "<qso_date:8>20240101" + record : record;
    ReadResult r = ReadAdif("<eoh>\r\n" + dated + "<eor>\r\n", c.options);
    ASSERT_EQ(r.records.size(), 1u);
    c.check(r.records[0]);
    if (!fields.starts_with("<call")) {
      EXPECT_STREQ(r.records[0].call, "W1AW");
    }
  }
}

TEST(AdifRead, MalformedInputStaysBounded) {
  const std::string longName(1000, 'n');
  const std::string longValue(5000, 'v');
  const std::string longLine(9000, ' ');
  struct {
    const char* what;
    std::string text;
    std::vector<std::string> calls;
    bool readError = false;
  } const cases[] = {
      // Text after the last record that holds no field of a QSO ends the
      // log, as LoTW's closing <APP_LoTW_EOF> does.
      {"length past the end of the file", "<eoh>\n<call:4>K1AA<eor>\n<comment:999>abc", {"K1AA"}},
      {"absurd length", "<eoh>\n<call:4>K1AA<eor>\n<comment:99999999999999>abc<eor>\n", {"K1AA"}},
      // A record without a call is delivered (marked) and reading goes on.
      {"negative length", "<eoh>\n<call:-5>W1AW<eor>\n<call:4>K1AB<eor>\n", {"", "K1AB"}},
      {"long name", "<eoh>\n<" + longName + ":3>abc<call:4>K1AA<eor>\n", {"K1AA"}},
      {"long value", "<eoh>\n<comment:5000>" + longValue + "<call:4>K1AA<eor>\n", {"K1AA"}},
      {"long line", "<eoh>\n" + longLine + "<call:4>K1AA<eor>" + longLine + "<call:4>K1AB<eor>\n", {"K1AA", "K1AB"}},
      {"value across a cut line", "<eoh>\n<comment:5000>" + longValue + longLine + "<call:4>K1AA<eor>\n", {"K1AA"}},
      {"tag cut by the line end", "<eoh>\n<call:4>K1AA<call:4\n>W1AW<eor>\n<call:4>K1AB<eor\n", {"K1AA", "K1AB"}},
      {"lone '<' at the end", "<eoh>\n<call:4>K1AA<eor><", {"K1AA"}},
      // A call of such bytes is none.
      {"binary bytes", std::string("<eoh>\n<call:4>K1\x01\xff<eor>\n<\xfe\x80:2>\r\n<call:4>K1AB<eor>\n"),
       {"", "K1AB"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReadResult r = ReadAdif(WithDates(c.text));
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.readError, c.readError);
    EXPECT_EQ(Calls(r), c.calls);
  }
  // A file that never ends its header does not open.
  EXPECT_FALSE(ReadAdif(longLine + "<call:4>K1AA<eor>\n<eo h>\n").opened);
}

TEST(AdifRead, LongValueIsCutToTheRecordField) {
  ReadResult r = ReadAdif(WithDates("<eoh>\n<comment:5000>" + std::string(5000, 'v') + "<call:4>K1AA<eor>\n"));
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_EQ(std::string(r.records[0].exchange), std::string(399, 'v'));
}

// Records whose names come in the same sequence (same bytes, letter case
// included) as the record before them share its order number; any other
// record gets a number no record before it had.
TEST(AdifRead, OrderNumbersFollowTheSequenceOfNames) {
  const std::string base = "<call:4>K1AA<qso_date:8>20240131<time_on:4>1200<mode:2>CW<eor>\n";
  const std::string longName = "APP_TARVUNE_A_RATHER_LONG_NAME";
  struct Row {
    std::string text;
    bool sameAsBefore;  // the names of the record before, in order
  };
  const std::vector<Row> rows = {
      {base, false},
      {"<call:5>K1ABC<qso_date:8>20240131<time_on:6>120100<mode:3>SSB<eor>\n", true},
      {"<call:4>K1AB<qso_date:8>20240131\n<time_on:4>1202\n<mode:2>CW\n<eor>\n", true},  // other lines
      {"<call:04>K1AC<qso_date:8:d>20240131<time_on:4:T>1203<mode:2>CW<eor>\n", true},   // other tags
      {"<call:4>K1AD<qso_date:8>20240131<time_on:4>1204<eor>\n", false},                   // mode missing
      {"<call:4>K1AE<qso_date:8>20240131<time_on:4>1205<eor>\n", true},
      {"<CALL:4>K1AF<qso_date:8>20240131<time_on:4>1206<eor>\n", false},                   // other case
      {"<CALL:4>K1AG<qso_date:8>20240131<time_on:4>1207<eor>\n", true},
      {"<Call:4>K1AH<qso_date:8>20240131<time_on:4>1208<eor>\n", false},
      {"<call:4>K1AI<time_on:4>1209<qso_date:8>20240131<eor>\n", false},                   // other order
      {base, false},  // the names of an earlier record, not of the one before
      {"<call:4>K1AJ<qso_date:8>20240131<time_on:4>1210<mode:2>CW<app_x_tx:1>1<eor>\n", false},  // extra field
      {"<call:4>K1AK<qso_date:8>20240131<time_on:4>1211<mode:2>CW<app_x_tx:1>2<eor>\n", true},
      {"<call:4>K1AL<qso_date:8>20240131<time_on:4>1212<mode:2>CW<APP_X_TX:1>2<eor>\n", false},  // other case
      {"<call:4>K1AM<qso_date:8>20240131<time_on:4>1213<mode:2>CW<APP_X_TY:1>2<eor>\n", false},  // other name
      // A value across lines, then the same names with the value on one line.
      {"<call:4>K1AN<qso_date:8>20240131<time_on:4>1214<mode:2>CW<APP_X_TY:6>a\r\nbcd<eor>\n", true},
      {"<call:4>K1AO<qso_date:8>20240131<time_on:4>1215<comment:5>a\r\nbc<APP_X_TY:1>2<eor>\n", false},
      {"<call:4>K1AP<qso_date:8>20240131<time_on:4>1216<comment:3>abc<APP_X_TY:1>2<eor>\n", true},
      {"<call:4>K1AQ<qso_date:8>20240131<time_on:4>1217<comment:3>abc<APP_X_TY:4>a\nb\n<eor>\n", true},
      // Values without a length, a name longer than any of the table's.
      {"<call>K1AR<qso_date:8>20240131<time_on:4>1218<comment>x<APP_X_TY>y<eor>\n", true},
      {"<call:4>K1AS<qso_date:8>20240131<" + longName + ":1>1<eor>\n", false},
      {"<call:4>K1AT<qso_date:8>20240131<" + longName + ":2>12<eor>\n", true},
      {"<call:4>K1AU<qso_date:8>20240131<" + longName + "_:1>1<eor>\n", false},
      {"<call:4>K1AV<qso_date:8>20240131<eor>\n", false},
      {"<call:4>K1AW<qso_date:8>20240131<comment:5>x\n\ny\n<eor>\n", false},
      {"<call:4>K1AX<qso_date:8>20240131<comment:2>xy<eor>\n", true},
      {"<call:4>K1AY<qso_date:8>20240131<comment:2>xy<comment:1>z<eor>\n", false},  // a name repeated
      {"<call:4>K1AZ<qso_date:8>20240131<comment:2>xy<comment:1>z<eor>\n", true},
      // Runs of one sequence of names, each broken in another way.
      {base, false},
      {base, true},
      {"<call:6>K1BA/P<qso_date:8>20240131<time_on:6>120000<mode:4>RTTY<eor>\n", true},
      {"<call:4>K1BB<qso_date:8>20240131 text <time_on:4>1200<mode:2>CW<eor>\n", true},  // text between fields
      {base, true},
      {"<call:4>K1BC<qso_date:8>20240131<time_on:4>1200<mode:3>C\nW<eor>\n", true},      // a value across lines
      {base, true},
      {base, true},
      {"<call:4>K1BD<qso_date:8>20240131<time_on:4>1200<eor>\n", false},  // the last name missing
      {base, false},
      {base, true},
      {"<call:4>K1BE<qso_date:8>20240131<time_on:4>1200<mode:2>CW<app_x_tx:1>1<eor>\n", false},  // one more
      {base, false},
      {base, true},
      {"<call:4>K1BF<qso_date:8>20240131<TIME_ON:4>1200<mode:2>CW<eor>\n", false},  // other case
      {base, false},
      {base, true},
      {"<call:4>K1BG<qso_date:8>20240131<time_on:4>1200<mode:2>CW<eor><call:4>K1BH<qso_date:8>20240131"
       "<time_on:4>1200<mode:2>CW<eor>\n", true},  // two records on one line
      {"<time_on:4>1200<call:4>K1BI<qso_date:8>20240131<mode:2>CW<eor>\n", false},  // other order
      {base, false},
      {"<call:4>K1BJ<call:4>K1BK<qso_date:8>20240131<time_on:4>1200<mode:2>CW<eor>\n", false},  // a name twice
      {base, false},
  };
  for (const char* head : {"Log\n<eoh>\n", ""}) {  // with a header and without one
    std::string text = head;
    for (const Row& row : rows) text += row.text;
    SCOPED_TRACE(head);
    ReadResult r = ReadAdif(text);
    ASSERT_FALSE(r.readError);
    // One row holds two records: the first of them is left out.
    std::size_t twoAt = 0;
    while (rows[twoAt].text.find("<eor><call") == std::string::npos) ++twoAt;
    ASSERT_EQ(r.records.size(), rows.size() + 1) << testing::PrintToString(Calls(r));
    r.records.erase(r.records.begin() + static_cast<std::ptrdiff_t>(twoAt));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].text);
      const uint64_t order = r.records[i].fields.Order();
      EXPECT_NE(order, 0u);
      if (i == 0) continue;
      EXPECT_EQ(order == r.records[i - 1].fields.Order(), rows[i].sameAsBefore);
      // A number once left is never given again.
      for (std::size_t j = 0; j + 1 < i; ++j) {
        if (r.records[j].fields.Order() != r.records[j + 1].fields.Order()) {
          EXPECT_NE(order, r.records[j].fields.Order());
        }
      }
      // The numbers agree with the names themselves.
      std::vector<std::string> names, before;
      for (const auto f : r.records[i].fields) names.emplace_back(f.name);
      for (const auto f : r.records[i - 1].fields) before.emplace_back(f.name);
      EXPECT_EQ(names == before, rows[i].sameAsBefore);
    }
  }
}

// The same rule over many records made from a few fields in changing
// spellings and forms (values across lines, text between fields, fields
// without a length, repeated names), each record's names compared with
// those of the record before it.
TEST(AdifRead, OrderNumbersOverMixedRecords) {
  const std::vector<std::string> fields = {
      "<call:4>K1AA", "<CALL:4>K1AA", "<call:6>K1AA/P", "<time_on:4>1200", "<time_on:6>120000", "<mode:2>CW",
      "<MODE:3>SSB", "<mode:3>C\nW", "<app_x_a:1>1", "<APP_X_A:1>1", "<app_x_b:2>12", "<comment>no length",
      " text <band:3>20m", "<band:3>20m", "<comment:5>a\r\nbc", "<srx:3>001"};
  for (const uint32_t start : {12345u, 777u, 4242u, 99u}) {
    SCOPED_TRACE(start);
    uint32_t seed = start;
    auto next = [&seed](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % n;
    };
    std::string text = "<eoh>\n";
    std::vector<std::string> record;
    std::size_t records = 0;
    for (int i = 0; i < 3000; ++i) {
      // Mostly the record before again, sometimes one field changed, added or taken away.
      const uint32_t change = next(8);
      if (record.empty() || change == 0) {
        record.clear();
        for (uint32_t k = 0, n = 1 + next(5); k < n; ++k) record.push_back(fields[next(fields.size())]);
      } else if (change == 1) {
        record[next(record.size())] = fields[next(fields.size())];
      } else if (change == 2) {
        record.insert(record.begin() + next(record.size() + 1), fields[next(fields.size())]);
      } else if (change == 3 && record.size() > 1) {
        record.erase(record.begin() + next(record.size()));
      }
      text += "<qso_date:8>20240131<call:4>K1ZZ";  // every record a QSO
      for (const std::string& f : record) text += f + (next(3) == 0 ? "\n" : "");
      text += next(2) ? "<eor>\n" : "<EOR>";
      ++records;
    }
    const ReadResult r = ReadAdif(text + "\n");
    ASSERT_FALSE(r.readError);
    ASSERT_EQ(r.records.size(), records);
    std::vector<std::string> before;
    uint64_t beforeOrder = 0;
    std::set<uint64_t> left;
    std::size_t same = 0;
    for (const QsoRecord& q : r.records) {
      std::vector<std::string> names;
      for (const auto f : q.fields) names.emplace_back(f.name);
      const uint64_t order = q.fields.Order();
      ASSERT_NE(order, 0u);
      ASSERT_EQ(order == beforeOrder, names == before) << testing::PrintToString(names);
      if (order != beforeOrder) {
        ASSERT_EQ(left.count(order), 0u);
        left.insert(beforeOrder);
      } else {
        ++same;
      }
      before = names;
      beforeOrder = order;
    }
    EXPECT_GT(same, records / 2);  // the runs were met
  }
}
