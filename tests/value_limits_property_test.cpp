// Everything written reads back: ADIF logs drawn from a fixed seed, whose
// values stand at and past the limits of their kinds (dates, times, calls,
// bands and frequencies, modes, zones, serials, reports, names, sections,
// grids), are converted by the built program into every output format, and
// each output is read back (by its reader; dBase by dbfread; SD by its
// columns) and compared, record by record and field by field, with what the
// source means. Each source value must end in one of three ways:
//   - equal after the round trip;
//   - named in the conversion's loss line ("Not written to ...: FIELD n",
//     "changed to fit: FIELD n"), at least as many times as it differs;
//   - its record refused with its place ("in.adi: record N at byte M: ...",
//     "Not written: N QSO's ...") or counted in "Skipped N QSO's", exit 2.
// Anything else, a value changed, dropped or made up with no word, is a
// failure named by output, field, source text and what came back.
//
// TARVUNE_PROPERTY_SEEDS=n runs n seeds from kSeed on (two by default);
// TARVUNE_PROPERTY_LOGS=dir keeps each source log there, named by contest
// and seed, to convert again by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dbf_check.h"
#include "formats/adif/adif_fields.h"
#include "formats/adif/adx_file.h"
#include "formats/adif/adif_file.h"
#include "formats/text/arrl_file.h"
#include "formats/cabrillo/cab_reader.h"
#include "formats/ct/ct8_file.h"
#include "formats/table/csv_file.h"
#include "formats/table/json_file.h"
#include "formats/tr/tr_file.h"
#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "logfile/log_file.h"
#include "seeded_draw.h"
#include "test_util.h"
#include "text_log_fixtures.h"

using namespace tarvune;
using testutil::kDigits;
using testutil::kLetters;
using testutil::Random;
using testutil::TempDir;
using testutil::Uniform;
using testutil::Word;

