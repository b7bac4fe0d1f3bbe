// Writes the seed corpora of the fuzz targets: small, valid files of every
// format, built from their layouts, one directory per target.
//
//   tarvune_make_seeds <corpus dir>
//
// A reader seed is two option selector bytes (fuzz/conversion_harness.h)
// followed by the file. The seeds are kept in the repository; run this again
// after changing it and commit what it wrote.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/ct8_builder.h"
#include "fuzz/conversion_harness.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace tarvune;
using namespace tarvune::fuzzing;
using testutil::Put16;
using testutil::Put32;
using testutil::PutStr;

namespace {

// Builds fuzzer starting inputs in memory and writes them under one root directory. The builder
// functions assemble binary headers and records by offset, or text logs line by line, then pass
// the bytes to SaveReader, which adds the selector bytes, or straight to Save for the
// reference-file and command-line targets. Both depend on the root path held here, so main must
// set it before the first builder runs. The builders share no other state, and their order does
// not matter. Output is fixed by the code, apart from three reference files copied from a data
// directory.
fs::path corpus;

// Creating a directory that already exists is not an error, so seeds of one target can be saved
// one after another. Truncation makes a second run replace a seed of the same name, but nothing
// here deletes files, so a seed renamed in the code leaves its old file in the corpus.
void Save(const std::string& target, const std::string& seed, const Bytes& bytes) {
  fs::create_directories(corpus / target);
  std::ofstream out(corpus / target / seed, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies exactly the characters of the string, with no terminating NUL, so the seed ends where the
// text ends.
Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A reader seed: selectors, then the file. Each is kept twice, once taken
// through the check and the summary as well and once (kConvertOnly, the
// name ending in "-convert") through the conversion only, so that a run
// starts with as many inputs of either kind and its mutations keep that mix.
void SaveReader(const std::string& reader, const std::string& seed, uint8_t contest, uint8_t bits,
                const Bytes& file) {
  // The bit is cleared here and set again below, so the pair differs in that one bit whatever the
  // caller passes in bits. The same buffer is reused for the second copy, which keeps the file
  // part identical.
  Bytes bytes{contest, static_cast<uint8_t>(bits & ~kConvertOnly)};
  bytes.insert(bytes.end(), file.begin(), file.end());
  Save("fuzz_read_" + reader, seed, bytes);
  bytes[1] = static_cast<uint8_t>(bits | kConvertOnly);
  Save("fuzz_read_" + reader, seed + "-convert", bytes);
}

// Sets the exact width in both directions: a short string gets trailing blanks and a long one is
// cut. Pad("DL1XYZ", 14) is the call and eight blanks.
std::string Pad(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// The two vectors must be different objects, since insert may not take its range from the vector
// it grows.
void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

constexpr uint32_t k2003Mar12 = 1047427200;  // 2003-03-12 00:00:00 UTC

// --- CT version 8 --------------------------------------------------------

void Ct8Seeds() {
  using namespace testutil;
  // The header h stays as the plain base and is copied for the later contests, but the records in
  // rs are changed in place. What one contest's loop sets therefore carries over into the logs
  // built after it, so moving a block changes the bytes of other seeds.
  Ct8Header h;
  h.name = "Ann Operator";
  h.city = "Hartford";
  h.state = "CT";
  h.grid = "FN31";
  h.textLines[0] = "Line one";
  std::vector<Ct8Record> rs(3);
  const char* calls[] = {"DL1XYZ", "JA1ABC", "VE3XYZ/P"};
  for (int i = 0; i < 3; ++i) {
    rs[i].call = calls[i];
    rs[i].exchange = i == 1 ? "25" : "14";
    // The three records get bands 3, 4 and 5 and modes 1, 2 and 1, so one small log covers several
    // values of both fields.
    rs[i].band = static_cast<uint8_t>(3 + i);
    rs[i].mode = static_cast<uint8_t>(1 + i % 2);
    rs[i].word28 = 57;
    rs[i].time = Ct8Time(2003, 3, 12, 12, 30 + i);
  }
  SaveReader("ct8", "cqww", 0, 0, BuildCt8Log(h, rs));
  // The same log with five option bits set in the second selector byte, so that the mutations also
  // start from an input with options switched on.
  SaveReader("ct8", "cqww-options", 0, kOptApproach | kOptNumeric | kOptFrequency | kOptQsoNumber | kOptComment,
             BuildCt8Log(h, rs));

  Ct8Header ss = h;
  ss.contestCode = 7;
  ss.ssPrecedence = 'A';
  ss.ssCheck = "72";
  ss.section = "CT";
  // Overwrites the exchange, precedence bits, byte 46 and word 28 of the shared records. The Field
  // Day loop below does not reset the last three, so its log still has 0x04, 65 and 123 there.
  for (auto& r : rs) {
    r.exchange = "EMA";
    r.precedenceBits = 0x04;
    r.byte46 = 65;
    r.word28 = 123;
  }
  SaveReader("ct8", "ss", 0, 0, BuildCt8Log(ss, rs));

  Ct8Header fd = h;
  fd.contestCode = 9;
  fd.fdTransmitters = 2;
  fd.fdClass = 1;
  fd.section = "CT";
  for (auto& r : rs) {
    r.exchange = "WMA";
    r.byte32 = 3;
    r.byte33 = 'A';
  }
  SaveReader("ct8", "fd", 0, 0, BuildCt8Log(fd, rs));

  Ct8Header wae = h;
  wae.contestCode = 10;
  for (auto& r : rs) {
    r.exchange = "001";
    r.byte46 = 2;
  }
  SaveReader("ct8", "wae", 0, 0, BuildCt8Log(wae, rs));
  // The same log read as another contest, which the writers must take too.
  SaveReader("ct8", "as-iaru", kIARU, 0, BuildCt8Log(h, rs));
  // Here the header is the unmodified h, while the records are as the loops above left them:
  // exchange "001", byte 46 at 2 and word 28 at 123.
  SaveReader("ct8", "as-naqp", kNAQP, 0, BuildCt8Log(h, rs));
}

// --- CT version 9: 4096-byte header, 50-byte records -------------------------

Bytes Ct9Log(uint8_t contestCode, uint8_t timeFlag, int count) {
  // Zero fill leaves the header bytes not set below at 0. Apart from contestCode and timeFlag the
  // header is the same for the different contests, so those seeds differ in very few bytes. The
  // result is 4096 + 50 * count bytes long, 4246 for three records.
  Bytes b(4096, 0);
  PutStr(b, 0, 32, "CQ WW DX");
  PutStr(b, 32, 16, "CT 9.27");
  PutStr(b, 48, 16, "K1ABC");
  PutStr(b, 80, 32, "Ann Operator");
  b[256] = contestCode;
  b[262] = 1;
  b[263] = 2;
  PutStr(b, 502, 8, "5");
  PutStr(b, 734, 8, "CT");
  b[720] = 2;
  b[721] = 1;
  b[858] = timeFlag;
  const char* calls[] = {"DL1XYZ", "JA1ABC", "W1AW"};
  for (int i = 0; i < count; ++i) {
    Bytes r(50, 0);
    // The index wraps, so count may be larger than the table of calls.
    PutStr(r, 0, 16, calls[i % 3]);
    PutStr(r, 16, 8, i % 2 ? "25" : "14");
    r[24] = static_cast<uint8_t>(1 + i % 13);
    r[25] = static_cast<uint8_t>(1 + i % 4);
    Put16(r, 28, 57);
    Put32(r, 34, 14025000 + 1000u * i);
    // Seconds since 1970, one minute apart from 12:00. With timeFlag 0 the stored value is 25200
    // seconds, or 7 hours, later than with the flag set: for i = 1 it is 1047495660 against
    // 1047470460. The flag in the header and this offset have to change together for both seeds to
    // mean the same time.
    Put32(r, 42, k2003Mar12 + 3600 * 12 + 60 * i + (timeFlag ? 0 : 25200));
    r[46] = 65;
    Append(b, r);
  }
  return b;
}

void Ct9Seeds() {
  SaveReader("ct9", "cqww", 0, 0, Ct9Log(0, 0, 3));
  SaveReader("ct9", "cqww-time-flag", 0, 0, Ct9Log(0, 1, 3));
  SaveReader("ct9", "ss", 0, 0, Ct9Log(7, 0, 3));
  SaveReader("ct9", "fd", 0, 0, Ct9Log(9, 0, 3));
  SaveReader("ct9", "iaru", 0, 0, Ct9Log(13, 0, 3));
  // A count of 0 gives a header with no records after it, the shortest complete log of this
  // format.
  SaveReader("ct9", "empty", 0, 0, Ct9Log(0, 0, 0));
}

// --- Earlier CT logs: 398-byte header, 37-byte records -------------------

Bytes CtLog(const char* contest, const char* mode, int count) {
  // The log is 398 + 37 * count bytes long, 509 for three records. Unlike the version 9 builder,
  // the contest is stored as text, and that text also decides the layout of the bytes from 363 on.
  Bytes b(398, 0);
  PutStr(b, 0, 9, "CQWW");
  PutStr(b, 20, 14, "K1ABC");
  PutStr(b, 34, 30, "Ann Operator");
  PutStr(b, 104, 27, "Hartford");
  PutStr(b, 131, 3, "CT");
  PutStr(b, 162, 5, contest);
  PutStr(b, 167, 4, mode);
  PutStr(b, 171, 3, "SO");
  b[174] = 'L';
  PutStr(b, 178, 6, "TS850");
  PutStr(b, 184, 3, "UTC");
  PutStr(b, 198, 5, "COM1");
  PutStr(b, 203, 40, "Line one");
  PutStr(b, 290, 5, "1");
  PutStr(b, 295, 5, "5");
  // The bytes from offset 363 are laid out differently for each branch: single characters and
  // short strings for SS, three packed bytes for FD, a five-character string otherwise. A contest
  // name added to CtSeeds falls into the last form unless it gets its own branch.
  if (std::strcmp(contest, "SS") == 0) {
    b[363] = 'A';
    PutStr(b, 365, 3, "72");
    PutStr(b, 368, 5, "CT");
  } else if (std::strcmp(contest, "FD") == 0) {
    b[363] = 0x05;
    // The 2 is placed above the three low bits, giving 0x10.
    b[364] = 2 << 3;
    b[365] = 0x21;
  } else {
    PutStr(b, 363, 5, "FN31");
  }
  PutStr(b, 373, 5, "LPT1");
  const char* calls[] = {"DL1XYZ", "JA1ABC", "W1AW"};
  for (int i = 0; i < count; ++i) {
    Bytes r(37, 0);
    Put16(r, 0, 57);
    Put32(r, 10, k2003Mar12 + 3600 * 12 + 60 * i);
    r[14] = 0x40;
    // Two values share this byte. The low four bits run from 1 to 13, which fits them, and i % 3
    // goes into the bits from 4 up. For i = 2 that is 3 | 0x20, or 0x23.
    r[15] = static_cast<uint8_t>((1 + i % 13) | ((i % 3) << 4));
    PutStr(r, 16, 14, calls[i % 3]);
    PutStr(r, 30, 5, i % 2 ? "EMA" : "14");
    r[35] = 65;
    r[36] = 0xC0;
    Append(b, r);
  }
  return b;
}

void CtSeeds() {
  SaveReader("ct", "cqww", 0, 0, CtLog("CQWW", "CW", 3));
  SaveReader("ct", "ss", 0, 0, CtLog("SS", "SSB", 3));
  SaveReader("ct", "fd", 0, 0, CtLog("FD", "CW", 3));
  SaveReader("ct", "wae", 0, 0, CtLog("WAE", "CW", 3));
  SaveReader("ct", "vhf", 0, 0, CtLog("VHF", "SSB", 3));
}

// --- TR listing ------------------------------------------------------------

// One QSO line: band, mode, date and time, number, call, exchange area
// (columns 43-67), multipliers (68-75), points.
std::string TrLine(const char* band, const char* mode, int n, const char* call, const std::string& exchange,
                   const char* mults, int points) {
  char head[64];
  // The head comes to exactly 29 characters: 3 for band, 3 for mode, a blank, 9 for the date, a
  // blank, 5 for the time and 7 for the number. This holds while band and mode are at most three
  // characters long. The minute is n modulo 60, so a larger number still gives a valid time.
  std::snprintf(head, sizeof head, "%-3s%-3s 12-Mar-03 12:%02d%7d", band, mode, n % 60, n);
  // The widths add up to the column positions: 29 + 14 = 43 for the exchange, 43 + 25 = 68 for the
  // multipliers and 68 + 8 = 76 for the points. Because Pad also cuts, an overlong field cannot
  // push the later ones out of place.
  std::string line = Pad(head, 29) + Pad(call, 14) + Pad(exchange, 25) + Pad(mults, 8) + std::to_string(points);
  return line + "\r\n";
}

void TrSeeds() {
  std::string cqww = "2003 CQ WW Contest K1ABC\r\n\r\n";
  cqww += " Band    Date    Time  QSO#  Call worked    Sent Rcvd Zone  Mults      Pts\r\n";
  cqww += " ----    ----    ----  ----  -----------    ---- ---- ----  -----      ---\r\n";
  cqww += TrLine(" 20", "CW ", 1, "DL1XYZ", " 599  599  14", "14 DL", 3);
  cqww += TrLine(" 15", "SSB", 2, "JA1ABC", " 59   59   25", "25 JA", 3);
  // Covers a line with a blank mode and a lone "*" in the multiplier column.
  cqww += TrLine("  6", "   ", 3, "VE3XYZ", " 599  599  04", "*", 2);
  // The form feed starts a second page with the title repeated, so a page break falls between two
  // QSO lines. The line after it has no multiplier and zero points.
  cqww += "\f2003 CQ WW Contest K1ABC\r\n";
  cqww += TrLine("160", "FM ", 4, "W1AW", " 599  599  05", "", 0);
  SaveReader("tr", "cqww", 0, 0, FromText(cqww));

  std::string ss = "2003 ARRL Sweepstakes K1ABC\r\n\r\n";
  ss += " Band    Date    Time  QSO#  Call worked    Exchange                 Mults    Pts\r\n";
  ss += TrLine(" 20", "CW ", 1, "W1AW", "123 A 72 CT", "CT", 2);
  ss += TrLine(" 40", "SSB", 2, "K6XX", "45 B 88 SCV", "SCV", 2);
  SaveReader("tr", "ss", 0, 0, FromText(ss));

  std::string fd = "2003 Field Day K1ABC\r\n\r\n";
  fd += " Band    Date    Time  QSO#  Call worked    Exchange                 Mults    Pts\r\n";
  fd += TrLine(" 20", "CW ", 1, "W1AW", "2A  CT", "", 2);
  fd += TrLine(" 80", "SSB", 2, "K6XX", "12F SCV", "", 1);
  SaveReader("tr", "fd", 0, 0, FromText(fd));

  std::string other = "2003 My Own Contest K1ABC\r\n\r\n";
  other += " Band    Date    Time  QSO#  Call worked    Sent Rcvd Exchange     Mults      Pts\r\n";
  other += TrLine(" 20", "CW ", 1, "DL1XYZ", " 599  599  ABC DEF", "", 1);
  SaveReader("tr", "unknown-contest", 0, 0, FromText(other));

  std::string tenTen = "2003 Ten Ten QSO Party K1ABC\r\n\r\n";
  tenTen += " Band    Date    Time  QSO#  Call worked    Name    Number Exch   Mults      Pts\r\n";
  tenTen += TrLine(" 10", "SSB", 1, "W1AW", "JOE         12345 CT", "", 1);
  SaveReader("tr", "tenten", 0, 0, FromText(tenTen));

  std::string longLines = "2003 CQ WW Contest " + std::string(120, 'K') + "\r\n\r\n";
  longLines += TrLine(" 20", "CW ", 1, "DL1XYZ", " 599  599  14", "14 DL", 3);
  // Inserts 300 digits just before the closing CRLF, which is the last two characters, so the
  // first QSO line becomes 377 characters long and still ends properly. The normal QSO line added
  // next gives the reader something to pick up again after the long one.
  longLines.insert(longLines.size() - 2, std::string(300, '9'));
  longLines += TrLine(" 20", "CW ", 2, "DL1XYZ", " 599  599  14", "14 DL", 3);
  SaveReader("tr", "long-lines", 0, 0, FromText(longLines));
}

// --- NA logs: 800-byte header, 40-byte records -----------------------------

Bytes NaLog(uint8_t version, int16_t contestCode, const char* contestName, int16_t category,
            const char* exchange, const char* ownExchange) {
  // Filled with blanks rather than zeros, so header bytes not set below read as 0x20, and the same
  // goes for the records.
  Bytes b(800, ' ');
  b[0] = version;
  PutStr(b, 1, 12, "K1ABC");
  PutStr(b, 13, 8, ownExchange);
  PutStr(b, 25, 30, "Ann Operator");
  PutStr(b, 91, 30, "Hartford");
  PutStr(b, 121, 2, "CT");
  // The callers name the contest in one of two ways: with version 85 by this number and an empty
  // contestName, with version 95 by contestName and a number of 0. The category is nonzero only in
  // the version 95 seeds.
  Put16(b, 158, contestCode);
  Put16(b, 160, category);
  b[186] = 1;
  PutStr(b, 191, 32, "Line one");
  PutStr(b, 394, 20, contestName);
  const char* calls[] = {"DL1XYZ", "JA1ABC", "W1AW"};
  for (int i = 0; i < 3; ++i) {
    Bytes r(40, ' ');
    // Times count from the start of 1980 here: 315532800 is 3652 days of 86400 seconds, the span
    // from 1970 to 1980. The first record, at 12:00, holds 731937600.
    Put32(r, 0, k2003Mar12 - 315532800 + 3600 * 12 + 60 * i);
    const uint32_t freq = 140250u + 70000u * i;  // units of 100 Hz
    // The frequency sits above the two low bits, which hold i % 2. For i = 1 the frequency is
    // 210250, or 21.025 MHz, and the stored word is 210250 * 4 + 1 = 841001.
    Put32(r, 4, (freq << 2) | static_cast<uint32_t>(i % 2));
    PutStr(r, 9, 12, calls[i]);
    PutStr(r, 21, 15, exchange);
    Append(b, r);
  }
  return b;
}

void NaSeeds() {
  // The exchange strings are column layouts of up to 15 characters, so the blanks inside them are
  // data. In "599        14" the zone starts at column 11, and removing a blank would move it.
  SaveReader("na", "cqww", 0, 0, NaLog(85, 15, "", 0, "599        14", "    05"));
  SaveReader("na", "ss", 0, 0, NaLog(85, 3, "", 0, "123 A    72CT  ", "A     72CT  "));
  SaveReader("na", "fd", 0, 0, NaLog(85, 7, "", 0, "2A         CT  ", "3F"));
  SaveReader("na", "sprint", 0, 0, NaLog(85, 0, "", 0, "12 JOE     CT  ", ""));
  SaveReader("na", "naqp", 0, 0, NaLog(85, 1, "", 0, "JOE        CT  ", ""));
  SaveReader("na9", "cqww", 0, 0, NaLog(95, 0, "CQWW", 1, "599        14", "    05"));
  SaveReader("na9", "arrldx", 0, 0, NaLog(95, 0, "ARRLDX1", 8, "599        100", ""));
  SaveReader("na9", "iaru", 0, 0, NaLog(95, 0, "IARU", 12, "599        08", ""));
}

// --- WRTC log ------------------------------------------------------------

void WrtcSeeds() {
  std::string log;
  log += "    1 K1ABC 20 CW 2000/07/08 12:34:56 DL1XYZ 599 28\r\n";
  log += "    2 K1ABC 15 SSB 2000/07/08 12:40:01 JA1ABC 59 JARL\r\n";
  // The third QSO falls on midnight of the next day, and the second has a society name where the
  // others have a number.
  log += "    3 K1ABC 160 CW 2000/07/09 00:00:00 W1AW 599 08\r\n";
  SaveReader("wrtc", "iaru", 0, 0, FromText(log));
}

// --- DXI and DX-cluster logs ---------------------------------------------

void SpotSeeds() {
  std::string dxi;
  const char* words[] = {"O 14025.0 DL1XYZ 12-Mar-03 1234", "O 21200 JA1ABC 12-Mar-03 1301",
                         "O 52000 W1AW 13-Apr-03 0005"};
  // Padding makes the lines equally long, 78 characters plus CRLF, whatever the text in them. The
  // frequencies are written both with and without a decimal part.
  for (const char* w : words) dxi += Pad(w, 78) + "\r\n";
  SaveReader("dxi", "cqww", 0, 0, FromText(dxi));
  // The same bytes again under another contest selector.
  SaveReader("dxi", "wpx", kWPX, 0, FromText(dxi));

  std::string clus;
  const char* lines[] = {"14025.0   DL1XYZ       12-Mar-2003 1234Z", "21200.5   JA1ABC       12-Mar-2003 1301Z",
                         "3510.0    W1AW          2-Apr-2003 0005Z"};
  // These lines are 84 characters plus CRLF, six longer than the DXI lines above.
  for (const char* l : lines) clus += Pad(l, 84) + "\r\n";
  SaveReader("dxclus", "cqww", 0, 0, FromText(clus));
  SaveReader("dxclus", "aa", kAA, 0, FromText(clus));
}

// --- ADX, CSV, TSV and JSON ---------------------------------------------------

void LogbookSeeds() {
  std::string adx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ADX>\r\n<HEADER>\r\n<ADIF_VER>3.1.6</ADIF_VER>\r\n";
  adx += "<USERDEF FIELDID=\"1\" TYPE=\"E\" ENUM=\"{S,M,L}\">SWEATERSIZE</USERDEF>\r\n";
  adx += "<USERDEF FIELDID=\"2\" TYPE=\"N\" RANGE=\"{5:20}\">SHOESIZE</USERDEF>\r\n";
  adx += "<APP PROGRAMID=\"TARVUNE\" FIELDNAME=\"CALL\" TYPE=\"S\">K1ABC</APP>\r\n</HEADER>\r\n<RECORDS>\r\n";
  // The two records vary on purpose in form: the first is spread over lines with a four-digit time
  // and an upper-case band, the second has no line breaks between its fields, a six-digit time and
  // a lower-case band.
  adx += "<RECORD>\r\n<CALL>DL1XYZ</CALL>\r\n<QSO_DATE>20030312</QSO_DATE>\r\n<TIME_ON>1234</TIME_ON>\r\n<BAND>20M</BAND>";
  adx += "<MODE>CW</MODE><RST_SENT>599</RST_SENT><RST_RCVD>599</RST_RCVD><CQZ>14</CQZ><FREQ>14.025</FREQ>\r\n";
  adx += "<APP PROGRAMID=\"MONOLOG\" FIELDNAME=\"COMPRESSION\" TYPE=\"S\">off</APP>";
  adx += "<USERDEF FIELDNAME=\"SWEATERSIZE\">M</USERDEF>\r\n</RECORD>\r\n";
  adx += "<RECORD><CALL>JA1ABC</CALL><QSO_DATE>20030312</QSO_DATE><TIME_ON>130102</TIME_ON><BAND>15m</BAND>";
  // The name holds an escaped ampersand and a character reference to a carriage return, so the
  // decoded value is not the raw text.
  adx += "<MODE>SSB</MODE><NAME>Tar&amp;o &#xD;</NAME><CONTEST_ID>CQ-WW-SSB</CONTEST_ID><CQZ>25</CQZ></RECORD>\r\n";
  adx += "</RECORDS>\r\n</ADX>\r\n";
  SaveReader("adx", "cqww", kCQWW, 0, FromText(adx));

  std::string csv = "call,qso_date,time_on,band,mode,rst_sent,rst_rcvd,cqz,comment,comment\r\n";
  // One quoted field contains a comma, doubled quotes and a line break, so this record covers two
  // physical lines. The header names the comment column twice, and the rows fill one, both or
  // neither of the two.
  csv += "DL1XYZ,20030312,1234,20M,CW,599,599,14,\"a, \"\"quoted\"\"\r\nline\",\"\"\r\n";
  csv += "JA1ABC,20030312,130102,15m,SSB,59,59,25,,second\r\n\r\n";
  csv += "W1AW,20030313,2359,6M,FSK,,,5,\xc3\xa9t\xc3\xa9,\r\n";
  // The byte order mark must stay a separate literal. Written directly before "call", the escape
  // \xbf would also take the hex digits "ca" that follow.
  SaveReader("csv", "cqww", kCQWW, 0, FromText("\xef\xbb\xbf" + csv));

  std::string tsv = "call\tqso_date\ttime_on\tband\tmode\tsrx\tstx\tprec\tcheck\tarrl_sect\tname\r\n";
  // The doubled backslashes put a backslash and a letter into the file, not a real tab or line
  // feed, which would split the row. The last escape, \x, is followed by no hex digits.
  tsv += "W1AW\t20031108\t2100\t40M\tCW\t123\t45\tA\t72\tCT\tBob\\tby\\nthe\\\\sea\\x\r\n";
  // Ends in a bare LF where the other rows have CRLF, and leaves the name column empty.
  tsv += "K6XX\t20031108\t2101\t20M\tSSB\t46\t46\tB\t88\tSCV\t\n";
  SaveReader("tsv", "ss", kSS, 0, FromText(tsv));

  std::string json = "{\"HEADER\": {\"ADIF_VER\": \"3.1.6\", \"USERDEF1:E\": \"SweaterSize,{S,M,L}\", \"APP_X_Y:N\": 5},\n";
  // An extra member with nested arrays and objects stands before RECORDS, so the records are not
  // reached without getting past it.
  json += "\"OTHER\": [1, {\"a\": [true, null]}],\n\"RECORDS\": [\n";
  json += "{\"call\": \"DL1XYZ\", \"qso_date\": \"20030312\", \"time_on\": \"1234\", \"band\": \"20M\", \"mode\": \"CW\", ";
  // Mixes value types within a record: strings, bare numbers, escapes and a null. The second
  // record below repeats the key "comment".
  json += "\"rst_sent\": \"599\", \"cqz\": 14, \"freq\": 14.025, \"name\": \"Hans\\r\\n\\u00e9\\\"\", \"qth\": null},\n";
  json += "{\"call\": \"JA1ABC\", \"qso_date\": \"20030312\", \"time_on\": \"130102\", \"band\": \"15m\", \"mode\": \"SSB\", ";
  json += "\"contest_id\": \"CQ-WW-SSB\", \"comment\": \"one\", \"comment\": \"two\"}\n]}\n";
  SaveReader("json", "cqww", kCQWW, 0, FromText(json));
}

// --- ADIF ----------------------------------------------------------------

void AdifSeeds() {
  // The number after the colon is the length of the value in bytes, so changing a value in these
  // logs means changing its number too, as in <call:6>DL1XYZ.
  std::string head = "Made for the fuzz corpus\r\n<adif_ver:5>3.1.4 <programid:4>TEST <eoh>\r\n";
  std::string cqww = head;
  cqww += "<call:6>DL1XYZ <qso_date:8>20030312 <time_on:4>1234 <band:3>20M <mode:2>CW\r\n";
  cqww += "<rst_sent:3>599 <rst_rcvd:3>599 <cqz:2>14 <freq:6>14.025 <eor>\r\n";
  cqww += "<CALL:6>JA1ABC<QSO_DATE:8:d>20030312<TIME_ON:6>130102<TIME_OFF:4>1305<BAND:3>15m<MODE:3>SSB";
  // The length 7 covers "Hi ther"; the last letter of "there" lies outside the value, as stray
  // text before the next tag.
  cqww += "<RST_SENT:2>59<RST_RCVD:2>59<CQZ:2>25<NAME:4>Taro<QTH:5>Tokyo<COMMENT:7>Hi there<EOR>\r\n";
  // The QSO ends after midnight, at 0005, having started at 2359, with one date given.
  cqww += "<call:4>W1AW<qso_date:8>20030313<time_on:4>2359<time_off:4>0005<band:2>6M<mode:3>fsk";
  cqww += "<contest_id:4>CQWW<tx_pwr:3>100<qsl_sent:1>Y<qsl_rcvd:1>N<ituz:1>8<state:2>CT<eor>\r\n";
  SaveReader("adif", "cqww", kCQWW, 0, FromText(cqww));

  std::string ss = head;
  ss += "<call:4>W1AW <qso_date:8>20031108 <time_on:4>2100 <band:3>40M <mode:2>CW <srx:3>123 <stx:2>45";
  ss += " <prec:1>A <check:2>72 <arrl_sect:2>CT <eor>\r\n";
  ss += "<call:4>K6XX <qso_date:8>20031108 <time_on:4>2101 <band:3>20M <mode:3>SSB <srx:2>46\r\n";
  ss += "<prec:1>B <check:2>88 <arrl_sect:3>SCV <name:3>Bob <eor>\r\n";
  SaveReader("adif", "ss", kSS, 0, FromText(ss));

  std::string fd = head;
  fd += "<call:4>W1AW <qso_date:8>20030628 <time_on:4>1800 <band:3>20M <mode:2>CW <rcv:2>3A";
  fd += " <arrl_sect:2>CT <eor>\r\n";
  fd += "<call:4>K6XX <qso_date:8>20030628 <time_on:4>1801 <band:3>80M <mode:3>SSB <rcv:2>12";
  fd += " <arrl_sect:3>SCV <tx_count:1>2 <category:1>F <eor>\r\n";
  SaveReader("adif", "fd", kFD, 0, FromText(fd));

  std::string misc = head;
  misc += "<call:6>VE3XYZ <qso_date:8>20030312 <time_on:4>1234 <band:4>70cm <mode:2>FM <gridsquare:4>FN03";
  misc += " <age:2>42 <ten_ten:5>12345 <arci_num:4>1234 <iota:6>NA-001 <prefecture:2>10 <rx_pwr:2>5W";
  // The 30 bytes of the comment run across the line break: 22 before it, 2 for the CRLF and the 6
  // of "the li". The rest of the line is stray text before a tag of no known field.
  misc += " <comment:30>a value that runs over\r\nthe line<unknown_field:5>12345 <eor>\r\n";
  SaveReader("adif", "misc-fields", kDXPED, kOptComment, FromText(misc));

  // Lines longer than the reader's line buffer, and a value longer than any
  // field: they arrive in pieces and are cut.
  std::string longLines = head;
  longLines += "<call:5>W1ABC <comment:5000>" + std::string(5000, 'x') + " <qso_date:8>20030312 <eor>\r\n";
  // The value is the first 20 blanks; the other 4180 are filler before the next tag, which puts
  // the call far along the line.
  longLines += "<name:20>" + std::string(4200, ' ') + "<call:4>K6XX <qso_date:8>20030312 <eor>\r\n";
  SaveReader("adif", "long-lines", kCQWW, 0, FromText(longLines));
}

// --- ARRL text log ---------------------------------------------------------

void ArrlSeeds() {
  std::string dx;
  // The date is day, month and years since 1900, so 12/03/103 is 12 March 2003, and the 100 in the
  // IARU log below is 2000. The * marks a multiplier and is left blank in the third line.
  dx += "20  CW  12/03/103 1234 1     DL1XYZ         599       599 100   * 3  0\r\n";
  dx += "15  SSB 12/03/103 1301 2     JA1ABC         59        59  KW    * 3  0\r\n";
  dx += "10  PH  13/03/103 0005 3     VE3XYZ         59        59  ON      3  0\r\n";
  SaveReader("arrl", "arrldx", kARRLDX, 0, FromText(dx));
  SaveReader("arrl", "ardxdx", kARDXDX, 0, FromText(dx));

  std::string ss;
  ss += "40  CW  08/11/103 2100 45   A K1ABC      72 CT    123  A W1AW       72 CT    * 2\r\n";
  ss += "20  SSB 08/11/103 2101 46   A K1ABC      72 CT    46   B K6XX       88 SCV     2\r\n";
  SaveReader("arrl", "ss", kSS, 0, FromText(ss));

  std::string fd;
  fd += "20  CW  28/06/103 1800 1     W1AW            2B CT    3A CT   2\r\n";
  fd += "80  SSB 28/06/103 1801 2     K6XX            2B CT   12F SCV  1\r\n";
  SaveReader("arrl", "fd", kFD, 0, FromText(fd));

  std::string iaru;
  iaru += "20  CW  08/07/100 1234 1     DL1XYZ        599     5 599 28       2  0\r\n";
  iaru += "15  SSB 08/07/100 1240 2     JA1ABC        59      5 59  JARL   * 2  0\r\n";
  SaveReader("arrl", "iaru", kIARU, 0, FromText(iaru));

  std::string vhf = "144 FM  12/06/103 1800 1     W1AW           FN31 FN42  * 1  0\r\n";
  SaveReader("arrl", "vhf", kVHFQSO, 0, FromText(vhf));
  std::string naqp = "20  CW  12/01/103 1800 1     W1AW           JOE         CT           *        1\r\n";
  SaveReader("arrl", "naqp", kNAQP, 0, FromText(naqp));
  std::string sprint = "20  CW  12/01/103 1800 1     W1AW            123  JOE         CT     *        1\r\n";
  SaveReader("arrl", "sprint", kSPRINT, 0, FromText(sprint));
  // The blanks stretch the first line to 196 characters before its CRLF, and the ordinary lines of
  // dx follow it.
  std::string longLine = "20  CW  12/03/103 1234 1     DL1XYZ" + std::string(150, ' ') + "599 100 * 3\r\n" + dx;
  SaveReader("arrl", "long-line", kARRLDX, 0, FromText(longLine));
}

// --- Cabrillo ---------------------------------------------------------------

void CabSeeds() {
  const std::string cqww =
      "START-OF-LOG: 3.0\r\nCONTEST: CQ-WW-CW\r\nCALLSIGN: K1ABC\r\nLOCATION: CT\r\n"
      "CATEGORY-OPERATOR: MULTI-OP\r\nCATEGORY-TRANSMITTER: TWO\r\nCATEGORY-POWER: LOW\r\nNAME: Pat Doe\r\n"
      "OPERATORS: K1ABC W1AW\r\n"
      "QSO: 14025 CW 2024-11-23 0001 K1ABC         599 05     DL1XYZ        599 14     0\r\n"
      "X-QSO:   144 CW 2024-11-23 0002 K1ABC         599 05     SM5A          599 14     1\r\n"
      "QSO:  3500.5 DG 2024-11-23 0003 K1ABC         599 05     JA1ABC        599 25     0\r\n"
      "END-OF-LOG:\r\n";
  SaveReader("cab", "cqww-3", 0, 0, FromText(cqww));
  // The second QSO gives a letter in place of the frequency, and the header repeats the ADDRESS
  // tag and has one combined CATEGORY line.
  const std::string ss =
      "START-OF-LOG: 2.0\r\nARRL-SECTION: CT\r\nCONTEST: ARRL-SS-CW\r\nCALLSIGN: K1ABC\r\n"
      "CATEGORY: SINGLE-OP-ASSISTED ALL LOW\r\nADDRESS: 12 Main St\r\nADDRESS: Hartford, CT 06101\r\n"
      "QSO:  7000 CW 1999-11-06 2105 K1ABC         1 A 05  CT W1AW         17 B  5 CT \r\n"
      "QSO:     B FM 1999-11-06 2106 K1ABC         2 A 05  CT N6XYZ      1234 A 72 SCV\r\nEND-OF-LOG:\r\n";
  SaveReader("cab", "ss-2", 0, 0, FromText(ss));
  // The first QSO is separated by blanks and the second by tabs, and the log stops without an
  // END-OF-LOG line.
  const std::string fd =
      "START-OF-LOG: 3.0\r\nCONTEST: ARRL-FD\r\nCALLSIGN: K1ABC\r\n"
      "QSO: 14000 PH 2024-06-22 1800 K1ABC 2A CT W1AW 3F EMA\r\n"
      "QSO: 7000\tCW\t2024-06-22\t1801\tK1ABC\t2A\tCT\tK2AA\t1D\tENY\r\n";
  SaveReader("cab", "fd-tabs", 0, 0, FromText(fd));
  // The two QSOs do not have the same number of columns: the serials appear in the first one only,
  // and the second ends with an extra transmitter column.
  const std::string party =
      "START-OF-LOG: 3.0\r\nCONTEST: XX-QSO-PARTY\r\nCALLSIGN: K1ABC\r\n"
      "QSO: 7030 CW 2024-05-01 1200 K1ABC 599 12 HART K2AA 579 8 ESSX\r\n"
      "QSO: 7031 CW 2024-05-01 1201 K1ABC 599 HART W1AW 599 NEWI 1\r\n";
  SaveReader("cab", "unknown-contest", 0, 0, FromText(party));
  // Every tag kept, a 2.0 CATEGORY line, X-QSO and transmitter columns, serials
  // with leading zeros; a check log of CQ WW RTTY.
  SaveReader("cab", "every-tag-2", 0, 0,
             FromText(
      "START-OF-LOG: 2.0\r\n"
      "ARRL-SECTION: CT\r\n"
      "CONTEST: CQ-WPX-CW\r\n"
      "CALLSIGN: K1ABC\r\n"
      "CATEGORY: MULTI-TWO 80M HIGH CW\r\n"
      "CATEGORY-OVERLAY: ROOKIE\r\n"
      "CLAIMED-SCORE: 123456\r\n"
      "SOAPBOX: fun\r\n"
      "SOAPBOX:\r\n"
      "X-TEAM: one\r\n"
      "QSO: 3525.50 CW 2024-03-30 0001 K1ABC 599 045 W1AW 599 0123 1\r\n"
      "X-QSO: 3525 CW 2024-03-30 0002 K1ABC 599 046 DL1AAA 579 7 0\r\n"
      "END-OF-LOG:\r\n"));
  SaveReader("cab", "checklog-rtty", 0, 0,
             FromText(
      "START-OF-LOG: 3.0\r\n"
      "CONTEST: CQ-WW-RTTY\r\n"
      "CALLSIGN: K1ABC\r\n"
      "CATEGORY-OPERATOR: CHECKLOG\r\n"
      "LOCATION: CT\r\n"
      "QSO: 3585 RY 2024-09-28 0001 K1ABC 599 05 CT W1AW 599 14 DX\r\n"
      "X-QSO: 3585.1 RY 2024-09-28 0002 K1ABC 599 05 CT DL1AAA 579 04 ON 1\r\n"
      "END-OF-LOG:\r\n"));
  // This log has no CONTEST line, so the contest comes from the selector byte instead.
  SaveReader("cab", "wpx-by-option", kWPX, 0,
             FromText("START-OF-LOG: 3.0\r\nQSO: 21000 PH 2024-03-30 0000 OH2XX 59 001 W1AW 57 0123\r\n"));
}

// --- Reference files and the command line ----------------------------------

Bytes ReadWhole(const fs::path& p) {
  // A path that cannot be opened gives an empty vector, not an error, so check that the copied
  // seeds are not empty if the data directory changes. Binary mode and the stream buffer iterators
  // keep line ends and blanks as they are.
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// These go through Save directly, so the file starts at byte 0 with no selector bytes. Beside the
// copied files, the hand-written texts cover odd line forms and names far longer than usual, with
// short entries around them.
void ReferenceSeeds(const fs::path& dataDir) {
  Save("fuzz_cty", "small", ReadWhole(dataDir / "cqww.cty"));
  Save("fuzz_cty", "edge-lines",
       FromText("Own Land:  5:  OL:  OL,OM; OX comment\r\n&   ON OO;OP\n\tTAB,1X\nlower OQ\n"
                "No Zone\nAnother: x: AN: AN OL\n9 ZZ\n&\n"));
  Save("fuzz_cty", "long-lines",
       FromText(std::string(150, 'L') + ": 5: " + std::string(120, 'D') + ": LA,LB\r\n&   " +
                std::string(1100, 'P') + ",LC;\r\nShort: 6: SH: SH\r\n"));
  Save("fuzz_ctydat", "small", ReadWhole(dataDir / "cty.dat"));
  // Covers aliases before the first country, text after the closing semicolon, a zone that is not
  // a number, a bracket left open, and a final entry with no semicolon. OL2 and =OL1EX are listed
  // under two countries.
  Save("fuzz_ctydat", "edge-lines",
       FromText("stray,alias;\r\n"
                "Own Land:   14:  27:  EU:   50.00:    -8.00:    -1.0:  OL:\r\n"
                "    OL,=OL1EX,OLX(15)[28],OLZ{AF}<10.5/-20.25>~-3.5~\r\n"
                "    OL2; OQ\r\n"
                "Far Isle:   32:  56:  OC:  -17.78:  -177.92:   -12.0:  *FI:\n"
                "    FI,OL2,=OL1EX,BB(4,BC[x],BD),BE(5)X;\n"
                "Broken:     xx:  01:  NA:    1.00:     1.00:     1.0:  BZ:\n    BZ;\n"
                "Last:       20:  21:  AS:    1.00:     1.00:     1.0:  K:\n    K,KL,=K1END"));
  Save("fuzz_ctydat", "long-lines",
       FromText(std::string(150, 'L') + ":  5:  8:  NA:  1.0:  2.0:  3.0:  " + std::string(120, 'P') + ":\r\n    " +
                std::string(1100, 'P') + ",LC;\r\nShort:  6:  7:  EU:  0:  0:  0:  SH:\n    SH,=" +
                std::string(99, 'S') + "(9);\n"));
  Save("fuzz_area", "stsec", ReadWhole(dataDir / "stsec.dat"));
  Save("fuzz_area", "long-lines",
       FromText(std::string(320, 'A') + ": K1 K2\r\nCT: CT " + std::string(400, 'K') + " CON\r\n"));
  Save("fuzz_area", "edge-lines", FromText("::CT: CT,CON ; CT comment\r\nNO KEYS\n\nMA: ma EMA;WMA\nXX:\tTAB\n"));
}

void OptionSeeds() {
  // Joins the words with one NUL between them and none at the end. The options fuzzer splits at
  // NUL, so a trailing one would add an empty argument. {"ct8.bin", "out.adi"} becomes 7 + 1 + 7 =
  // 15 bytes.
  auto words = [](std::initializer_list<const char*> list) {
    Bytes b;
    bool first = true;
    for (const char* w : list) {
      if (!first) b.push_back(0);
      first = false;
      b.insert(b.end(), w, w + std::strlen(w));
    }
    return b;
  };
  Save("fuzz_options", "help", words({"-h"}));
  Save("fuzz_options", "usage", words({"ct8.bin"}));
  // The input names must match the sample logs that the options fuzzer puts in its directory,
  // named reader, dot, extension; with another name the run would start from a file that is not
  // there.
  Save("fuzz_options", "ct8-to-adif", words({"ct8.bin", "out.adi", "-cCQWW", "-v"}));
  Save("fuzz_options", "ct8-to-dbf", words({"ct8.bin", "out.dbf", "-bNumeric", "-freq", "-qsonum", "-tApproach"}));
  Save("fuzz_options", "adif-to-sdf", words({"adif.adi", "out.sdf", "-cSS", "-n", "\"A comment\""}));
  Save("fuzz_options", "arrl-to-cab", words({"arrl.log", "out.cab", "-cARRLDX"}));
  Save("fuzz_options", "tr-to-tr", words({"tr.dat", "out.dat"}));
  // Names the same file for input and output. The fuzzer aborts if a sample log changes, so this
  // starts it right at that rule.
  Save("fuzz_options", "onto-input", words({"ct8.bin", "ct8.bin"}));
  // The comment opens with a quote that is never closed, and the last option has no value.
  Save("fuzz_options", "comment-unclosed", words({"ct8.bin", "out.bin", "-n", "\"no end", "-c"}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
    return 1;
  }
  // Has to come before the builders, since Save joins its paths to this global.
  corpus = argv[1];
  Ct8Seeds();
  Ct9Seeds();
  CtSeeds();
  TrSeeds();
  NaSeeds();
  WrtcSeeds();
  SpotSeeds();
  AdifSeeds();
  LogbookSeeds();
  ArrlSeeds();
  CabSeeds();
  // The directory is a macro set by the build and must hold cqww.cty, cty.dat and stsec.dat.
  ReferenceSeeds(TARVUNE_FUZZ_DATA_DIR);
  OptionSeeds();
  return 0;
}
