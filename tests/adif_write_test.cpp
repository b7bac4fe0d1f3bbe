// ADIF written by the converter, compared as whole files: CT 8 logs built
// from their layout (and one ADIF log) converted in a fresh directory that
// holds the reference files the writer looks calls and sections up in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ct8_builder.h"
#include "test_util.h"

using namespace testutil;

namespace {

// The time of writing, fixed so that whole files compare.
const bool kFixedTime = [] { return setenv("SOURCE_DATE_EPOCH", "1700000000", 1) == 0; }();

// What every ADIF file the converter writes begins with.
const std::string kAdifHead =
    "ADIF log written by Tarvune 1.63\r\n"
    "<adif_ver:5>3.1.6\r\n"
    "<created_timestamp:15>20231114 221320\r\n"
    "<programid:7>Tarvune\r\n"
    "<programversion:4>1.63\r\n";

// Converts a CT 8 log to ADIF and returns the ADIF file.
std::string Ct8ToAdif(const Ct8Header& h, const std::vector<Ct8Record>& records, bool withReferenceFiles = true,
                      const std::string& option = "") {
  // A new directory for each call, so one test can convert the same log twice, with and without
  // the reference files, and neither run sees the other's log.adi.
  TempDir dir;
  if (withReferenceFiles) {
    CopyTestData(dir, "cqww.cty", "cqww.cty");
    CopyTestData(dir, "stsec.dat", "stsec.dat");
  }
  // Writing, converting and reading back all use this one directory. The converter is given bare
  // file names, which it resolves against dir.
  WriteFile(dir / "log.bin", BuildCt8Log(h, records));
  std::vector<std::string> args{"log.bin", "log.adi"};
  if (!option.empty()) args.push_back(option);
  RunResult run = RunTarvune(dir, args);
  EXPECT_EQ(run.status, 0) << run.output;
  // The whole console text is compared, so one extra warning or a wrong record count fails the
  // test. This holds without the reference files too: their absence must change neither the
  // message nor the exit status. Console lines end in \n\r, while the ADIF file itself uses \r\n.
  EXPECT_EQ(run.output, std::string(kBanner) + "Conversion Complete!\n\rProcessed " + std::to_string(records.size()) +
                            " QSO's\n\r");
  return ReadFile(dir / "log.adi");
}

// Fills in the five fields that each contact of these tests needs. What else a contest receives
// (serial, report, check, class) goes into raw fields such as word28 or byte46, which the tests
// set through records.back() right after push_back. As used below, band 1 is 160m, 2 is 80m, 3 is
// 40m, 4 is 20m and 5 is 15m; mode 1 is CW and 2 is SSB.
Ct8Record Record(const std::string& call, const std::string& exchange, uint8_t band, uint8_t mode, uint32_t time) {
  Ct8Record r;
  r.call = call;
  r.exchange = exchange;
  r.band = band;
  r.mode = mode;
  r.time = time;
  return r;
}

}  // namespace