namespace {

constexpr unsigned kSeed = 27000;
constexpr int kRecordsPerLog = 40;
constexpr std::size_t kLinesPerPair = 8;  // mismatch lines shown per output and log

unsigned SeedCount() {
  const char* text = std::getenv("TARVUNE_PROPERTY_SEEDS");
  const long n = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
  return n > 0 ? static_cast<unsigned>(n) : 2u;
}

// What a value means, as the comparison shows it: "2024-02-29",
// "23:59:00", "20m", "140250" (units of 100 Hz), "579A", "dB-11", "14", a
// text; kInvalid for a text that names no value of its kind; "" for none.
const std::string kInvalid = "!";
// What a record read back shows for a valid date, time or end time when
// it has no time because its date or time is invalid (the reader derives
// nothing from an invalid value, so the other of the two gives no time
// alone either).
const std::string kNoRecordTime = "(no time: the record's date or time is invalid)";

// A value of a source log: the text of its field (none when omitted) and
// what it means.
struct Edge {
  std::string text;
  std::string meaning;
  bool omitted = false;
  // A value after which some readers deliver no record at all and stop
  // the run (no call, no date, a day outside the record's years): drawn
  // for a log's last record only, so that such a stop hides no other value.
  bool last = false;
};
Edge Omitted(const std::string& meaning = "") { return {"", meaning, true}; }
Edge Last(Edge e) {
  e.last = true;
  return e;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}
bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
// A number's text without its leading zeros.
std::string Number(const std::string& digits) {
  const std::size_t nz = digits.find_first_not_of('0');
  return nz == std::string::npos ? "0" : digits.substr(nz);
}
template <std::size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// A signal report as it is compared: an RST of two or three digits with its
// letter, or a dB value with its sign.
std::string ReportMeaning(const std::string& text) {
  const std::string t = Upper(text);
  std::string digits = t;
  if (!digits.empty() && std::isalpha(static_cast<unsigned char>(digits.back()))) digits.pop_back();
  if ((digits.size() == 2 || digits.size() == 3) && AllDigits(digits) && digits[0] >= '1' && digits[0] <= '5' &&
      digits.find('0') == std::string::npos)
    return t;
  if (t.size() >= 2 && t.size() <= 3 && (t[0] == '+' || t[0] == '-') && AllDigits(t.substr(1))) {
    const int v = std::stoi(t.substr(1));
    if (v <= 50) return v == 0 ? "dB0" : std::string("dB") + t[0] + std::to_string(v);
  }
  return kInvalid;
}
std::string ReportShow(int16_t value) {
  if (value == 0) return "";
  return value < 0 ? "dB" + std::to_string(value) : std::to_string(value);
}

// The values at and past the limits of each kind ---------------------------

const std::vector<Edge> kDates{
    {"20240229", "2024-02-29"}, {"20000229", "2000-02-29"}, {"20230229", kInvalid}, {"21000229", kInvalid},
    {"20231399", kInvalid},     {"20231301", kInvalid},     {"20231100", kInvalid}, {"20240431", kInvalid},
    {"20231231", "2023-12-31"}, {"20240101", "2024-01-01"}, {"19700101", "1970-01-01"},
    Last({"19691231", kInvalid}), {"21060206", "2106-02-06"}, Last({"21060208", kInvalid}),
    {"2024-07-13", "2024-07-13"}, {"2024071", kInvalid},   Last({"2O240713", kInvalid}), Last({"", kInvalid}),
    Last(Omitted(kInvalid))};
const std::vector<Edge> kTimes{
    {"0000", "00:00:00"}, {"2359", "23:59:00"}, {"235959", "23:59:59"}, {"000000", "00:00:00"},
    {"123456", "12:34:56"}, {"2400", kInvalid}, {"0060", kInvalid},     {"2460", kInvalid},
    {"235960", kInvalid}, {"120060", kInvalid}, {"9999", kInvalid},     {"-100", kInvalid},
    {"12", kInvalid},     {"123", kInvalid},    {"12:30", kInvalid},    {"1230Z", kInvalid},
    {"", kInvalid},       Omitted(kInvalid)};
const std::vector<Edge> kTimesOff{{"0000", "00:00:00"}, {"2359", "23:59:00"}, {"235959", "23:59:59"},
                                  {"2400", kInvalid},   {"0060", kInvalid},   {"12:30", kInvalid}};
const std::vector<Edge> kCalls = [] {
  const std::string long31 = "DL1" + std::string(28, 'X'), long32 = long31 + "Y";
  return std::vector<Edge>{{"K1A", "K1A"},
                           {long31, long31},
                           {long32, kInvalid},
                           {"DL1ABCDEFGHIJKLM", "DL1ABCDEFGHIJKLM"},
                           {"AO100RADIO", "AO100RADIO"},
                           {"OE60RRDXA", "OE60RRDXA"},
                           {"4V1SAVANNAH", "4V1SAVANNAH"},
                           {"PI45IPARC", "PI45IPARC"},
                           {"VP2E/DL1ABC/P", "VP2E/DL1ABC/P"},
                           {"dl1abc", "DL1ABC"},
                           Last({"", kInvalid}),
                           Last({" ", kInvalid}),
                           {"DL1 AB", kInvalid},
                           {"599", kInvalid},
                           {"K1ABC!", kInvalid}};
}();
// BAND and FREQ of a record: what each gives, and the band they mean
// together (invalid between bands or when they disagree).
struct BandEdge {
  Edge band, freq;
};
const std::vector<BandEdge> kBands{
    {{"20m", "20m"}, {"14.000", "140000"}},   {{"20m", "20m"}, {"14.350", "143500"}},
    {{"160m", "160m"}, {"1.800", "18000"}},   {{"160m", "160m"}, {"2.000", "20000"}},
    {{"30m", "30m"}, {"10.150", "101500"}},   {{"20M", "20m"}, {"14.025", "140250"}},
    {{"2190m", "2190m"}, {"0.1357", "1357"}}, {{"2190m", "2190m"}, {"0.1378", "1378"}},
    {Omitted("2190m"), {"0.136", "1360"}},    {{"2190m", "2190m"}, Omitted()},
    {{"60m", "60m"}, {"5.3515", "53515"}},    {{"60m", "60m"}, Omitted()},
    {Omitted("60m"), {"5.3665", "53665"}},    {Omitted("15m"), {"21.025", "210250"}},
    {{"40m", "40m"}, Omitted()},              {{"20m", "20m"}, {"14.0257", "140257"}},
    {Omitted(kInvalid), {"14.400", "144000"}}, {{"20m", kInvalid}, {"14.400", "144000"}},
    {{"20m", kInvalid}, {"7.025", "70250"}},  {Omitted(kInvalid), {"-14.025", kInvalid}},
    {Omitted(kInvalid), {"14,025", kInvalid}}, {Omitted(kInvalid), {"14.O25", kInvalid}},
    {Omitted(kInvalid), {"1e9", kInvalid}},   {{"21m", kInvalid}, Omitted()}};
// MODE and SUBMODE.
const std::vector<std::pair<Edge, Edge>> kModes{
    {{"CW", "CW"}, Omitted()},    {{"SSB", "SSB"}, Omitted()},  {{"SSB", "SSB"}, {"USB", "USB"}},
    {{"FM", "FM"}, Omitted()},    {{"AM", "AM"}, Omitted()},    {{"RTTY", "RTTY"}, Omitted()},
    {{"FT8", "FT8"}, Omitted()},  {{"MFSK", "MFSK"}, {"FT4", "FT4"}}, {{"PSK", "PSK"}, {"PSK31", "PSK31"}}};
const std::vector<Edge> kReports{{"59", "59"},   {"599", "599"},     {"579A", "579A"}, {"579K", "579K"},
                                 {"-11", "dB-11"}, {"-24", "dB-24"}, {"+05", "dB+5"}, {"99999", kInvalid},
                                 {"5999", kInvalid}, {"5", kInvalid}};
const std::vector<Edge> kCqZones{{"1", "1"},       {"40", "40"},      {"05", "5"},       {"41", kInvalid},
                                 {"90", kInvalid}, {"91", kInvalid}, {"255", kInvalid}, {"256", kInvalid},
                                 {"300", kInvalid}, {"0", kInvalid}};
const std::vector<Edge> kItuZones{{"1", "1"},   {"40", "40"},       {"41", "41"},       {"90", "90"},
                                  {"91", kInvalid}, {"255", kInvalid}, {"256", kInvalid}};
const std::vector<Edge> kSerials{{"1", "1"},           {"0001", "1"},        {"32767", "32767"},
                                 {"32768", "32768"},   {"65535", "65535"},   {"65536", "65536"},
                                 {"99999999", "99999999"}, {"999999999", "999999999"},
                                 {"1234567890", kInvalid}, {"12A", kInvalid}};
const std::vector<Edge> kNames{{"JOHN", "JOHN"},
                               {"JOHN SMITH", "JOHN SMITH"},
                               {"O'BRIEN", "O'BRIEN"},
                               {std::string(36, 'N'), std::string(36, 'N')},
                               {"   ", kInvalid}};
const std::vector<Edge> kQths{{"NEWINGTON", "NEWINGTON"},
                              {"SAN LUIS OBISPO", "SAN LUIS OBISPO"},
                              {std::string(45, 'Q'), std::string(45, 'Q')}};
const std::vector<Edge> kAreas{{"CT", "CT"},   {"ENY", "ENY"},      {"NL", "NL"},       {"MDC", "MDC"},
                               {"DX", "DX"},   {"NSWA", "NSWA"},    {"ZZZZZZ", kInvalid}, {"E NY", kInvalid}};
const std::vector<Edge> kPrecedences{{"Q", "Q"}, {"A", "A"}, {"B", "B"}, {"U", "U"},
                                     {"M", "M"}, {"S", "S"}, {"X", kInvalid}};
const std::vector<Edge> kChecks{{"71", "71"}, {"00", "0"},       {"99", "99"},      {"05", "5"},
                                {"32", "32"}, {"100", kInvalid}, {"7A", kInvalid}};
const std::vector<Edge> kGrids{{"FN31", "FN31"},         {"FN31PR", "FN31PR"}, {"EN34QU65", "EN34QU65"},
                               {"fn31pr", "FN31PR"},     {"JJ00", "JJ00"},     {"ZZ99", kInvalid},
                               {"FN3", kInvalid},        {"FN31P", kInvalid}};
// An ARRL DX power: a number, or the word the DX sent.
const std::vector<Edge> kPowers{{"100", "100"},   {"KW", "KW"},       {"1K", "1K"},      {"5", "5"},
                                {"1500", "1500"}, {"99999", "99999"}, {"K W", kInvalid}, {"-5", kInvalid}};
const std::vector<Edge> kSocieties{{"R1", "R1"}, {"ARRL", "ARRL"}, {"DARC", "DARC"}, {"RSGB", "RSGB"}};

// A source record ------------------------------------------------------------

struct SourceValue {
  std::string text;     // the field's text ("" when the log has no such field)
  std::string meaning;  // what it means, as compared
  bool inFile;
};
struct SourceRecord {
  std::vector<std::pair<std::string, std::string>> fields;  // as the log holds them, in order
  std::map<std::string, SourceValue> values;                 // by field name
  bool AnyInvalid(std::initializer_list<const char*> items) const {
    for (const char* item : items) {
      auto v = values.find(item);
      if (v != values.end() && v->second.meaning == kInvalid) return true;
    }
    return false;
  }
  bool RecordValueInvalid() const { return AnyInvalid({"CALL", "QSO_DATE", "TIME_ON", "BAND"}); }
  bool TimeInvalid() const { return AnyInvalid({"QSO_DATE", "TIME_ON"}); }
  void Put(const std::string& name, const Edge& e) {
    values[name] = {e.omitted ? "" : e.text, e.meaning, !e.omitted};
    if (!e.omitted) fields.emplace_back(name, e.text);
  }
};

// A value of the kind: one at or past the limits for one record in three,
// else a usual one.
const Edge& Pick(Random& r, const std::vector<Edge>& edges) {
  return edges[static_cast<std::size_t>(Uniform(r, 0, static_cast<int>(edges.size()) - 1))];
}
Edge Draw(Random& r, const std::vector<Edge>& edges, const std::function<Edge()>& usual, bool lastRecord = false) {
  if (Uniform(r, 0, 2) != 0) return usual();
  const Edge& e = Pick(r, edges);
  return !e.last || lastRecord ? e : usual();
}
Edge Same(const std::string& text) { return {text, text}; }
Edge NumberEdge(Random& r, int lo, int hi) { return Same(std::to_string(Uniform(r, lo, hi))); }

// The fields of every QSO: call, date, time, band and frequency, mode.
void DrawCommon(Random& r, SourceRecord& s, bool digital, bool lastRecord) {
  s.Put("CALL", Draw(r, kCalls, [&] { return Same(testutil::CallSign(r)); }, lastRecord));
  s.Put("QSO_DATE", Draw(r, kDates, [&] {
          const int m = Uniform(r, 1, 12), d = Uniform(r, 1, 28);
          char t[32], iso[32];
          std::snprintf(t, sizeof t, "2024%02d%02d", m, d);
          std::snprintf(iso, sizeof iso, "2024-%02d-%02d", m, d);
          return Edge{t, iso};
        }, lastRecord));
  s.Put("TIME_ON", Draw(r, kTimes, [&] {
          const int h = Uniform(r, 0, 23), mi = Uniform(r, 0, 59), se = Uniform(r, 0, 3) == 0 ? Uniform(r, 1, 59) : -1;
          char t[32], shown[32];
          if (se < 0) std::snprintf(t, sizeof t, "%02d%02d", h, mi);
          else std::snprintf(t, sizeof t, "%02d%02d%02d", h, mi, se);
          std::snprintf(shown, sizeof shown, "%02d:%02d:%02d", h, mi, se < 0 ? 0 : se);
          return Edge{t, shown};
        }));
  if (Uniform(r, 0, 2) == 0) {
    const BandEdge& b = kBands[static_cast<std::size_t>(Uniform(r, 0, static_cast<int>(kBands.size()) - 1))];
    s.Put("BAND", b.band);
    s.Put("FREQ", b.freq);
  } else {
    const BandNumber band = static_cast<BandNumber>(Uniform(r, 1, 9));
    const BandInfo& info = kBandInfo[band];
    const uint32_t khz = static_cast<uint32_t>(Uniform(r, static_cast<int>(info.lowest / 10) + 1, static_cast<int>(info.highest / 10) - 1));
    char mhz[32];
    std::snprintf(mhz, sizeof mhz, "%u.%03u", khz / 1000, khz % 1000);
    const int which = Uniform(r, 0, 5);
    s.Put("BAND", which == 5 ? Omitted(std::string(info.adifName)) : Same(std::string(info.adifName)));
    s.Put("FREQ", which == 4 ? Omitted() : Edge{mhz, std::to_string(khz * 10)});
  }
  const std::pair<Edge, Edge>& m =
      Uniform(r, 0, 3) == 0 ? kModes[static_cast<std::size_t>(Uniform(r, 0, static_cast<int>(kModes.size()) - 1))]
                            : kModes[static_cast<std::size_t>(digital ? 6 : Uniform(r, 0, 1))];
  s.Put("MODE", m.first);
  s.Put("SUBMODE", m.second);
}

Edge UsualReport(Random& r, const SourceRecord& s) {
  const std::string mode = s.values.at("MODE").meaning;
  if (mode == "FT8" || mode == "MFSK") return Edge{"-0" + std::to_string(Uniform(r, 1, 9)), ""};
  return Same(mode == "CW" || mode == "RTTY" || mode == "PSK" ? "5" + std::to_string(Uniform(r, 1, 9)) + "9"
                                                               : "5" + std::to_string(Uniform(r, 1, 9)));
}
void DrawReports(Random& r, SourceRecord& s) {
  for (const char* name : {"RST_SENT", "RST_RCVD"}) {
    Edge e = Draw(r, kReports, [&] { return UsualReport(r, s); });
    if (e.meaning.empty()) e.meaning = ReportMeaning(e.text);
    s.Put(name, e);
  }
}
Edge UsualSerial(Random& r) { return NumberEdge(r, 1, 2000); }
Edge UsualName(Random& r) { return Same(Word(r, kLetters, 3, 8)); }
Edge UsualArea(Random& r) {
  static const char* const areas[] = {"CT", "EMA", "ENY", "ONE", "SCV", "NTX", "MA", "TX", "BC"};
  return Same(areas[Uniform(r, 0, 8)]);
}

// The contests the logs are drawn for ------------------------------------------

struct ContestCase {
  const char* name;
  std::string option;          // "-cCQWW", or none for a general log
  const char* exchangeItem;    // the field whose value is the record's exchange, or none
  std::vector<std::string> items;  // the fields its records may hold, beside the common ones
  std::function<void(Random&, SourceRecord&)> draw;
};

const std::vector<ContestCase>& Contests() {
  static const std::vector<ContestCase> cases{
      {"CQWW", "-cCQWW", nullptr, {"RST_SENT", "RST_RCVD", "CQZ", "QTH"},
       [](Random& r, SourceRecord& s) {
         DrawReports(r, s);
         s.Put("CQZ", Draw(r, kCqZones, [&] { return NumberEdge(r, 1, 40); }));
         if (Uniform(r, 0, 4) == 0) s.Put("QTH", Pick(r, kQths));
       }},
      {"WPX", "-cWPX", nullptr, {"RST_SENT", "RST_RCVD", "STX", "SRX"},
       [](Random& r, SourceRecord& s) {
         DrawReports(r, s);
         s.Put("STX", Draw(r, kSerials, [&] { return UsualSerial(r); }));
         s.Put("SRX", Draw(r, kSerials, [&] { return UsualSerial(r); }));
       }},
      {"SS", "-cSS", nullptr, {"STX", "SRX", "PRECEDENCE", "CHECK", "ARRL_SECT"},
       [](Random& r, SourceRecord& s) {
         s.Put("STX", Draw(r, kSerials, [&] { return UsualSerial(r); }));
         s.Put("SRX", Draw(r, kSerials, [&] { return UsualSerial(r); }));
         s.Put("PRECEDENCE", Draw(r, kPrecedences, [&] { return Same(std::string(1, "QAB"[Uniform(r, 0, 2)])); }));
         s.Put("CHECK", Draw(r, kChecks, [&] { return NumberEdge(r, 10, 99); }));
         s.Put("ARRL_SECT", Draw(r, kAreas, [&] { return UsualArea(r); }));
       }},
      {"IARU", "-cIARU", "SRX_STRING", {"RST_SENT", "RST_RCVD", "ITUZ", "SRX_STRING", "COMMENT"},
       [](Random& r, SourceRecord& s) {
         DrawReports(r, s);
         // A zone, or the society a headquarters station sends.
         if (Uniform(r, 0, 3) != 0) s.Put("ITUZ", Draw(r, kItuZones, [&] { return NumberEdge(r, 1, 90); }));
         else s.Put("SRX_STRING", Pick(r, kSocieties));
         if (Uniform(r, 0, 4) == 0) s.Put("COMMENT", Same("NICE QSO"));
       }},
      {"ARRLDX", "-cARRLDX", "RX_PWR", {"RST_SENT", "RST_RCVD", "RX_PWR"},
       [](Random& r, SourceRecord& s) {
         DrawReports(r, s);
         s.Put("RX_PWR", Pick(r, kPowers));
       }},
      {"NAQP", "-cNAQP", "STATE", {"NAME", "STATE"},
       [](Random& r, SourceRecord& s) {
         s.Put("NAME", Draw(r, kNames, [&] { return UsualName(r); }));
         s.Put("STATE", Draw(r, kAreas, [&] { return UsualArea(r); }));
       }},
      {"general", "", "GRIDSQUARE",
       {"RST_SENT", "RST_RCVD", "NAME", "QTH", "STATE", "CQZ", "ITUZ", "GRIDSQUARE", "TIME_OFF"},
       [](Random& r, SourceRecord& s) {
         if (Uniform(r, 0, 3) != 0) DrawReports(r, s);
         auto maybe = [&](const char* name, const std::vector<Edge>& edges, const std::function<Edge()>& usual) {
           if (Uniform(r, 0, 2) != 0) s.Put(name, Draw(r, edges, usual));
         };
         maybe("NAME", kNames, [&] { return UsualName(r); });
         maybe("QTH", kQths, [&] { return Same(Word(r, kLetters, 3, 12)); });
         maybe("STATE", kAreas, [&] { return UsualArea(r); });
         maybe("CQZ", kCqZones, [&] { return NumberEdge(r, 1, 40); });
         maybe("ITUZ", kItuZones, [&] { return NumberEdge(r, 1, 90); });
         maybe("GRIDSQUARE", kGrids, [&] {
           return Same(std::string(1, "ABCDEFGHIJKLMNOPQR"[Uniform(r, 0, 17)]) + "N" + Word(r, kDigits, 2, 2));
         });
         maybe("TIME_OFF", kTimesOff, [&] { return Edge{"1200", "12:00:00"}; });
         // A QSO of the last day the record's time holds that ends the next
         // day ends past that time: its end is no record time.
         auto on = s.values.find("TIME_ON"), off = s.values.find("TIME_OFF");
         if (s.values["QSO_DATE"].meaning == "2106-02-06" && on != s.values.end() && off != s.values.end() &&
             on->second.meaning != kInvalid && off->second.meaning != kInvalid &&
             off->second.meaning < on->second.meaning && off->second.meaning > "06:28:15")
           off->second.meaning = kInvalid;
       }},
  };
  return cases;
}

struct SourceLog {
  std::string adif;
  std::vector<SourceRecord> records;
};

// One log of the contest; with a station, every record names it.
SourceLog DrawLog(Random& r, const ContestCase& c, bool withStation) {
  SourceLog log;
  log.adif = "Values at the limits of their kinds\r\n<ADIF_VER:5>3.1.4 <PROGRAMID:9>limitgen1 <EOH>\r\n";
  for (int i = 0; i < kRecordsPerLog; ++i) {
    SourceRecord s;
    DrawCommon(r, s, std::string(c.name) == "general" && Uniform(r, 0, 5) == 0, i == kRecordsPerLog - 1);
    c.draw(r, s);
    if (withStation) s.Put("STATION_CALLSIGN", Same("W1XYZ"));
    for (const auto& [name, value] : s.fields) log.adif += "<" + name + ":" + std::to_string(value.size()) + ">" + value + " ";
    log.adif += "<EOR>\r\n";
    log.records.push_back(std::move(s));
  }
  return log;
}

// What the run said ------------------------------------------------------------

struct RunSays {
  int status = 0;
  std::string output;
  std::map<int, std::string> placed;  // record number -> the line naming it
  int stoppedAt = 0;                  // the record a read error stopped the run at
  std::string stopLine;
  unsigned long skipped = 0, notWritten = 0;
  std::map<std::string, uint64_t> named;  // field -> count in the loss line
  bool contestRefused = false;
};

unsigned long CountAfter(const std::string& line, const std::string& lead) {
  return std::strtoul(line.c_str() + lead.size(), nullptr, 10);
}

// "NAME 12, QSLMSG 3" into named.
void AddNamed(const std::string& list, std::map<std::string, uint64_t>& named) {
  std::istringstream in(list);
  for (std::string part; std::getline(in, part, ',');) {
    part = Trim(part);
    const std::size_t space = part.rfind(' ');
    if (space != std::string::npos) named[part.substr(0, space)] += std::strtoull(part.c_str() + space + 1, nullptr, 10);
  }
}

RunSays ReadRunOutput(const testutil::RunResult& run) {
  RunSays says;
  says.status = run.status;
  says.output = run.output;
  std::istringstream in(run.output);
  bool afterReadError = false;
  for (std::string line; std::getline(in, line);) {
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    const std::string place = "in.adi: record ";
    if (line.starts_with(place)) {
      const int n = static_cast<int>(CountAfter(line, place));
      if (afterReadError) {
        says.stoppedAt = n;
        says.stopLine = line;
      } else {
        says.placed[n] = line;
      }
    } else if (line.starts_with("in.adi: ") && afterReadError) {
      says.stoppedAt = -1;
      says.stopLine = line;
    }
    afterReadError = line == "Error reading input file";
    if (line.starts_with("Skipped ")) says.skipped = CountAfter(line, "Skipped ");
    if (line.starts_with("Not written: ")) says.notWritten = CountAfter(line, "Not written: ");
    if (line.starts_with("Contest not supported by output file")) says.contestRefused = true;
    if (line.starts_with("Not written to ") || line.starts_with("Changed to fit ")) {
      const std::size_t semi = line.find("; changed to fit: ");
      const std::size_t colon = line.find(": ");
      AddNamed(line.substr(colon + 2, semi == std::string::npos ? std::string::npos : semi - colon - 2), says.named);
      if (semi != std::string::npos) AddNamed(line.substr(semi + 18), says.named);
    }
  }
  return says;
}

// What came back -------------------------------------------------------------------

// A record read back: each field's value as compared, and for ADIF the
// fields' own text.
struct BackRecord {
  std::map<std::string, std::string> shows;
  std::map<std::string, std::string> texts;
};

std::string DateOf(uint32_t t) { return FormatUtc(t, "%Y-%m-%d"); }
std::string TimeOf(uint32_t t) { return FormatUtc(t, "%H:%M:%S"); }
std::string BandName(BandNumber b) {
  if (b == 0) return "";
  if (b <= kBandCountAll && !kBandInfo[b].adifName.empty()) return std::string(kBandInfo[b].adifName);
  return "band " + std::to_string(b);
}

// The record's values by the fields of the source log; a value the record
// holds none of but knows to be invalid shows as invalid. Text values come
// from the record's fields where the reader keeps them (ADIF, Cabrillo):
// the typed members are narrower than the text.
BackRecord BackOfRecord(const QsoRecord& q, const ContestCase& c, const std::string& logCall) {
  BackRecord b;
  auto show = [&](const std::string& item, const std::string& value, uint32_t kind) {
    b.shows[item] = !value.empty() ? value : (q.invalid & kind) != 0 ? kInvalid : "";
  };
  const bool withFields = !q.fields.Empty();
  auto text = [&](const std::string& item, const std::string& typed, uint32_t kind, bool upper) {
    if (withFields) {
      const std::string t = std::string(q.fields.Value(item));
      show(item, upper ? Upper(t) : t, kind);
    } else {
      show(item, typed, kind);
    }
  };
  show("CALL", Upper(Text(q.call)), kValueCall);
  const bool noTime = (q.invalid & (kValueDate | kValueTime)) != 0;
  b.shows["QSO_DATE"] = (q.invalid & kValueDate) != 0 ? kInvalid : noTime ? kNoRecordTime : DateOf(q.timeOn);
  b.shows["TIME_ON"] = (q.invalid & kValueTime) != 0 ? kInvalid : noTime ? kNoRecordTime : TimeOf(q.timeOn);
  show("BAND", BandName(q.band), kValueBand);
  show("FREQ", q.frequency != 0 ? std::to_string(q.frequency) : "", kValueFrequency);
  const AdifModePair classic = AdifModeForClassic(q.mode);
  show("MODE", q.modeName[0] != '\0' ? Text(q.modeName) : std::string(classic.mode), kValueMode);
  show("SUBMODE", q.submode[0] != '\0' ? Text(q.submode) : std::string(classic.submode), kValueMode);
  for (const char* item : {"RST_SENT", "RST_RCVD"}) {
    const std::string t = withFields ? std::string(q.fields.Value(item)) : "";
    show(item, !t.empty() ? ReportMeaning(t) : ReportShow(std::string(item) == "RST_SENT" ? q.rstSent : q.rstRcvd),
         kValueReport);
  }
  show("STX", q.serialSent != 0 ? std::to_string(q.serialSent) : "", kValueSerial);
  show("SRX", q.serialRcvd != 0 ? std::to_string(q.serialRcvd) : "", kValueSerial);
  show("CQZ", q.cqZone != 0 ? std::to_string(q.cqZone) : "", kValueCqZone);
  show("ITUZ", q.ituZone != 0 ? std::to_string(q.ituZone) : "", kValueItuZone);
  show("PRECEDENCE", q.precedence > ' ' ? std::string(1, static_cast<char>(q.precedence)) : "", kValuePrecedence);
  show("CHECK", q.HasCheck() ? std::to_string(q.check) : "", kValueCheck);
  // Formats that keep the station's call once, in their header, give it
  // for every record.
  show("STATION_CALLSIGN", Upper(q.stationCall[0] != '\0' ? Text(q.stationCall) : logCall), 0);
  show("TIME_OFF", q.timeOff != 0 ? TimeOf(q.timeOff) : noTime && !(q.invalid & kValueTimeOff) ? kNoRecordTime : "",
       kValueTimeOff);
  text("NAME", Text(q.name), kValueName, false);
  text("QTH", Text(q.qth), 0, false);
  text("STATE", Text(q.state), kValueState, true);
  text("ARRL_SECT", Text(q.section), kValueSection, true);
  text("GRIDSQUARE", "", kValueGrid, true);
  text("SRX_STRING", "", 0, true);
  text("RX_PWR", "", kValuePower, true);
  text("COMMENT", "", 0, false);
  // The contest's exchange, where a typed reader keeps it.
  if (c.exchangeItem != nullptr && !withFields) {
    const std::string item = c.exchangeItem, exchange = Upper(Text(q.exchange));
    if (!exchange.empty() || b.shows[item].empty()) b.shows[item] = exchange;
  }
  for (const FieldList::Field f : q.fields) b.texts[Upper(std::string(f.name))] = std::string(f.value);
  return b;
}

struct ReadBack {
  std::vector<BackRecord> records;
  std::string problem;  // why reading stopped early, or ""
};

ReadBack ReadWithReader(LogFile& in, const std::string& path, const ContestCase& c, bool needsContest) {
  ReadBack back;
  if (in.Open(path.c_str(), kInputMode) != 1) {
    back.problem = "the reader cannot open it";
    return back;
  }
  if (needsContest && in.ParseOptions((c.option + " ").c_str()) != 1) {
    back.problem = "the reader refuses " + c.option;
    return back;
  }
  QsoRecord q;
  while (in.ReadQso(q) == 1) back.records.push_back(BackOfRecord(q, c, Text(in.header.call)));
  if (!in.AtEnd()) back.problem = "reading stopped: " + in.problem.Line("out") + " after " + std::to_string(back.records.size()) + " records";
  in.Close();
  return back;
}

// dBase: the table's columns by name, as dbfread gives them.
ReadBack ReadDbase(const std::string& path, const ContestCase& c) {
  ReadBack back;
  const DbfTable t = DbfRead(path);
  if (!t.ran) {
    back.problem = "dbfread: " + t.error;
    return back;
  }
  static const std::map<std::string, std::string> kModesOfTable{
      {"CW", "CW"}, {"SSB", "SSB"}, {"RTTY", "RTTY"}, {"AM", "AM"}, {"FM", "FM"}, {"AMTOR", "TOR"}, {"PACKET", "PKT"}};
  for (std::size_t i = 0; i < t.records.size(); ++i) {
    BackRecord b;
    for (std::size_t f = 0; f < t.fields.size(); ++f) {
      const std::string name = Upper(t.fields[f]);
      std::string v = f < t.records[i].size() ? Trim(t.records[i][f]) : "";
      if (v == "-") v.clear();
      if (name == "CALL") b.shows["CALL"] = Upper(v);
      else if (name == "QSO_DATE") b.shows["QSO_DATE"] = v;
      else if (name == "TIME_ON" || name == "TIME_OFF")
        b.shows[name] = v.size() >= 6 ? v.substr(0, 2) + ":" + v.substr(2, 2) + ":" + v.substr(4, 2) : v;
      else if (name == "BAND") {
        for (char& ch : v) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        b.shows["BAND"] = v;
      } else if (name == "MODE") {
        b.shows["MODE"] = kModesOfTable.contains(v) ? kModesOfTable.at(v) : v;
      } else if (name == "RST_SENT" || name == "RST_RCVD") b.shows[name] = v.empty() ? "" : ReportMeaning(v);
      else if (name == "SERIAL") b.shows["SRX"] = v;
      else if (name == "PREC") b.shows["PRECEDENCE"] = v;
      else if (name == "CHECK") b.shows["CHECK"] = v;
      else if (name == "SECTION") b.shows["ARRL_SECT"] = Upper(v);
      else if (name == "CQZ") b.shows["CQZ"] = v == "0" ? "" : v;
      else if (name == "ITUZ") b.shows["ITUZ"] = v == "0" ? "" : v;
      else if (name == "NAME") b.shows["NAME"] = v;
      else if ((name == "HQ_STATION" || name == "RX_PWR" || name == "STATE" || name == "INFO" || name == "GRIDSQUARE") &&
               c.exchangeItem != nullptr)
        b.shows[c.exchangeItem] = Upper(v);
    }
    back.records.push_back(std::move(b));
  }
  return back;
}

// SD: a text record of 127 columns (formats/table/sdf_file.cpp): call 0-14, CQ
// zone 15-16, band code 17-18, mode digit 19, YYMMDDHHMM 21-30, received
// report 31-33, the exchange 38-67 (a blank, then the contest's words),
// the area 82-83. The sent report is the mode's usual one in every record,
// so it is not compared; a year of two digits is taken from 1970 to 2069.
ReadBack ReadSd(const std::string& path, const ContestCase& c) {
  ReadBack back;
  static const std::map<std::string, std::string> kBandCodes{
      {"16", "160m"}, {"80", "80m"}, {"40", "40m"}, {"30", "30m"}, {"20", "20m"}, {"17", "17m"},
      {"15", "15m"},  {"12", "12m"}, {"10", "10m"}, {" 6", "6m"},  {" 2", "2m"},  {"  ", ""}};
  const std::string name = c.name;
  const bool withReport = name != "SS" && name != "NAQP";
  std::istringstream in(testutil::ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() != 127) {
      back.problem = "a record of " + std::to_string(line.size()) + " columns: \"" + line + "\"";
      return back;
    }
    BackRecord b;
    b.shows["CALL"] = Upper(Trim(line.substr(0, 15)));
    const std::string band = line.substr(17, 2);
    b.shows["BAND"] = kBandCodes.contains(band) ? kBandCodes.at(band) : "code \"" + band + "\"";
    const char digit = line[19];
    b.shows["MODE"] = digit == '1' ? "CW" : digit == '3' ? "SSB" : digit == '2' ? "RTTY" : digit == ' ' ? "" : std::string(1, digit);
    const std::string when = line.substr(21, 10);
    if (AllDigits(when)) {
      const int yy = std::stoi(when.substr(0, 2));
      b.shows["QSO_DATE"] = std::to_string(yy >= 70 ? 1900 + yy : 2000 + yy) + "-" + when.substr(2, 2) + "-" + when.substr(4, 2);
      b.shows["TIME_ON"] = when.substr(6, 2) + ":" + when.substr(8, 2) + ":00";
    } else {
      b.shows["QSO_DATE"] = b.shows["TIME_ON"] = "columns \"" + when + "\"";
    }
    if (withReport) {
      const std::string rst = Trim(line.substr(31, 3));
      b.shows["RST_RCVD"] = rst.empty() ? "" : ReportMeaning(rst);
    }
    std::vector<std::string> words;
    std::istringstream exchange(line.substr(38, 30));
    for (std::string w; exchange >> w;) words.push_back(w);
    auto word = [&](std::size_t i) { return i < words.size() ? words[i] : std::string(); };
    std::string joined;
    for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
    if (name == "CQWW") {
      const std::string zone = line.substr(15, 2);
      b.shows["CQZ"] = AllDigits(zone) ? (Number(zone) == "0" ? "" : Number(zone)) : Trim(zone);
    } else if (name == "WPX") {
      b.shows["SRX"] = word(0) == "0" ? "" : word(0);
    } else if (name == "SS") {
      std::string serial = word(0);
      if (!serial.empty() && !std::isdigit(static_cast<unsigned char>(serial.back()))) {
        b.shows["PRECEDENCE"] = std::string(1, serial.back());
        serial.pop_back();
      }
      b.shows["SRX"] = serial == "0" ? "" : serial;
      // "-" is the writer's word for no check, so that the section stays
      // the third word.
      b.shows["CHECK"] = word(1) == "-" ? "" : word(1);
      b.shows["ARRL_SECT"] = word(2);
    } else if (name == "NAQP") {
      const std::string area = Trim(line.substr(82, 2));
      b.shows["STATE"] = !area.empty() ? area : joined;
    } else if (name == "IARU" && AllDigits(joined)) {
      // The exchange of an IARU QSO is the zone, or the society where
      // there is none: digits are the zone (no society is digits only).
      b.shows["ITUZ"] = Number(joined);
    } else if (c.exchangeItem != nullptr) {
      b.shows[c.exchangeItem] = joined;
    }
    back.records.push_back(std::move(b));
  }
  return back;
}

