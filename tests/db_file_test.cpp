// dBase tables: whole files converted by the built program, compared byte for
// byte apart from the date of the last update, and read back with a small
// reader of the table layout.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "ct8_builder.h"
#include "formats/table/db_file.h"
#include "test_util.h"

using namespace testutil;

namespace {

// One field descriptor, used from both sides: ReadTable fills it from a file's bytes and Table
// turns it into bytes. Names are compared exactly, letter case included, so "call" and "CALL"
// would count as different fields.
struct DbField {
  std::string name;
  char type;
  // Width in bytes of the field's column in a record. Columns have no separator, so the widths
  // alone fix where the next field starts.
  int length;
  int decimals;
  bool operator==(const DbField&) const = default;
};

// The columns shared by many layouts. With the one-byte deletion mark they take 1+16+8+8+5+5+3+3 =
// 49 bytes, so a contest's own fields start at offset 49 when no option adds or widens a column.
const DbField kCall{"call", 'C', 16, 0};
const DbField kDate{"qso_date", 'D', 8, 0};
const DbField kTimeOn{"time_on", 'C', 8, 0};
const DbField kBand{"band", 'C', 5, 0};
const DbField kMode{"mode", 'C', 5, 0};
const DbField kRstSent{"rst_sent", 'C', 3, 0};
const DbField kRstRcvd{"rst_rcvd", 'C', 3, 0};

// Reads two bytes, low byte first: 0x21 0x01 gives 0x0121 = 289. The casts to uint8_t matter
// because a plain char may be signed, and a byte of 0x80 or more would then set the high bits of
// the result. The caller must make sure that both bytes lie inside the string.
unsigned U16(const std::string& b, std::size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
}
// Low word first, like U16. U16 returns unsigned, so the shift by 16 cannot run into a sign bit.
unsigned U32(const std::string& b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// A table as a reader of the layout sees it. Every length the header states
// is checked against the bytes that follow it.
struct DbTable {
  unsigned version = 0, year = 0, month = 0, day = 0;
  unsigned count = 0, headerLength = 0, recordLength = 0;
  std::vector<DbField> fields;
  std::vector<std::string> records;  // without the deletion byte
};

// Walks the file once: fixed header, 32-byte descriptors up to the end mark, then the records.
// Mismatches are recorded as non-fatal failures, so a caller still gets what was parsed up to that
// point and has to expect a partly filled table.
DbTable ReadTable(const std::string& b) {
  DbTable t;
  // The smallest table is the 32-byte fixed part plus the end mark of the descriptors. Returning
  // here keeps the fixed offsets below inside the string.
  if (b.size() < 33) {
    ADD_FAILURE() << "table of " << b.size() << " bytes";
    return t;
  }
  t.version = static_cast<uint8_t>(b[0]);
  // The year is stored as one byte counted from 1900, so 100 stands for 2000.
  t.year = static_cast<uint8_t>(b[1]) + 1900;
  t.month = static_cast<uint8_t>(b[2]);
  t.day = static_cast<uint8_t>(b[3]);
  t.count = U32(b, 4);
  t.headerLength = U16(b, 8);
  t.recordLength = U16(b, 10);
  EXPECT_EQ(b.substr(12, 20), std::string(20, '\0'));
  std::size_t at = 32;
  // Starts at 1 for the deletion byte, which belongs to the record length but has no descriptor.
  unsigned sum = 1;
  // The end mark is looked for only where a descriptor would start. A 0x0d inside a descriptor,
  // for instance a field length of 13, does not end the loop.
  while (at < b.size() && b[at] != '\x0d') {
    if (at + 32 > b.size()) {
      ADD_FAILURE() << "descriptor cut short";
      return t;
    }
    const std::string d = b.substr(at, 32);
    std::string name = d.substr(0, 11);
    // Cuts the name at its first zero byte. A name that fills its 11 bytes, such as TIME_OFFTM9,
    // has no zero of its own; strlen then stops at the terminator that c_str() adds, and the name
    // stays whole.
    name.resize(std::strlen(name.c_str()));
    // What follows the name must be zero bytes, so leftovers behind a short name are caught. For
    // an 11-character name both sides are empty.
    EXPECT_EQ(d.substr(name.size(), 11 - name.size()), std::string(11 - name.size(), '\0')) << name;
    EXPECT_EQ(d.substr(12, 4), std::string(4, '\0')) << name;
    EXPECT_EQ(d.substr(18, 14), std::string(14, '\0')) << name;
    t.fields.push_back({name, d[11], static_cast<uint8_t>(d[16]), static_cast<uint8_t>(d[17])});
    sum += static_cast<uint8_t>(d[16]);
    at += 32;
  }
  // The loop leaves `at` on the end mark, hence the 1 to count that byte. Eight fields give 32 +
  // 8*32 + 1 = 289.
  EXPECT_EQ(t.headerLength, at + 1) << "header length against the descriptors and their end mark";
  EXPECT_EQ(t.recordLength, sum) << "record length against the field lengths";
  // The last 1 is the end-of-file byte. Widening to size_t first keeps the product from wrapping
  // at 32 bits when a header states a huge count.
  EXPECT_EQ(b.size(), std::size_t{t.headerLength} + std::size_t{t.count} * t.recordLength + 1)
      << "record count against the bytes after the header";
  // The expectations above do not stop the function, so a header length beyond the end of the file
  // has to be turned away here before it is used as an index.
  if (b.size() < t.headerLength + 1) return t;
  EXPECT_EQ(b.back(), '\x1a');
  // The strict comparison leaves the end-of-file byte out. With a header of 289, records of 51 and
  // two QSOs the file has 392 bytes: r = 289 and r = 340 pass, while r = 391 fails since 391 + 51
  // is past the end.
  for (std::size_t r = t.headerLength; r + t.recordLength < b.size(); r += t.recordLength) {
    EXPECT_EQ(b[r], ' ') << "deletion mark of the record at " << r;
    // The deletion byte is dropped here, so these strings start with the call. The strings handed
    // to Table keep it and start with a blank.
    t.records.push_back(b.substr(r + 1, t.recordLength - 1));
  }
  EXPECT_EQ(t.records.size(), t.count);
  return t;
}

// The expected file: version 3, the date bytes zero, then the fields and
// records given.
std::string Table(const std::vector<DbField>& fields, const std::vector<std::string>& records) {
  // Starts from zero bytes, so the date and the reserved bytes need no further step and match what
  // WithoutDate leaves.
  std::string b(32, '\0');
  b[0] = 3;
  // One byte for the deletion mark, as in ReadTable.
  unsigned recordLength = 1;
  for (const DbField& f : fields) recordLength += static_cast<unsigned>(f.length);
  // 33 is the fixed 32 bytes plus the end mark after the last descriptor.
  const unsigned headerLength = 33 + 32 * static_cast<unsigned>(fields.size());
  const auto n = static_cast<uint32_t>(records.size());
  // The record count goes into bytes 4 to 7, low byte first, the order U32 reads back.
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>(n >> (8 * i));
  b[8] = static_cast<char>(headerLength);
  b[9] = static_cast<char>(headerLength >> 8);
  b[10] = static_cast<char>(recordLength);
  b[11] = static_cast<char>(recordLength >> 8);
  for (const DbField& f : fields) {
    std::string d(32, '\0');
    // Overwrites as many bytes as the name has, so the descriptor keeps its 32 bytes and the rest
    // of the name area stays zero.
    d.replace(0, f.name.size(), f.name);
    d[11] = f.type;
    d[16] = static_cast<char>(f.length);
    d[17] = static_cast<char>(f.decimals);
    b += d;
  }
  b += '\x0d';
  for (const std::string& r : records) {
    // Catches a miscounted blank in an expected record and prints that record, which is easier to
    // trace than a mismatch of two whole files.
    EXPECT_EQ(r.size(), recordLength) << r;
    b += r;
  }
  // Written even when there are no records, so an empty table is the header plus this one byte.
  b += '\x1a';
  return b;
}

// Zeroes bytes 1 to 3, year, month and day, so that a file written today can be compared with the
// fixed bytes from Table. The size check leaves an empty string as it is.
std::string WithoutDate(std::string b) {
  for (std::size_t i = 1; i < 4 && i < b.size(); ++i) b[i] = '\0';
  return b;
}

struct Ymd {
  unsigned year, month, day;
};
// The system clock counts from the Unix epoch, so flooring to days gives the date in UTC, not the
// local one.
Ymd Today() {
  const std::chrono::year_month_day d{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  return {static_cast<unsigned>(static_cast<int>(d.year())), static_cast<unsigned>(d.month()),
          static_cast<unsigned>(d.day())};
}

// Converts a CT 8 log to a table and checks the file against its own header.
std::string ConvertCt8(const Ct8Header& h, const std::vector<Ct8Record>& records,
                       const std::vector<std::string>& options, DbTable* table = nullptr) {
  TempDir dir;
  WriteFile(dir / "in.bin", BuildCt8Log(h, records));
  std::vector<std::string> args{"in.bin", "out.dbf"};
  args.insert(args.end(), options.begin(), options.end());
  // The date is taken on both sides of the run. If midnight passes in between, the file may carry
  // either day, and both are accepted below.
  const Ymd before = Today();
  RunResult r = RunTarvune(dir, args);
  const Ymd after = Today();
  EXPECT_NE(r.output.find("Conversion Complete!"), std::string::npos) << r.output;
  const std::string bytes = ReadFile(dir / "out.dbf");
  // Parsing also checks the file against its own header, so tests that look only at the returned
  // bytes get those checks too.
  DbTable t = ReadTable(bytes);
  EXPECT_EQ(t.version, 3u);
  const bool dated = (t.year == before.year && t.month == before.month && t.day == before.day) ||
                     (t.year == after.year && t.month == after.month && t.day == after.day);
  EXPECT_TRUE(dated) << t.year << "-" << t.month << "-" << t.day;
  if (table) *table = t;
  return bytes;
}

// A header that differs from the default one in the contest code only. That code picks the table
// layout unless a -c option names another contest.
Ct8Header Station(uint8_t contestCode) {
  Ct8Header h;
  h.contestCode = contestCode;
  return h;
}

// Two times picked for their digits: the first has seconds and gives "22013700", the second has
// one-digit hour, minute and month and shows the zero padding in "19990331" and "09050000".
const uint32_t kT1 = Ct8Time(2000, 12, 2, 22, 1, 37);
const uint32_t kT2 = Ct8Time(1999, 3, 31, 9, 5, 0);

}  // namespace

TEST(DbFile, CqwwTableWithoutOptions) {
  DbTable t;
  const std::string out = ConvertCt8(Station(0), {Ct8Qso("DL1XYZ", "14", 4, 1, 57, kT1), Ct8Qso("JA1ABC", "25", 1, 2, 59, kT2)},
                                     {}, &t);
  // 33 + 8*32 for the eight fields. The record length below is the 49 shared bytes plus 2 for the
  // zone.
  EXPECT_EQ(t.headerLength, 289u);
  EXPECT_EQ(t.recordLength, 51u);
  EXPECT_EQ(t.count, 2u);
  // The adjacent literals join into one record, one literal per column, led by the deletion byte.
  // The same received 57 or 59 shows as "579" in CW and " 59" in SSB, right-aligned in three
  // bytes.
  EXPECT_EQ(WithoutDate(out),
            Table({kCall, kDate, kTimeOn, kBand, kMode, kRstSent, kRstRcvd, {"cqz", 'N', 2, 0}},
                  {" " "DL1XYZ          " "20001202" "22013700" "20M  " "CW   " "599" "579" "14",
                   " " "JA1ABC          " "19990331" "09050000" "160M " "SSB  " " 59" " 59" "25"}));
}

TEST(DbFile, OptionsAndContestLayouts) {
  Ct8Header ss = Station(7);
  Ct8Record ss1 = Ct8Qso("W1AW", "CT", 2, 1, 0, kT1);
  // This bit comes out as precedence B, and 0x04 in the second record as A. word30 fills the
  // SERIAL column and byte46 the CHECK column, so 17 and 5 are expected as "  17" and " 5".
  ss1.precedenceBits = 0x40;
  ss1.word30 = 17;
  ss1.byte46 = 5;
  Ct8Record ss2 = Ct8Qso("N6XYZ", "SCV", 3, 1, 0, kT2);
  ss2.precedenceBits = 0x04;
  ss2.word30 = 12345;  // wider than its field
  ss2.byte46 = 72;
  Ct8Record fd1 = Ct8Qso("W1AW", "EMA", 4, 2, 0, kT1);
  // byte32 ends up in TX_COUNT and byte33 in CATEGORY. The values 3 and 12 cover a padded and a
  // full two-byte number.
  fd1.byte32 = 3;
  fd1.byte33 = 'B';
  Ct8Record fd2 = Ct8Qso("K1ABC", "CT", 5, 1, 0, kT2);
  fd2.byte32 = 12;
  fd2.byte33 = 'A';

  const std::vector<Ct8Record> cqww{Ct8Qso("DL1XYZ", "14", 4, 1, 57, kT1), Ct8Qso("VE3ABC", "4", 1, 2, 59, kT2)};
  const DbField cqz{"cqz", 'N', 2, 0};
  // Deletion byte, call and date, 1+16+8 = 25 bytes. The strings stop before the time because the
  // columns from there on vary with the options. A case with QSO numbers cannot use them, since
  // that column sits between call and date.
  const std::string rec1 = " DL1XYZ          20001202";
  const std::string rec2 = " VE3ABC          19990331";

  // One conversion: the log's header and records, the options for the program, and the layout and
  // record bytes expected. The expected records include the deletion byte.
  struct Case {
    const char* name;
    Ct8Header header;
    std::vector<Ct8Record> records;
    std::vector<std::string> options;
    std::vector<DbField> fields;
    std::vector<std::string> expected;
  };
  // Number columns are padded differently: a zone gets a leading zero ("04"), serials and counts
  // get blanks ("  17"). The numeric band has six bytes, so 20 m keeps three decimals as "20.000"
  // while 160 m has room for two, "160.00".
  const std::vector<Case> cases{
      {"QsoNumbers", Station(0), cqww, {"-qsonum"},
       {kCall, {"QSO_NUM", 'N', 6, 0}, kDate, kTimeOn, kBand, kMode, kRstSent, kRstRcvd, cqz},
       {" DL1XYZ          " "     1" "20001202" "22013700" "20M  " "CW   " "599" "579" "14",
        " VE3ABC          " "     2" "19990331" "09050000" "160M " "SSB  " " 59" " 59" "04"}},
      {"Frequency", Station(0), cqww, {"-freq"},
       {kCall, kDate, kTimeOn, kBand, {"freq", 'N', 9, 3}, kMode, kRstSent, kRstRcvd, cqz},
       // A log without frequencies: none, never the band's edge.
       {rec1 + "22013700" "20M  " "         " "CW   " "599" "579" "14",
        rec2 + "09050000" "160M " "         " "SSB  " " 59" " 59" "04"}},
      {"NumericBand", Station(0), cqww, {"-bNumeric"},
       {kCall, kDate, kTimeOn, {"band", 'N', 6, 3}, kMode, kRstSent, kRstRcvd, cqz},
       {rec1 + "22013700" "20.000" "CW   " "599" "579" "14", rec2 + "09050000" "160.00" "SSB  " " 59" " 59" "04"}},
      {"ApproachTime", Station(0), cqww, {"-tApproach"},
       {kCall, kDate, {"TIME_ONTM9", 'C', 8, 0}, kBand, kMode, kRstSent, kRstRcvd, cqz},
       {rec1 + "22013700" "20M  " "CW   " "599" "579" "14", rec2 + "09050000" "160M " "SSB  " " 59" " 59" "04"}},
      {"AllOptions", Station(0), {cqww[0]}, {"-freq", "-qsonum", "-bNumeric", "-tApproach"},
       {kCall, {"QSO_NUM", 'N', 6, 0}, kDate, {"TIME_ONTM9", 'C', 8, 0}, {"band", 'N', 6, 3}, {"freq", 'N', 9, 3},
        kMode, kRstSent, kRstRcvd, cqz},
       {" DL1XYZ          " "     1" "20001202" "22013700" "20.000" "         " "CW   " "599" "579" "14"}},
      {"NoQsos", Station(0), {}, {}, {kCall, kDate, kTimeOn, kBand, kMode, kRstSent, kRstRcvd, cqz}, {}},
      // A serial number too wide for its field leaves it blank (and is named
      // in the loss line); the precedence keeps its field.
      {"Sweepstakes", ss, {ss1, ss2}, {},
       {kCall, kDate, kTimeOn, kBand, kMode, {"SERIAL", 'N', 4, 0}, {"PREC", 'C', 1, 0}, {"CHECK", 'N', 2, 0},
        {"SECTION", 'C', 4, 0}},
       {" W1AW            20001202" "22013700" "80M  " "CW   " "  17" "B" " 5" "CT  ",
        " N6XYZ           19990331" "09050000" "40M  " "CW   " "    " "A" "72" "SCV "}},
      {"FieldDay", Station(9), {fd1, fd2}, {},
       {kCall, kDate, kTimeOn, kBand, kMode, {"TX_COUNT", 'N', 2, 0}, {"CATEGORY", 'C', 1, 0},
        {"SECTION", 'C', 4, 0}},
       {" W1AW            20001202" "22013700" "20M  " "SSB  " " 3" "B" "EMA ",
        " K1ABC           19990331" "09050000" "15M  " "CW   " "12" "A" "CT  "}},
      {"IaruZoneOrSociety", Station(13), {Ct8Qso("DL1XYZ", "28", 4, 1, 59, kT1), Ct8Qso("W1AW", "ARRL", 6, 2, 59, kT2)},
       {},
       {kCall, kDate, kTimeOn, kBand, kMode, kRstSent, kRstRcvd, {"ituz", 'N', 2, 0}, {"HQ_STATION", 'C', 6, 0}},
       {" DL1XYZ          20001202" "22013700" "20M  " "CW   " "599" "599" "28" "      ",
        " W1AW            19990331" "09050000" "10M  " "SSB  " " 59" " 59" "  " "ARRL  "}},
      // The general QSO log has a second time field; the CT log keeps no end
      // time, which is none (blank), not midnight.
      {"QsoLog", Station(0), {cqww[0]}, {"-cQSO", "-tApproach"},
       {kCall, kDate, {"TIME_ONTM9", 'C', 8, 0}, {"TIME_OFFTM9", 'C', 8, 0}, kBand, kMode, kRstSent, kRstRcvd,
        {"INFO", 'C', 8, 0}},
       {rec1 + "22013700" "        " "20M  " "CW   " "599" "579" "14      "}},
      {"WaeGeneric", Station(10), {Ct8Qso("OH2XX", "123", 5, 1, 57, kT1)}, {},
       {kCall, kDate, kTimeOn, kBand, kMode, kRstSent, kRstRcvd, {"INFO", 'C', 8, 0}},
       {" OH2XX           20001202" "22013700" "15M  " "CW   " "599" "579" "123     "}},
      // The table's mode and band words (PACKE in five places) or none (an
      // unknown mode and band); no frequency; the zone field holds an
      // exchange of digits only, and any other is none (and named).
      {"DxpeditionCutsAndBlanks", Station(11),
       {Ct8Qso("A", "ABCDEFGH", 0, 7, 57, kT1), Ct8Qso("B", "1", 10, 0, 57, kT1), Ct8Qso("C", "", 4, 6, 57, kT1)}, {"-freq"},
       {kCall, kDate, kTimeOn, kBand, {"freq", 'N', 9, 3}, kMode, kRstSent, kRstRcvd, cqz},
       {" A               20001202" "22013700" "     " "         " "PACKE" "599" " 57" "  ",
        " B               20001202" "22013700" "SAT  " "         " "     " " 59" " 57" " 1",
        " C               20001202" "22013700" "30M  " "         " "AMTOR" " 59" " 57" "  "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ConvertCt8 has already compared the header with the data, so a failure in the next line
    // alone means a well-formed table with other contents than expected.
    const std::string out = ConvertCt8(c.header, c.records, c.options);
    EXPECT_EQ(WithoutDate(out), Table(c.fields, c.expected));
  }
}

// Converts an empty log once per contest code. The header says contest 0 throughout, so the layout
// that comes out is due to the -c option. Without records the descriptors are the whole subject,
// and a wrong name, type, width or order shows.
TEST(DbFile, FieldsOfEveryContest) {
  // The contest's own fields, after call, qso_date, time_on, band and mode.
  const DbField s{"rst_sent", 'C', 3, 0}, r{"rst_rcvd", 'C', 3, 0};
  // Layouts that several contests share. A change to one of these changes the expectation for each
  // contest that refers to it.
  const std::vector<DbField> generic{s, r, {"INFO", 'C', 8, 0}};
  const std::vector<DbField> qth8{s, r, {"QTH", 'C', 8, 0}};
  const std::vector<DbField> grid5{s, r, {"gridsquare", 'C', 5, 0}};
  const std::vector<DbField> serialQth5{s, r, {"SERIAL", 'N', 4, 0}, {"QTH", 'C', 5, 0}};
  const std::vector<DbField> sprint{{"SERIAL", 'N', 4, 0}, {"name", 'C', 10, 0}, {"QTH", 'C', 8, 0}};
  struct Case {
    const char* code;
    std::vector<DbField> fields;
  };
  const std::vector<Case> cases{
      {"SS", {{"SERIAL", 'N', 4, 0}, {"PREC", 'C', 1, 0}, {"CHECK", 'N', 2, 0}, {"SECTION", 'C', 4, 0}}},
      {"ARRLDX", {s, r, {"rx_pwr", 'C', 8, 0}}},
      {"CQWW", {s, r, {"cqz", 'N', 2, 0}}},
      {"WPX", {s, r, {"SERIAL", 'N', 5, 0}}},
      {"IARU", {s, r, {"ituz", 'N', 2, 0}, {"HQ_STATION", 'C', 6, 0}}},
      {"ARRL10", generic},
      {"ARRL160", qth8},
      {"CQ160", qth8},
      {"FD", {{"TX_COUNT", 'N', 2, 0}, {"CATEGORY", 'C', 1, 0}, {"SECTION", 'C', 4, 0}}},
      {"CQP", {{"SERIAL", 'N', 4, 0}, {"QTH", 'C', 8, 0}}},
      {"ARDXDX", generic},
      {"WAE", generic},
      {"VHFQSO", {{"gridsquare", 'C', 8, 0}}},
      {"DXPED", {s, r, {"cqz", 'N', 2, 0}}},
      {"AA", {s, r, {"AGE", 'N', 3, 0}}},
      {"NAQP", {{"name", 'C', 10, 0}, {"STATE", 'C', 5, 0}}},
      {"GRIDLOC", {{"name", 'C', 10, 0}, {"gridsquare", 'C', 5, 0}}},
      {"YODX", {{"rst_sent", 'N', 3, 0}, {"rst_rcvd", 'N', 3, 0}, {"cqz", 'N', 2, 0}, {"COUNTY", 'C', 2, 0}}},
      {"KCJ", qth8},
      {"1010", {{"name", 'C', 10, 0}, {"10-X", 'N', 5, 0}, {"QTH", 'C', 8, 0}}},
      {"SPRINT", sprint},
      {"SAC", {s, r, {"SERIAL", 'N', 4, 0}}},
      {"TOEC", grid5},
      {"JADX", {s, r, {"PREF", 'N', 2, 0}}},
      {"ARCI", {s, r, {"PWR_MEM", 'N', 5, 0}, {"QTH", 'C', 8, 0}}},
      {"IOTA", {s, r, {"SERIAL", 'N', 4, 0}, {"IOTA", 'C', 6, 0}}},
      {"INTSPR", sprint},
      {"QSO", generic},  // time_off comes before band here
      {"STEWP", grid5},
      {"HELV", serialQth5},
      {"WAG", serialQth5},
      {"ARI", serialQth5},
      {"RAC", serialQth5},
  };
  // Keeps an entry from being lost or added unnoticed when the list is edited.
  ASSERT_EQ(cases.size(), 33u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    DbTable t;
    const std::string out = ConvertCt8(Station(0), {}, {std::string("-c") + c.code}, &t);
    std::vector<DbField> expected{kCall, kDate, kTimeOn};
    // Has to be added before the band, as the comparison depends on field order.
    if (std::string(c.code) == "QSO") expected.push_back({"time_off", 'C', 8, 0});
    expected.push_back(kBand);
    expected.push_back(kMode);
    expected.insert(expected.end(), c.fields.begin(), c.fields.end());
    // Compares the parsed fields first, which names the differing field. The byte comparison below
    // repeats the check on the raw file.
    EXPECT_EQ(t.fields, expected);
    EXPECT_EQ(t.count, 0u);
    EXPECT_EQ(WithoutDate(out), Table(expected, {}));
  }
}

namespace {

// Writes records straight through the format class.
DbTable WriteDirect(tarvune::ContestId contest, const std::vector<tarvune::QsoRecord>& records,
                    const char* options = "") {
  // Goes past the CT 8 reader and the command line, so a test can set record values directly. The
  // steps have an order: open, options, header, records, close. Options come before the header
  // because they decide which columns it describes.
  TempDir dir;
  const std::string path = dir / "t.dbf";
  {
    // The inner block ends the writer's life before the file is read back, and Close is checked
    // explicitly rather than left to the destructor.
    tarvune::DbFile db;
    EXPECT_EQ(db.Open(path.c_str(), tarvune::kOutputMode), 1);
    db.ParseOptions(options);
    // Value-initialised, so the contest is the one header field with a chosen value.
    tarvune::LogHeader h{};
    h.contest = contest;
    EXPECT_EQ(db.WriteHeader(h), 1);
    for (const auto& q : records) EXPECT_EQ(db.WriteQso(q), 1);
    EXPECT_EQ(db.Close(), 1);
  }
  return ReadTable(ReadFile(path));
}

// Clears the record before setting anything, so a test states just the values it cares about and
// expects blanks for the others.
tarvune::QsoRecord Record(const char* call, uint8_t band, uint8_t mode) {
  tarvune::QsoRecord q;
  q.Clear();
  q.SetCallText(call);
  q.band = band;
  q.mode = mode;
  q.timeOn = 946684800 + 3600 + 2 * 60 + 3;  // 2000-01-01 01:02:03 UTC
  return q;
}

}  // namespace

TEST(DbFile, ValuesNoCtLogCarries) {
  // No sent and no received report (none: blank, no usual report stands
  // in), exact frequencies, none, the 4 m band, control characters in
  // texts, and a received report too wide for its field (none, and named).
  std::vector<tarvune::QsoRecord> qs;
  qs.push_back(Record("W1AW", 5, 1));
  // Stored in units of 100 Hz: 140259 is 14.0259 MHz. The column has three decimals and the last
  // digit is cut, not rounded, which gives 14.025 and not 14.026.
  qs.back().frequency = 140259;
  qs.push_back(Record("K1ABC", 11, 2));
  // 1296 MHz in the same unit. With three decimals it takes eight of the nine bytes, so one blank
  // leads.
  qs.back().frequency = 12960000;
  qs.push_back(Record("ABCDEFGHIJKLM", 3, 3));
  // Carriage return and line feed become one blank each, so the text keeps its length and the
  // column reads "A  B".
  qs.back().SetExchange("A\r\nB");
  qs.push_back(Record("N0X", 2, 7));
  qs.back().rstSent = 339;
  // Five characters do not fit into three, so the column is expected blank rather than cut to a
  // misleading "-10". The sent report 339 in the same record must still appear.
  qs.back().rstRcvd = -1000;
  const DbTable t = WriteDirect(0, qs, "-freq ");
  const std::string common = "20000101" "01020300";
  // Stops the test if a record is missing, because the lines below index all four.
  ASSERT_EQ(t.records.size(), 4u);
  EXPECT_EQ(t.records[0], "W1AW            " + common + "20M  " "   14.025" "CW   " "   " "   " "        ");
  EXPECT_EQ(t.records[1], "K1ABC           " + common + "??M  " " 1296.000" "SSB  " "   " "   " "        ");
  EXPECT_EQ(t.records[2], "ABCDEFGHIJKLM   " + common + "40M  " "         " "RTTY " "   " "   " "A  B    ");
  EXPECT_EQ(t.records[3], "N0X             " + common + "80M  " "         " "PACKE" "339" "   " "        ");
}

TEST(DbFile, ContestFieldContents) {
  struct Case {
    tarvune::ContestId contest;
    // A plain function pointer; the lambdas below capture nothing and so convert to it. Each one
    // changes the values its case is about on a record that is otherwise cleared.
    void (*fill)(tarvune::QsoRecord&);
    std::string fields;  // the record after call, date, time, band and mode
  };
  const Case cases[] = {
      {tarvune::kHELV, [](tarvune::QsoRecord& q) {
         q.serialRcvd = 42;
         // Fills the array to its last byte, so no zero ends the text inside it and its length has
         // to come from the array's size.
         std::memset(q.qth, 'Q', sizeof q.qth);  // a full field without terminator
       }, "   " "   " "  42" "     "},  // a QTH too wide for its field: none
      {tarvune::k1010, [](tarvune::QsoRecord& q) { q.SetName("RANDY"); q.SetExchange("CT"); },
       "RANDY     " "     " "CT      "},
      {tarvune::k1010, [](tarvune::QsoRecord& q) { q.tenTenNumber = 1234; }, "          " " 1234" "        "},
      {tarvune::kARCI, [](tarvune::QsoRecord& q) { q.arciNumber = 567; q.SetExchange("MA"); },
       "   " "   " "  567" "MA      "},
      {tarvune::kYODX, [](tarvune::QsoRecord& q) { q.cqZone = 5; q.rstRcvd = 599; q.SetExchange("BV"); },
       "   " "599" " 5" "BV"},
      {tarvune::kCQWW, [](tarvune::QsoRecord& q) { q.cqZone = 123; q.rstSent = 599; }, "599" "   " "  "},
      // A zone and a society: the table has a field for each.
      {tarvune::kIARU, [](tarvune::QsoRecord& q) { q.ituZone = 8; q.SetExchange("ARRL"); }, "   " "   " "08" "ARRL  "},
      {tarvune::kSS, [](tarvune::QsoRecord& q) { q.precedence = 0; q.check = 99; }, "    " " " "99" "    "},
      {tarvune::kVHFQSO, [](tarvune::QsoRecord& q) { q.SetExchange("FN31PR77"); }, "FN31PR77"},
      // A name too wide for its field is none; a grid too wide is its square.
      {tarvune::kGRIDLOC, [](tarvune::QsoRecord& q) { q.SetName("ABCDEFGHIJKLMNO"); q.SetExchange("FN31PR"); },
       "          " "FN31 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.contest));
    tarvune::QsoRecord q = Record("W1AW", 5, 1);
    // Runs after Record, so a case could also replace the call, band or mode; the expected prefix
    // below relies on none doing so.
    c.fill(q);
    const DbTable t = WriteDirect(c.contest, {q});
    ASSERT_EQ(t.records.size(), 1u);
    // The prefix is the same for each case, 42 bytes up to the mode, since ReadTable has removed
    // the deletion byte. What follows has the contest's own widths, for example 3+3+2 for kCQWW,
    // where zone 123 is too wide and leaves two blanks.
    EXPECT_EQ(t.records[0], "W1AW            " "20000101" "01020300" "20M  " "CW   " + c.fields);
  }
}