// Four contacts cover the precedence bits, the two-digit check and the state derived from a
// section. No record here sets a sent number: the expected stx values 1 to 4 follow the order of
// the records, so inserting or moving one renumbers those after it.
TEST(AdifWrite, SweepstakesWithStateLines) {
  Ct8Header h;
  h.contestCode = 7;
  h.call = "K1ABC";
  h.name = "JOHN";
  h.address = "12 MAIN ST";
  h.city = "TOWN";
  h.state = "CT";
  h.zip = "06001";
  h.grid = "FN31";
  h.zone = "5";
  h.ssPrecedence = 'A';
  h.ssCheck = "72";
  h.section = "CT";
  std::vector<Ct8Record> records;
  records.push_back(Record("W1AW", "CT", 2, 1, Ct8Time(2024, 11, 2, 21, 5, 30)));
  // Bit 0x04 must come out as precedence A and 0x40, on the next record, as B. The last two
  // records set no bits and are expected as Q.
  records.back().precedenceBits = 0x04;
  // In this contest word28 is the received serial number, written without padding: 123 gives
  // <srx:3>123. In contests with a signal report the same field holds the report instead.
  records.back().word28 = 123;
  // The check is written with two digits, so 5 becomes 05. The last record leaves byte46 alone and
  // is expected as 00.
  records.back().byte46 = 5;
  records.push_back(Record("VE3XYZ", "ON", 4, 2, Ct8Time(2024, 11, 2, 21, 10)));
  records.back().precedenceBits = 0x40;
  records.back().word28 = 45;
  records.back().byte46 = 99;
  // The section and the state differ here: PAC must give the state HI. With W1AW both are CT,
  // which alone would not show that a lookup took place.
  records.push_back(Record("KH7AA", "PAC", 4, 2, Ct8Time(2024, 11, 3, 2, 0)));
  records.back().word28 = 7;
  records.back().byte46 = 61;
  // QQ leads to no state although N5XX is a call from the USA. The text is still written as the
  // section, just as it was received.
  records.push_back(Record("N5XX", "QQ", 4, 2, Ct8Time(2024, 11, 3, 2, 1)));
  records.back().word28 = 1000;

  // Lengths count the line break inside a value: "12 MAIN ST" is 10 characters, \r\n is 2 and
  // "TOWN, CT 06001" is 14, which makes the 26 of the address. Any change to the address fields
  // above must be carried into this number.
  const std::string header = kAdifHead +
      "<APP_TARVUNE_CALL:5>K1ABC\r\n"
      "<APP_TARVUNE_CONTEST_ID:10>ARRL-SS-CW\r\n"
      "<APP_TARVUNE_MODE:2>CW\r\n"
      "<APP_TARVUNE_NAME:4>JOHN\r\n"
      "<APP_TARVUNE_ADDRESS:26>12 MAIN ST\r\nTOWN, CT 06001\r\n"
      "<APP_TARVUNE_ZONE:1>5\r\n"
      "<APP_TARVUNE_GRIDSQUARE:4>FN31\r\n"
      "<APP_TARVUNE_PREC:1>A\r\n"
      "<APP_TARVUNE_CHECK:2>72\r\n"
      "<APP_TARVUNE_ARRL_SECT:2>CT\r\n"
      "<eoh>\r\n";
  // Builds the expected records with or without the two state lines, those of W1AW and KH7AA; the
  // Canadian contact and the one with QQ have none in either form. The first piece is wrapped in
  // std::string because two string literals cannot be joined with +.
  auto body = [](bool states) {
    return std::string(
               "<call:4>W1AW<qso_date:8:d>20241102<time_on:6>210530<station_callsign:5>K1ABC\r\n"
               "<band:3>80m<mode:2>CW\r\n"
               "<contest_id:10>ARRL-SS-CW<stx:1>1<srx:3>123<precedence:1>A<check:2>05<arrl_sect:2>CT\r\n") +
           (states ? "<state:2>CT\r\n" : "") +
           "<eor>\r\n"
           "<call:6>VE3XYZ<qso_date:8:d>20241102<time_on:6>211000<station_callsign:5>K1ABC\r\n"
           "<band:3>20m<mode:3>SSB\r\n"
           "<contest_id:10>ARRL-SS-CW<stx:1>2<srx:2>45<precedence:1>B<check:2>99<arrl_sect:2>ON\r\n"
           "<eor>\r\n"
           "<call:5>KH7AA<qso_date:8:d>20241103<time_on:6>020000<station_callsign:5>K1ABC\r\n"
           "<band:3>20m<mode:3>SSB\r\n"
           "<contest_id:10>ARRL-SS-CW<stx:1>3<srx:1>7<precedence:1>Q<check:2>61<arrl_sect:3>PAC\r\n" +
           (states ? "<state:2>HI\r\n" : "") +
           "<eor>\r\n"
           "<call:4>N5XX<qso_date:8:d>20241103<time_on:6>020100<station_callsign:5>K1ABC\r\n"
           "<band:3>20m<mode:3>SSB\r\n"
           "<contest_id:10>ARRL-SS-CW<stx:1>4<srx:4>1000<precedence:1>Q<check:2>00<arrl_sect:2>QQ\r\n"
           "<eor>\r\n";
  };
  EXPECT_EQ(Ct8ToAdif(h, records), header + body(true));
  // Without the reference files no call has a country, so no state is added.
  EXPECT_EQ(Ct8ToAdif(h, records, false), header + body(false));
}