// The outputs -------------------------------------------------------------------

struct Output {
  const char* name;
  const char* extension;
  std::function<ReadBack(const std::string& path, const ContestCase&)> read;
  bool keepsFieldText;  // ADIF and the logs of ADIF fields: a record whose own values are invalid is written as read
  // ADIF into ADIF: every field written as read, an invalid value's text
  // above all, with no word that would excuse another text.
  bool textExact = false;
  // Fields the file has no place for at all that its reader gives all the
  // same, from another value (CT 8's sent report, the mode's usual one):
  // nothing of the source's comes back there, so they are none when read
  // back, and the loss line names them.
  std::vector<std::string> noPlace = {};
};

template <class Reader>
std::function<ReadBack(const std::string&, const ContestCase&)> WithReader(bool needsContest = false) {
  return [=](const std::string& path, const ContestCase& c) {
    Reader in;
    return ReadWithReader(in, path, c, needsContest);
  };
}

const std::vector<Output>& Outputs() {
  static const std::vector<Output> outputs{
      {"ADIF", "adi", WithReader<AdifFile>(true), true, true},
      {"ADX", "adx", WithReader<AdxFile>(true), true},
      {"CSV", "csv", WithReader<CsvFile>(true), true},
      {"TSV", "tsv", WithReader<TsvFile>(true), true},
      {"JSON", "json", WithReader<JsonFile>(true), true},
      {"Cabrillo 2.0", "cab", WithReader<CabReader>(), false},
      {"Cabrillo 3.0", "cbr", WithReader<CabReader>(), false},
      {"CT 8", "bin", WithReader<Ct8File>(), false, false, {"RST_SENT"}},
      {"TR listing", "dat", WithReader<TrFile>(), false},
      {"ARRL text log", "log", WithReader<ArrlFile>(true), false},
      {"dBase", "dbf", ReadDbase, false},
      {"SD", "sdf", ReadSd, false},
  };
  return outputs;
}