// Checks how the contest's mode and the contact's mode are kept apart. The name CQ-WW-SSB comes
// from the log header, so it also stands on the W1AW contact, which was made in CW.
TEST(AdifWrite, CqWorldWide) {
  Ct8Header h;
  h.contestCode = 0;
  h.call = "DL1ABC";
  h.zone = "14";
  // The header counts modes differently from the records: modeCode 1 is SSB here, whereas mode 1
  // in a record is CW.
  h.modeCode = 1;
  h.category = 4;  // multi-operator, multi-transmitter
  std::vector<Ct8Record> records;
  records.push_back(Record("JA1XYZ", "25", 4, 2, Ct8Time(2024, 11, 30, 0, 0)));
  // Here word28 is the received report as a two-digit number. An SSB contact writes it as it is,
  // 59, and a CW contact gets a closing 9, so the 57 of the next record becomes 579.
  records.back().word28 = 59;
  // The zone "5" is padded to <cqz:2>05 in the contact. The time is the last second of the day and
  // must not slip into the next date.
  records.push_back(Record("W1AW", "5", 1, 1, Ct8Time(2024, 11, 30, 23, 59, 59)));
  records.back().word28 = 57;
  // Band 0 and mode 0 stand for no value, so both fields are left out. With word28 not set there
  // is no rst_rcvd either, yet the sent report still appears, as 59.
  records.push_back(Record("4X4AA", "20", 0, 0, Ct8Time(2024, 12, 1, 1, 2, 3)));
  EXPECT_EQ(Ct8ToAdif(h, records),
            kAdifHead +
            "<APP_TARVUNE_CALL:6>DL1ABC\r\n"
            "<APP_TARVUNE_CONTEST_ID:9>CQ-WW-SSB\r\n"
            "<APP_TARVUNE_CATEGORY:11>Multi Multi\r\n"
            "<APP_TARVUNE_MODE:3>SSB\r\n"
            "<APP_TARVUNE_ZONE:2>14\r\n"
            "<eoh>\r\n"
            "<call:6>JA1XYZ<qso_date:8:d>20241130<time_on:6>000000<station_callsign:6>DL1ABC\r\n"
            "<band:3>20m<mode:3>SSB<rst_sent:2>59<rst_rcvd:2>59\r\n"
            "<contest_id:9>CQ-WW-SSB<cqz:2>25\r\n"
            "<eor>\r\n"
            "<call:4>W1AW<qso_date:8:d>20241130<time_on:6>235959<station_callsign:6>DL1ABC\r\n"
            "<band:4>160m<mode:2>CW<rst_sent:3>599<rst_rcvd:3>579\r\n"
            "<contest_id:9>CQ-WW-SSB<cqz:2>05\r\n"
            "<eor>\r\n"
            // No band, no mode: line 2 holds only the sent report.
            "<call:5>4X4AA<qso_date:8:d>20241201<time_on:6>010203<station_callsign:6>DL1ABC\r\n"
            "<rst_sent:2>59\r\n"
            "<contest_id:9>CQ-WW-SSB<cqz:2>20\r\n"
            "<eor>\r\n");
}