// The comparison --------------------------------------------------------------

const char* const kMadeUp = "made up where the log has none";

// One value that came back other than the source means.
struct Mismatch {
  std::string item;
  std::string cls;   // what kind of fault
  int record;        // 1-based in the source
  std::string text;  // the source text
  std::string meaning, back;
};

std::string Quote(const std::string& s) {
  return "\"" + (s.size() > 72 ? s.substr(0, 69) + "..." : s) + "\"";
}

// What a value that came back shows compared with what its source meant:
// "" when it is the same.
bool IsRecordValue(const std::string& item) {
  return item == "CALL" || item == "QSO_DATE" || item == "TIME_ON" || item == "BAND";
}

// Kinds of fault that no word in the loss line excuses: a value made up, a
// record written into an output that cannot carry its invalid call, date,
// time or band, a value derived from an invalid one, and an invalid
// value's text that ADIF does not give back as read.
const char* const kWrittenThoughInvalid = "record written though this value is invalid";
const char* const kWrittenAsAnother = "invalid value written as another";
const char* const kTextChanged = "field text changed";

std::string Compare(const std::string& item, const SourceValue* source, const std::string& shown, bool keepsFieldText) {
  // A record without a time has none of its date, time or end time; where
  // that is accepted is decided with the fields' text (CompareRecord).
  const std::string back = shown == kNoRecordTime ? "" : shown;
  const std::string none = back == kInvalid ? "" : back;
  if (source == nullptr) return none.empty() ? "" : kMadeUp;
  if (back == source->meaning) return "";
  if (source->meaning == kInvalid) {
    // A record whose call, date, time or band is invalid goes only to an
    // output that keeps its fields' text.
    if (IsRecordValue(item) && !keepsFieldText) return kWrittenThoughInvalid;
    // An invalid value may come back as the text it was (an output that
    // keeps text), or known invalid. (A band is invalid with its
    // frequency: neither alone may win.)
    const std::string face = AllDigits(source->text) ? Number(source->text) : Upper(source->text);
    if (item != "BAND" && (back == face || back == Upper(source->text))) return "";
    return back.empty() ? "invalid value dropped without a word" : kWrittenAsAnother;
  }
  if (source->meaning.empty()) return none.empty() ? "" : kMadeUp;
  return back.empty() || back == kInvalid ? "dropped without a word" : "changed without a word";
}