// The received class can sit in two places of a record, and each contact uses one of them. Neither
// contact is expected to carry a signal report.
TEST(AdifWrite, FieldDayWithStateLine) {
  Ct8Header h;
  h.contestCode = 9;
  h.call = "W1XX";
  h.zone = "";
  h.fdTransmitters = 3;
  h.fdClass = 'A';
  h.section = "CT";
  std::vector<Ct8Record> records;
  records.push_back(Record("K1TTT", "EMA", 3, 1, Ct8Time(2024, 6, 22, 18, 0)));
  // First form: the transmitter count in byte32 and the class letter in byte33, together written
  // as 2B.
  records.back().byte32 = 2;
  records.back().byte33 = 'B';
  records.push_back(Record("VE3ABC", "ON", 4, 2, Ct8Time(2024, 6, 22, 18, 30)));
  // Second form: both packed into word28, the letter in the high byte and the count in the low
  // one. 'C' is 67, so the value is 67 * 256 + 12 = 17164, written as 12C.
  records.back().word28 = ('C' << 8) | 12;
  EXPECT_EQ(Ct8ToAdif(h, records),
            kAdifHead +
            "<APP_TARVUNE_CALL:4>W1XX\r\n"
            "<APP_TARVUNE_CONTEST_ID:14>ARRL-FIELD-DAY\r\n"
            "<APP_TARVUNE_MODE:2>CW\r\n"
            "<APP_TARVUNE_TX_COUNT:1>3\r\n"
            "<APP_TARVUNE_CATEGORY:1>A\r\n"
            "<APP_TARVUNE_ARRL_SECT:2>CT\r\n"
            "<eoh>\r\n"
            "<call:5>K1TTT<qso_date:8:d>20240622<time_on:6>180000<station_callsign:4>W1XX\r\n"
            "<band:3>40m<mode:2>CW\r\n"
            "<contest_id:14>ARRL-FIELD-DAY<class:2>2B<arrl_sect:3>EMA\r\n"
            "<state:2>MA\r\n"
            "<eor>\r\n"
            "<call:6>VE3ABC<qso_date:8:d>20240622<time_on:6>183000<station_callsign:4>W1XX\r\n"
            "<band:3>20m<mode:3>SSB\r\n"
            "<contest_id:14>ARRL-FIELD-DAY<class:3>12C<arrl_sect:2>ON\r\n"
            "<eor>\r\n");
}

// The same exchange field holds either a zone or the name of a society, and its text decides the
// output: "08" becomes ituz, while "DARC" goes to srx_string.
TEST(AdifWrite, IaruZoneOrSociety) {
  Ct8Header h;
  h.contestCode = 13;
  h.call = "W1AW";
  h.zone = "8";
  std::vector<Ct8Record> records;
  records.push_back(Record("DL0HQ", "DARC", 4, 1, Ct8Time(2024, 7, 13, 12, 0)));
  records.back().word28 = 59;
  records.push_back(Record("K1ABC", "08", 5, 2, Ct8Time(2024, 7, 13, 12, 5)));
  records.back().word28 = 57;
  EXPECT_EQ(Ct8ToAdif(h, records),
            kAdifHead +
            "<APP_TARVUNE_CALL:4>W1AW\r\n"
            "<APP_TARVUNE_CONTEST_ID:7>IARU-HF\r\n"
            "<APP_TARVUNE_MODE:2>CW\r\n"
            "<APP_TARVUNE_ZONE:1>8\r\n"
            "<eoh>\r\n"
            "<call:5>DL0HQ<qso_date:8:d>20240713<time_on:6>120000<station_callsign:4>W1AW\r\n"
            "<band:3>20m<mode:2>CW<rst_sent:3>599<rst_rcvd:3>599\r\n"
            // The society as received, never as a comment.
            "<contest_id:7>IARU-HF<srx_string:4>DARC\r\n"
            "<eor>\r\n"
            "<call:5>K1ABC<qso_date:8:d>20240713<time_on:6>120500<station_callsign:4>W1AW\r\n"
            "<band:3>15m<mode:3>SSB<rst_sent:2>59<rst_rcvd:2>57\r\n"
            "<contest_id:7>IARU-HF<ituz:2>08\r\n"
            "<eor>\r\n");
}