// The mismatches of one source record against one record read back.
std::vector<Mismatch> CompareRecord(const SourceRecord& s, int number, const BackRecord& b, const ContestCase& c,
                                    const Output& out) {
  std::vector<Mismatch> found;
  std::vector<std::string> items{"CALL", "QSO_DATE", "TIME_ON", "BAND", "FREQ", "MODE", "SUBMODE", "STATION_CALLSIGN"};
  items.insert(items.end(), c.items.begin(), c.items.end());
  for (const std::string& item : items) {
    auto v = s.values.find(item);
    const SourceValue* source = v != s.values.end() ? &v->second : nullptr;
    auto shown = b.shows.find(item);
    // A field an output has no column for at all is none when read back;
    // the loss line names it when the source gave it.
    const std::string back = shown != b.shows.end() ? shown->second : "";
    std::string cls = Compare(item, source, back, out.keepsFieldText);
    // A time past the day's end moves the date along with it: one fault,
    // the time's.
    if (!cls.empty() && item == "QSO_DATE" && s.values.at("TIME_ON").meaning == kInvalid &&
        !Compare("TIME_ON", &s.values.at("TIME_ON"), b.shows.contains("TIME_ON") ? b.shows.at("TIME_ON") : "", out.keepsFieldText).empty())
      cls.clear();
    // A valid date, time or end time of a record whose date or time is
    // invalid gives the record no time: an output that keeps field text
    // gives the field back byte for byte. (Any other output refuses the
    // record, which is judged with the run.)
    if (!cls.empty() && back == kNoRecordTime && out.keepsFieldText && source != nullptr && source->inFile &&
        source->meaning != kInvalid && s.TimeInvalid() && b.texts.contains(item) && b.texts.at(item) == source->text)
      cls.clear();
    if (!cls.empty()) found.push_back({item, cls, number, source ? source->text : "", source ? source->meaning : "", back});
  }
  if (out.keepsFieldText) {
    for (const auto& [name, text] : s.fields) {
      auto t = b.texts.find(name);
      const std::string back = t != b.texts.end() ? t->second : "(no field)";
      if (back != text) {
        const auto v = s.values.find(name);
        found.push_back({name, kTextChanged, number, text, v != s.values.end() ? v->second.meaning : text, back});
      }
    }
  }
  return found;
}