// The three contacts differ only in call and exchange, so the country found for the call must
// account for the different fields: section and state for the USA, section alone for Canada, and
// qth for Germany.
TEST(AdifWrite, Arrl160ByCountry) {
  Ct8Header h;
  h.contestCode = 6;
  h.call = "K1ABC";
  h.zone = "";
  std::vector<Ct8Record> records;
  for (const auto& [call, exchange] : std::vector<std::pair<std::string, std::string>>{
           {"W1AW", "WMA"}, {"VE3XYZ", "ON"}, {"DL1ABC", "DL"}}) {
    records.push_back(Record(call, exchange, 1, 1, Ct8Time(2024, 12, 6, 22, 0)));
    records.back().word28 = 59;
  }
  const std::string lines12 = "<qso_date:8:d>20241206<time_on:6>220000<station_callsign:5>K1ABC\r\n<band:4>160m<mode:2>CW<rst_sent:3>599<rst_rcvd:3>599\r\n";
  EXPECT_EQ(Ct8ToAdif(h, records),
            kAdifHead +
            "<APP_TARVUNE_CALL:5>K1ABC\r\n"
            "<APP_TARVUNE_CONTEST_ID:8>ARRL-160\r\n"
            "<APP_TARVUNE_MODE:2>CW\r\n"
            "<eoh>\r\n"
            "<call:4>W1AW" + lines12 + "<contest_id:8>ARRL-160<arrl_sect:3>WMA\r\n<state:2>MA\r\n<eor>\r\n"
            "<call:6>VE3XYZ" + lines12 + "<contest_id:8>ARRL-160<arrl_sect:2>ON\r\n<eor>\r\n"
            "<call:6>DL1ABC" + lines12 + "<contest_id:8>ARRL-160<qth:2>DL\r\n<eor>\r\n");
}

// An ADIF log is written from its records' fields: each as read, in its
// order, with its letter case and type; a -c code of a general log adds no
// CONTEST_ID, and the header holds only the program's own fields.
TEST(AdifWrite, AdifRecordsAreWrittenAsRead) {
  // No reference files are copied here, so the converter has to manage with the log alone.
  TempDir dir;
  const std::string comment80(80, 'c');
  // Holds values a rewriting step would be likely to alter: a lower-case mode, times of four
  // digits, a time_off past midnight without a date of its own, and a CONTEST_ID already present.
  const std::string first =
      "<call:5>K1ABC<qso_date:8>20240101<time_on:4>2359<time_off:4>0005<band:3>40m<freq:5>7.025<mode:2>cw"
      "<tx_pwr:3>100<name:7>MARTINA<qth:24>SOMEWHERE IN VERMONT USA<state:2>VT<cqz:1>5<ituz:1>8"
      "<qsl_sent:1>Y<qsl_rcvd:1>N<comment:17>THANKS FOR THE QS<contest_id:6>GENQSO"
      "<rst_sent:3>599<rst_rcvd:3>579";
  // The date carries an upper-case type, D, which must survive, and the 80-character comment must
  // be neither cut nor wrapped.
  const std::string second = "<call:4>W1AW<qso_date:8:D>20240102<time_on:6>010203<mode:3>SSB<comment:80>" + comment80;
  // Reports of one digit, 100 and negative serials as written.
  const std::string third = "<call:4>W1AW<qso_date:8>20240101<time_on:4>1200<rst_sent:1>5<rst_rcvd:3>100<srx:2>-7";
  // The input ends its lines with \n, but \r\n is expected in the output: the fields are kept as
  // read, the line ends between records are not.
  WriteFile(dir / "in.adi", "<eoh>\n" + first + "<eor>\n" + second + "<eor>\n" + third + "<eor>\n");
  RunResult run = RunTarvune(dir, {"in.adi", "out.adi", "-cQSO"});
  EXPECT_EQ(run.output, std::string(kBanner) + "Conversion Complete!\n\rProcessed 3 QSO's\n\r");
  EXPECT_EQ(ReadFile(dir / "out.adi"),
            kAdifHead + "<eoh>\r\n" + first + "<eor>\r\n" + second + "<eor>\r\n" + third + "<eor>\r\n");
}