struct PairResult {
  std::vector<Mismatch> faults;
  int compared = 0, refused = 0;
};

// Whether the line refusing a record gives its place in the log ("record
// N at byte M") and names one of its values that is invalid: a call,
// date, time or band, a frequency that leaves the band invalid, or one of
// them missing ("a record with no TIME_ON").
bool NamesInvalidValue(const std::string& line, const SourceRecord& s) {
  if (line.find(" at byte ") == std::string::npos) return false;
  const bool bandInvalid = s.AnyInvalid({"BAND"});
  for (const char* item : {"CALL", "QSO_DATE", "TIME_ON", "BAND", "FREQ"}) {
    const std::string name = item;
    if (line.find(": " + name + " ") == std::string::npos && line.find(" no " + name) == std::string::npos) continue;
    if (s.AnyInvalid({item}) || ((name == "BAND" || name == "FREQ") && bandInvalid)) return true;
  }
  return false;
}

// What the run did with the records as a whole: the ones it named with
// their place (a valid one among them is a fault), a stop, its counts and
// exit status. Gives the records it handed to the output, in order.
std::vector<int> JudgeRun(const SourceLog& log, const RunSays& run, const Output& out, PairResult& result) {
  const int n = static_cast<int>(log.records.size());
  // A record that stops the run hides every one after it: the run is to
  // name it and go on.
  if (run.stoppedAt != 0) {
    result.faults.push_back({"(run)", "run stopped by one record", run.stoppedAt, run.stopLine,
                             "the run goes on with the next record",
                             std::to_string(n - std::max(run.stoppedAt, 0)) + " records after it not converted"});
    if (run.stoppedAt > 0 && !log.records[static_cast<std::size_t>(run.stoppedAt - 1)].RecordValueInvalid())
      result.faults.push_back({"(record)", "valid record refused", run.stoppedAt, "", "written", run.stopLine});
  }
  std::vector<int> handed;
  const int last = run.stoppedAt > 0 ? run.stoppedAt - 1 : n;
  for (int i = 1; i <= last; ++i) {
    const SourceRecord& s = log.records[static_cast<std::size_t>(i - 1)];
    if (!run.placed.contains(i)) {
      handed.push_back(i);
      continue;
    }
    ++result.refused;
    const std::string& line = run.placed.at(i);
    if (s.RecordValueInvalid() && !out.keepsFieldText) {
      if (!NamesInvalidValue(line, s))
        result.faults.push_back({"(record)", "refused without its place and an invalid value", i, "", "", line});
      continue;
    }
    // A valid record refused (or one the output could write as its text):
    // by the value its line names.
    std::string item = "(record)";
    for (const auto& [name, value] : s.values)
      if (line.find(": " + name + " ") != std::string::npos) item = name;
    const auto v = s.values.find(item);
    result.faults.push_back({item, s.RecordValueInvalid() ? "record refused though the output keeps its text" : "valid record refused",
                             i, v != s.values.end() ? v->second.text : "",
                             v != s.values.end() ? v->second.meaning : "written", line});
  }
  if (run.notWritten != run.placed.size())
    result.faults.push_back({"(run)", "count of records not written", 0, "", std::to_string(run.placed.size()),
                             std::to_string(run.notWritten)});
  const bool refusedAny = !run.placed.empty() || run.skipped != 0 || run.stoppedAt != 0;
  if (run.status != (refusedAny ? 2 : 0))
    result.faults.push_back({"(run)", "exit status", 0, "", refusedAny ? "2" : "0", std::to_string(run.status)});
  return handed;
}

// Pairs the records that came back with the records handed to the output
// (the output keeps their order; a writer's refusal leaves a gap that only
// the count of skipped QSOs tells): fewest mismatches, a gap costing as
// much as a few. Gives the mismatches of the pairs, in record order.
std::vector<Mismatch> Align(const SourceLog& log, const std::vector<int>& handed, const RunSays& run,
                            const ReadBack& back, const ContestCase& c, const Output& out, PairResult& result) {
  const std::size_t k = handed.size(), m = back.records.size();
  std::vector<std::vector<std::vector<Mismatch>>> mis(k, std::vector<std::vector<Mismatch>>(m));
  // The cost of a pairing: its mismatches, those of the call, date and
  // time (which tell one QSO from another) weighing as much as a gap.
  std::vector<std::vector<std::size_t>> weight(k, std::vector<std::size_t>(m));
  constexpr std::size_t kGap = 4, kFar = std::size_t{1} << 40;
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = 0; j < m; ++j) {
      mis[i][j] = CompareRecord(log.records[static_cast<std::size_t>(handed[i] - 1)], handed[i], back.records[j], c, out);
      for (const Mismatch& f : mis[i][j]) weight[i][j] += f.item == "CALL" || f.item == "QSO_DATE" || f.item == "TIME_ON" ? kGap : 1;
    }
  std::vector<std::vector<std::size_t>> cost(k + 1, std::vector<std::size_t>(m + 1, kFar));
  cost[0][0] = 0;
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = 0; j <= m; ++j) {
      if (cost[i][j] >= kFar) continue;
      cost[i + 1][j] = std::min(cost[i + 1][j], cost[i][j] + kGap);
      if (j < m) cost[i + 1][j + 1] = std::min(cost[i + 1][j + 1], cost[i][j] + weight[i][j]);
    }
  // Where reading back stopped early, the records after the last one read
  // are only unread.
  std::size_t end = k;
  if (!back.problem.empty())
    for (std::size_t i = k + 1; i-- > 0;)
      if (cost[i][m] < cost[end][m]) end = i;
  std::vector<int> gaps;
  std::vector<Mismatch> found;
  for (std::size_t i = end, j = m; i > 0;) {
    if (j > 0 && cost[i][j] == cost[i - 1][j - 1] + weight[i - 1][j - 1]) {
      found.insert(found.begin(), mis[i - 1][j - 1].begin(), mis[i - 1][j - 1].end());
      ++result.compared;
      --i, --j;
    } else {
      gaps.push_back(handed[i - 1]);
      --i;
    }
  }
  // Records that did not come back: the writer refused them (counted as
  // skipped), or they were lost.
  if (gaps.size() > run.skipped) {
    for (auto g = gaps.rbegin(); g != gaps.rend(); ++g) {
      const SourceRecord& s = log.records[static_cast<std::size_t>(*g - 1)];
      result.faults.push_back({"(record)", s.RecordValueInvalid() ? "invalid record dropped without its place" : "record lost without a word",
                               *g, s.values.at("CALL").text, "written, or counted skipped (" + std::to_string(run.skipped) + ")",
                               "absent"});
    }
  }
  return found;
}