// Per contest, one record in the standard fields today's loggers write (or
// the old names): the exchange line written, and the file read back and
// written again without "-c" (the file names its contest) is the same file.
// W1AW is a station in the USA.
TEST(AdifWrite, ContestLineOfEachContestAndBack) {
  struct {
    const char* option;
    const char* fields;
    const char* contestLine;
    bool writtenAgainAlike = true;  // false: the second file settles what the first left to the reader
    const char* keptLine = "";      // the fields the contest's line leaves out, as they came
  } const cases[] = {
      {"-cSS", "<stx:2>45<srx:3>123<precedence:1>A<check:2>72<arrl_sect:3>EMA",
       "<contest_id:10>ARRL-SS-CW<stx:2>45<srx:3>123<precedence:1>A<check:2>72<arrl_sect:3>EMA\r\n<state:2>MA"},
      {"-cARRLDX", "<rx_pwr:3>100", "<contest_id:10>ARRL-DX-CW<rx_pwr:3>100"},
      {"-cCQWW", "<cqz:1>5", "<contest_id:8>CQ-WW-CW<cqz:2>05"},
      {"-cWPX", "<srx:2>12", "<contest_id:9>CQ-WPX-CW<srx:2>12"},
      {"-cIARU", "<ituz:1>8", "<contest_id:7>IARU-HF<ituz:2>08"},
      {"-cIARU", "<srx_string:4>DARC", "<contest_id:7>IARU-HF<comment:4>DARC", true, "<srx_string:4>DARC"},
      {"-cARRL10", "<state:2>MA", "<contest_id:7>ARRL-10<state:2>MA"},
      {"-cARRL10", "<srx:3>123", "<contest_id:7>ARRL-10<srx:3>123"},
      {"-cARRL160", "<arrl_sect:3>EMA", "<contest_id:8>ARRL-160<arrl_sect:3>EMA\r\n<state:2>MA"},
      {"-cARRL160", "<comment:3>EMA", "<contest_id:8>ARRL-160<arrl_sect:3>EMA\r\n<state:2>MA", true, "<comment:3>EMA"},
      {"-cCQ160", "<state:2>MA", "<contest_id:9>CQ-160-CW<state:2>MA"},
      {"-cFD", "<class:2>3A<arrl_sect:3>EMA", "<contest_id:14>ARRL-FIELD-DAY<class:2>3A<arrl_sect:3>EMA\r\n<state:2>MA"},
      {"-cFD", "<rcv:2>3A<arrl_sect:3>EMA", "<contest_id:14>ARRL-FIELD-DAY<class:2>3A<arrl_sect:3>EMA\r\n<state:2>MA"},
      {"-cCQP", "<srx:2>12<qth:4>SCLA", "<contest_id:12>CA-QSO-PARTY<srx:2>12<qth:4>SCLA"},
      // The DX side of the ARRL DX contest reads back as the contest seen from the USA.
      {"-cARDXDX", "<state:2>MA", "<contest_id:10>ARRL-DX-CW<state:2>MA", false},
      {"-cWAE", "<srx_string:3>100", "<contest_id:13>DARC-WAEDC-CW<rx_pwr:3>100", true, "<srx_string:3>100"},
      {"-cVHFQSO", "<gridsquare:4>FN42", "<contest_id:12>ARRL-VHF-JAN<gridsquare:4>FN42"},
      {"-cDXPED", "<name:3>BOB<qth:6>BOSTON", "<contest_id:5>DXPED<name:3>BOB<qth:6>BOSTON"},
      {"-cAA", "<age:2>45", "<contest_id:15>ALL-ASIAN-DX-CW<age:2>45"},
      {"-cNAQP", "<name:3>BOB<state:2>MA", "<contest_id:7>NAQP-CW<name:3>BOB<state:2>MA"},
      {"-cGRIDLOC", "<name:3>BOB<gridsquare:4>FN42", "<contest_id:7>GRIDLOC<name:3>BOB<gridsquare:4>FN42"},
      {"-cYODX", "<cqz:1>5<qth:2>MA", "<contest_id:6>YOHFDX<cqz:2>05<qth:2>MA"},
      {"-cKCJ", "<qth:2>MA", "<contest_id:3>KCJ<qth:2>MA"},
      {"-c1010", "<ten_ten:4>1234", "<contest_id:4>1010<ten_ten:4>1234"},
      {"-cSPRINT", "<srx:2>12<name:3>BOB<qth:2>MA", "<contest_id:12>NA-SPRINT-CW<srx:2>12<name:3>BOB<qth:2>MA"},
      {"-cSAC", "<rx_pwr:3>100", "<contest_id:6>SAC-CW<rx_pwr:3>100"},
      {"-cTOEC", "<gridsquare:4>FN42", "<contest_id:4>TOEC<gridsquare:4>FN42"},
      {"-cJADX", "<prefecture:2>10", "<contest_id:7>JIDX-CW<prefecture:2>10"},
      {"-cARCI", "<arci_num:3>777<qth:2>MA", "<contest_id:4>ARCI<arci_num:3>777<qth:2>MA"},
      {"-cIOTA", "<srx:2>12<iota:6>EU-005", "<contest_id:9>RSGB-IOTA<srx:2>12<iota:6>EU-005"},
      {"-cINTSPR", "<srx:2>12<name:3>BOB<qth:2>MA", "<contest_id:6>SprINT<srx:2>12<name:3>BOB<qth:2>MA"},
      {"-cSTEWP", "<gridsquare:4>FN42", "<contest_id:10>STEW-PERRY<gridsquare:4>FN42"},
      {"-cHELV", "<srx:2>12<qth:2>ZH", "<contest_id:8>HELVETIA<srx:2>12<qth:2>ZH"},
      {"-cWAG", "<srx:2>12<qth:3>DOK", "<contest_id:8>DARC-WAG<srx:2>12<qth:3>DOK"},
      {"-cARI", "<srx:2>12<qth:2>MI", "<contest_id:6>ARI-DX<srx:2>12<qth:2>MI"},
      {"-cRAC", "<srx:2>12<qth:2>ON", "<contest_id:17>RAC-CANADA-WINTER<srx:2>12<qth:2>ON"},
  };
  for (const auto& c : cases) {
    // Several options occur more than once in the table, so the trace needs the fields as well to
    // tell which case failed.
    SCOPED_TRACE(std::string(c.option) + " " + c.fields);
    TempDir dir;
    // With both files at hand the converter could look up a country or a state. The comparison
    // below shows that it adds neither to an ADIF record: EMA, for instance, brings no state
    // field.
    CopyTestData(dir, "cqww.cty", "cqww.cty");
    CopyTestData(dir, "stsec.dat", "stsec.dat");
    // All cases share this call, date and mode. The expected contest names depend on them: CW
    // gives names such as SAC-CW, and the January date gives ARRL-VHF-JAN. Changing either means
    // changing the table.
    const std::string fields = std::string("<call:4>W1AW<qso_date:8>20240101<time_on:4>1200<mode:2>CW") + c.fields;
    WriteFile(dir / "in.adi", "<eoh>\n" + fields + "<eor>\n");
    // An ADIF record is written as read: the contest the option names is
    // added as its CONTEST_ID (DXPED, the general log of the CT logs, names
    // none).
    RunResult run = RunTarvune(dir, {"in.adi", "out1.adi", c.option});
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string line = c.contestLine;
    // Cuts the first field out of the line without its opening bracket. For
    // "<contest_id:10>ARRL-SS-CW<stx:2>45" the next '<' is at 25, so 24 characters from position 1
    // give "contest_id:10>ARRL-SS-CW". The contest ID must therefore come first in contestLine.
    const std::string contestId = line.substr(1, line.find('<', 1) - 1);
    // Keeps the text from the colon on, ":10>ARRL-SS-CW", and puts the upper-case tag in front,
    // since the converter writes the field it adds in capitals while fields it read keep their
    // case.
    const std::string added = std::string(c.option) == "-cDXPED" ? "" : "<CONTEST_ID" + contestId.substr(contestId.find(':'));
    const std::string out1 = ReadFile(dir / "out1.adi");
    // The new field comes last, after the record's own fields, which stay as given: a zone read as
    // <cqz:1>5 is not padded to 05 the way a CT 8 contact's is.
    EXPECT_EQ(out1, kAdifHead + "<eoh>\r\n" + fields + added + "<eor>\r\n");
    // Read back, the record names its contest: written again, it is the same.
    run = RunTarvune(dir, {"out1.adi", "out2.adi", c.option});
    EXPECT_EQ(run.status, 0) << run.output;
    // The option is given on this second run too, so equal files show that a record which already
    // has a CONTEST_ID does not get another, and that the head is written once and not copied from
    // the input as well.
    EXPECT_EQ(ReadFile(dir / "out2.adi"), out1);
  }
}