PairResult Judge(const SourceLog& log, const RunSays& run, const ReadBack& back, const ContestCase& c,
                 const Output& out) {
  PairResult result;
  const std::vector<int> handed = JudgeRun(log, run, out, result);
  if (!back.problem.empty() && !(run.stoppedAt != 0 && handed.empty()))
    result.faults.push_back({"(read back)", "output not read back whole", 0, "", "every record", back.problem});
  if (back.records.size() > handed.size()) {
    result.faults.push_back({"(records)", "more records read back than written", 0, "", std::to_string(handed.size()),
                             std::to_string(back.records.size())});
    return result;
  }
  const std::vector<Mismatch> found = Align(log, handed, run, back, c, out, result);
  // A field the loss line names at least as often as it differs is lost
  // with its word. A writer names what it could not keep of valid values;
  // the invalid ones it changed are excused only when the count covers
  // them too.
  std::map<std::string, uint64_t> changedValid, changedAll;
  for (const Mismatch& f : found) {
    if (f.cls == kMadeUp) continue;
    ++changedAll[f.item];
    if (f.meaning != kInvalid) ++changedValid[f.item];
  }
  for (const Mismatch& f : found) {
    const auto named = run.named.find(f.item);
    const uint64_t count = named != run.named.end() ? named->second : 0;
    const bool excusable = f.cls != kMadeUp && f.cls != kWrittenThoughInvalid && f.cls != kWrittenAsAnother &&
                           !(f.cls == kTextChanged && f.meaning == kInvalid && out.textExact);
    if (excusable && count >= (f.meaning != kInvalid ? changedValid[f.item] : changedAll[f.item])) continue;
    result.faults.push_back(f);
  }
  return result;
}

// The failures of all pairs, grouped by output, field and kind of fault.
struct Tally {
  std::map<std::string, std::pair<int, std::string>> groups;  // key -> count, an example
  int pairs = 0, compared = 0, refused = 0, contestsRefused = 0;
};

void Record(Tally& tally, const std::string& output, const Mismatch& f) {
  const std::string key = output + " | " + f.item + " | " + f.cls;
  auto& g = tally.groups[key];
  if (g.first++ == 0) g.second = Quote(f.text) + " (means " + Quote(f.meaning) + ") -> " + Quote(f.back);
}

}  // namespace

// A failure lists each value that changed without a word, by output,
// contest, record and field.
TEST(ValueLimitsProperty, EveryValueReadsBackEqualOrNamedOrRefused) {
  DbfreadAvailableOrSkip();
  Tally tally;
  const unsigned seeds = SeedCount();
  for (unsigned seed = kSeed; seed < kSeed + seeds; ++seed) {
    for (const ContestCase& contest : Contests()) {
      for (const bool withStation : {true, false}) {
        Random random(seed * 131u + static_cast<unsigned>(&contest - Contests().data()) * 2u + (withStation ? 1u : 0u));
        const SourceLog log = DrawLog(random, contest, withStation);
        TempDir dir;
        testutil::WriteFile(dir / "in.adi", log.adif);
        if (const char* keep = std::getenv("TARVUNE_PROPERTY_LOGS"); keep != nullptr && *keep != '\0')
          testutil::WriteFile(std::string(keep) + "/" + contest.name + (withStation ? "" : "-nostation") + "-" +
                                  std::to_string(seed) + ".adi",
                              log.adif);
        for (const Output& out : Outputs()) {
          const std::string outName = std::string("out.") + out.extension;
          std::vector<std::string> args{"in.adi", outName};
          if (!contest.option.empty()) args.push_back(contest.option);
          const RunSays run = ReadRunOutput(testutil::RunTarvune(dir, args));
          const std::string where = std::string(out.name) + " from " + contest.name +
                                    (withStation ? "" : " (no station)") + " seed " + std::to_string(seed);
          ++tally.pairs;
          if (run.contestRefused) {
            ++tally.contestsRefused;
            EXPECT_EQ(run.status, 2) << where;
            EXPECT_FALSE(testutil::Exists(dir / outName)) << where;
            continue;
          }
          ReadBack back;
          {
            testutil::InDirectory inDir(dir.path());
            back = out.read(dir / outName, contest);
          }
          for (BackRecord& b : back.records)
            for (const std::string& item : out.noPlace) b.shows[item].clear();
          const PairResult result = Judge(log, run, back, contest, out);
          tally.compared += result.compared;
          tally.refused += result.refused;
          std::string lines;
          for (std::size_t i = 0; i < result.faults.size(); ++i) {
            const Mismatch& f = result.faults[i];
            Record(tally, out.name, f);
            if (i < kLinesPerPair)
              lines += "  record " + std::to_string(f.record) + " " + f.item + ": " + f.cls + ": " + Quote(f.text) +
                       " (means " + Quote(f.meaning) + ") -> " + Quote(f.back) + "\n";
          }
          if (result.faults.size() > kLinesPerPair)
            lines += "  ... and " + std::to_string(result.faults.size() - kLinesPerPair) + " more\n";
          EXPECT_TRUE(result.faults.empty()) << where << ": " << result.faults.size() << " values\n" << lines;
        }
      }
    }
  }
  std::string summary;
  for (const auto& [key, g] : tally.groups) summary += "  " + key + ": " + std::to_string(g.first) + ", e.g. " + g.second + "\n";
  std::printf("%d conversions (%d refused the contest), %d records compared, %d refused with their place\n%s",
              tally.pairs, tally.contestsRefused, tally.compared, tally.refused, summary.c_str());
  EXPECT_TRUE(tally.groups.empty());
}
