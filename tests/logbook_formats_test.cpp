// ADX, CSV, TSV and JSON: logs of ADIF fields read and written.
//
// An ADIF log taken through each of them by the built program and back
// holds the same records field for field (seeded logs with line breaks,
// commas, quotes, tabs, backslashes, markup and UTF-8 text in their values);
// Python's own readers (xml.etree, json, csv) read what the program wrote as
// the ADIF log's records; fixtures show how each reader takes what other
// programs write, what it refuses and where, and what each writer names as
// not written.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "formats/adif/adx_file.h"
#include "formats/adif/adif_file.h"
#include "formats/table/csv_file.h"
#include "formats/table/json_file.h"
#include "logfile/bands.h"
#include "logfile/content_detect.h"
#include "logfile/format_types.h"
#include "logfile/read_problem.h"
#include "seeded_draw.h"
#include "test_util.h"

namespace {

using tarvune::AdifFile;
using tarvune::FieldList;
using tarvune::LogHeader;
using tarvune::QsoRecord;
using testutil::Random;
using testutil::TempDir;
using testutil::Uniform;

constexpr const char* kFormats[] = {"adx", "csv", "tsv", "json"};

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// A record's fields as (name in capitals, value), in order.
using Fields = std::vector<std::pair<std::string, std::string>>;
Fields FieldsOf(const FieldList& list) {
  Fields f;
  for (const FieldList::Field x : list) f.emplace_back(Upper(x.name), std::string(x.value));
  return f;
}
// The same by name: the values of each name in the order given. A table
// writes a record's fields in its columns' order, which keeps the order of
// the fields of one name.
std::map<std::string, std::vector<std::string>> ByName(const Fields& fields) {
  std::map<std::string, std::vector<std::string>> m;
  for (const auto& [name, value] : fields) m[name].push_back(value);
  return m;
}
std::string Show(const Fields& fields) {
  std::string s;
  for (const auto& [name, value] : fields) s += "<" + name + ">" + tarvune::Quoted(value) + " ";
  return s;
}

void WriteAdi(const std::string& path, const LogHeader& h, const std::vector<QsoRecord>& records) {
  AdifFile out;
  ASSERT_EQ(out.Open(path.c_str(), tarvune::kOutputMode), 1);
  ASSERT_EQ(out.WriteHeader(h), 1);
  for (const QsoRecord& q : records) ASSERT_EQ(out.WriteQso(q), 1);
  out.Close();
}

struct Log {
  LogHeader header;
  std::vector<Fields> records;
};
template <class Reader>
Log ReadLog(const std::string& path) {
  Log log;
  Reader in;
  EXPECT_EQ(in.Open(path.c_str(), tarvune::kInputMode), 1) << path;
  log.header = in.header;
  auto q = std::make_unique<QsoRecord>();
  while (in.ReadQso(*q)) log.records.push_back(FieldsOf(q->fields));
  EXPECT_TRUE(in.AtEnd()) << in.problem.Line(path);
  in.Close();
  return log;
}

// Texts that every format must carry as they are.
const char* const kHardValues[] = {
    "a, b and c",        "say \"hi\"",       "tab\there",           "line one\r\nline two",   "bare\nfeed",
    "J\xC3\xB6rg \xE2\x82\xAC 73 \xF0\x9F\x93\xA1", "back\\slash \\t",   "a<b>&amp;c",         "]]> and --> too",
    "  blanks around  ", "\"",                "trailing cr\r",      "'single' ,\",\" mixed",  "\\",
};

// A record of today's loggers: the fields a QSO needs, then others of ADIF,
// APP_ and USERDEF names, some in lower case, some twice, with hard values.
QsoRecord DrawRecord(Random& random) {
  static const char* const kNames[] = {"NAME", "QTH", "COMMENT", "NOTES", "RST_SENT", "RST_RCVD", "STX", "SRX",
                                       "STATE", "GRIDSQUARE", "TX_PWR", "SUBMODE", "OPERATOR", "SweaterSize",
                                       "APP_LOG4OM_X", "APP_N1MM_EXCHANGE1", "SRX_STRING", "CQZ", "QSLMSG"};
  QsoRecord q;
  q.Clear();
  q.fields.Add("CALL", testutil::CallSign(random));
  q.fields.Add("QSO_DATE", "202410" + std::to_string(10 + Uniform(random, 0, 18)));
  q.fields.Add("TIME_ON", Uniform(random, 0, 1) ? "1234" : "123456");
  q.fields.Add(Uniform(random, 0, 3) == 0 ? "band" : "BAND", "20m");
  q.fields.Add("MODE", Uniform(random, 0, 1) ? "CW" : "FT8");
  for (int i = Uniform(random, 0, 10); i > 0; --i) {
    std::string name = kNames[Uniform(random, 0, static_cast<int>(std::size(kNames)) - 1)];
    if (Uniform(random, 0, 3) == 0)
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = kHardValues[Uniform(random, 0, static_cast<int>(std::size(kHardValues)) - 1)];
    if (Uniform(random, 0, 2) == 0) value = testutil::Word(random, testutil::kLettersAndDigits, 1, 12);
    q.fields.Add(name, value);
  }
  return q;
}

LogHeader DrawnLogHeader() {
  LogHeader h{};
  h.adifFields.Add("USERDEF1", "SweaterSize,{S,M,L}", "E");
  h.adifFields.Add("USERDEF2", "ShoeSize,{5:20}", "N");
  h.adifFields.Add("APP_LOG4OM_SETUP", "home\r\nbase & \"more\"", "S");
  return h;
}

// The header's fields a log of fields carries, without those each writer
// makes anew.
Fields HeaderFields(const LogHeader& h) {
  Fields f;
  for (const FieldList::Field x : h.adifFields) {
    const std::string name = Upper(x.name);
    if (name != "ADIF_VER" && name != "CREATED_TIMESTAMP" && name != "PROGRAMID" && name != "PROGRAMVERSION")
      f.emplace_back(name + ":" + Upper(x.type), std::string(x.value));
  }
  return f;
}

}  // namespace

// ADI -> X -> ADI by the built program gives the same records, field for
// field: the same names (ADIF's names ignore case) with the same values, in
// the same order for ADX and JSON; the tables keep the order of the fields
// of each name. ADX and JSON keep the header's fields with their types;
// the tables name them in the loss line.
TEST(LogbookFormats, AdiThroughEachFormatGivesTheSameRecords) {
  for (const char* format : kFormats) {
    for (unsigned seed = 31000; seed < 31006; ++seed) {
      SCOPED_TRACE(std::string(format) + " seed " + std::to_string(seed));
      Random random(seed);
      TempDir dir;
      std::vector<QsoRecord> records;
      for (int i = 0; i < 40; ++i) records.push_back(DrawRecord(random));
      WriteAdi(dir / "a.adi", DrawnLogHeader(), records);
      const std::string middle = std::string("x.") + format;
      const testutil::RunResult there = testutil::RunTarvune(dir, {"a.adi", middle});
      ASSERT_EQ(there.status, 0) << there.output;
      const bool table = std::string_view(format) == "csv" || std::string_view(format) == "tsv";
      if (table) {
        EXPECT_NE(there.output.find("Not written to " + Upper(format) + ": USERDEF1 1, USERDEF2 1, APP_LOG4OM_SETUP 1"),
                  std::string::npos)
            << there.output;
      } else {
        EXPECT_EQ(there.output.find("Not written"), std::string::npos) << there.output;
      }
      const testutil::RunResult back = testutil::RunTarvune(dir, {middle, "b.adi"});
      ASSERT_EQ(back.status, 0) << back.output;
      EXPECT_EQ(back.output.find("Not written"), std::string::npos) << back.output;

      const Log a = ReadLog<AdifFile>(dir / "a.adi"), b = ReadLog<AdifFile>(dir / "b.adi");
      ASSERT_EQ(a.records.size(), records.size());
      ASSERT_EQ(b.records.size(), a.records.size());
      for (std::size_t i = 0; i < a.records.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i + 1));
        if (table) {
          EXPECT_EQ(ByName(b.records[i]), ByName(a.records[i])) << Show(b.records[i]) << "\n" << Show(a.records[i]);
        } else {
          EXPECT_EQ(b.records[i], a.records[i]) << Show(b.records[i]) << "\n" << Show(a.records[i]);
        }
      }
      if (!table) {
        EXPECT_EQ(HeaderFields(b.header), HeaderFields(a.header));
      }
    }
  }
}

namespace {

// What Python's own reader of the format makes of a file the program wrote.
// The header's fields (ADX and JSON) go to header, as NAME:TYPE and value.
std::vector<Fields> PythonRead(const std::string& kind, const std::string& path, std::string& error,
                               Fields* header = nullptr) {
  const testutil::RunResult run = testutil::RunProgram("", {"/usr/bin/python3", LOGBOOK_READ_SCRIPT, kind, path});
  std::vector<Fields> records;
  auto unhex = [](const std::string& h) {
    std::string s;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) s.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return s;
  };
  std::istringstream lines(run.output);
  bool counted = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == "record") records.emplace_back();
    else if (line.rfind("field\t", 0) == 0 && !records.empty()) {
      const std::size_t tab = line.find('\t', 6);
      records.back().emplace_back(Upper(unhex(line.substr(6, tab - 6))), unhex(line.substr(tab + 1)));
    } else if (line.rfind("header\t", 0) == 0 && header != nullptr) {
      const std::size_t tab = line.find('\t', 7);
      header->emplace_back(Upper(unhex(line.substr(7, tab - 7))), unhex(line.substr(tab + 1)));
    } else if (line.rfind("count ", 0) == 0) {
      counted = true;
    }
  }
  if (run.status != 0 || !counted) error = "python3 failed (exit " + std::to_string(run.status) + "): " + run.output;
  return records;
}

}  // namespace

// Python's xml.etree, json and csv modules read the ADX, JSON, CSV and TSV
// the program wrote from an ADIF log as that log's records.
TEST(LogbookFormats, PythonsReadersReadWhatIsWritten) {
  TESTUTIL_READER_OR_SKIP(testutil::RunProgram("", {"/usr/bin/python3", "-c", "import csv, json, xml.etree"}).status == 0,
                          "python3 (/usr/bin/python3)");
  Random random(32000);
  TempDir dir;
  std::vector<QsoRecord> records;
  for (int i = 0; i < 60; ++i) records.push_back(DrawRecord(random));
  WriteAdi(dir / "a.adi", DrawnLogHeader(), records);
  const Log a = ReadLog<AdifFile>(dir / "a.adi");
  for (const char* format : kFormats) {
    SCOPED_TRACE(format);
    const std::string name = std::string("x.") + format;
    ASSERT_EQ(testutil::RunTarvune(dir, {"a.adi", name}).status, 0);
    std::string error;
    Fields header;
    const std::vector<Fields> read = PythonRead(format, dir / name, error, &header);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(read.size(), a.records.size());
    const bool table = std::string_view(format) == "csv" || std::string_view(format) == "tsv";
    if (!table) {
      // The header's USERDEF definitions (ADX: FIELDID, TYPE, ENUM or
      // RANGE) and APP fields with their types, as the ADIF log holds them.
      std::erase_if(header, [](const auto& f) {
        for (const char* own : {"ADIF_VER:", "CREATED_TIMESTAMP:", "PROGRAMID:", "PROGRAMVERSION:"})
          if (f.first == own) return true;
        return false;
      });
      EXPECT_EQ(header, HeaderFields(a.header)) << Show(header);
    }
    for (std::size_t i = 0; i < read.size(); ++i) {
      SCOPED_TRACE("record " + std::to_string(i + 1));
      if (table) {
        EXPECT_EQ(ByName(read[i]), ByName(a.records[i])) << Show(read[i]);
      } else {
        EXPECT_EQ(read[i], a.records[i]) << Show(read[i]) << "\n" << Show(a.records[i]);
      }
    }
  }
}

// A log of the older formats (its records carry no fields) written to each
// format holds the fields the ADIF output of the same log holds.
TEST(LogbookFormats, ALogOfTheOlderFormatsHoldsTheAdifOutputsFields) {
  TempDir dir;
  testutil::CopySampleLog(dir);
  ASSERT_EQ(testutil::RunTarvune(dir, {"sample-cqww.bin", "a.adi"}).status, 0);
  const Log a = ReadLog<AdifFile>(dir / "a.adi");
  ASSERT_EQ(a.records.size(), 25u);
  for (const char* format : kFormats) {
    SCOPED_TRACE(format);
    const std::string name = std::string("x.") + format, back = std::string("b-") + format + ".adi";
    const testutil::RunResult run = testutil::RunTarvune(dir, {"sample-cqww.bin", name});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(testutil::RunTarvune(dir, {name, back}).status, 0);
    const Log b = ReadLog<AdifFile>(dir / back);
    ASSERT_EQ(b.records.size(), a.records.size());
    for (std::size_t i = 0; i < a.records.size(); ++i) EXPECT_EQ(ByName(b.records[i]), ByName(a.records[i])) << i;
    const bool table = std::string_view(format) == "csv" || std::string_view(format) == "tsv";
    // The header's values (the log's call, contest, address...) as ADIF
    // keeps them, or named as not written.
    if (table) {
      EXPECT_NE(run.output.find("APP_TARVUNE_CALL 1"), std::string::npos) << run.output;
    } else {
      EXPECT_EQ(HeaderFields(b.header), HeaderFields(a.header));
    }
    EXPECT_STREQ(b.header.call, "K1XM");
  }
}

// A log of the older formats merged with an ADIF log whose records carry
// fields that the ADIF writer completes (a MODE that is now a submode, a
// FREQ without BAND), the ADIF records after the older ones in time and
// before them: every format holds the fields the ADI output holds, for
// both kinds of record, and none is skipped.
TEST(LogbookFormats, AMergeOfOlderAndAdifRecordsHoldsTheAdifOutputsFields) {
  for (const char* date : {"20301129", "20000101"}) {
    SCOPED_TRACE(date);
    TempDir dir;
    testutil::CopySampleLog(dir);
    testutil::WriteFile(dir / "more.adi", std::string("<eoh>\n<CALL:5>DL1AB<QSO_DATE:8>") + date +
                                              "<TIME_ON:4>0001<FREQ:6>14.025<MODE:3>USB<eor>\n"
                                              "<CALL:5>G4XYZ<QSO_DATE:8>" + date +
                                              "<TIME_ON:4>0002<BAND:3>20m<MODE:5>PSK31<COMMENT:4>a, b<eor>\n");
    ASSERT_EQ(testutil::RunTarvune(dir, {"--merge", "sample-cqww.bin", "more.adi", "a.adi"}).status, 0);
    const Log a = ReadLog<AdifFile>(dir / "a.adi");
    ASSERT_EQ(a.records.size(), 27u);
    // The two ADIF records as the ADIF writer completes them.
    std::size_t completed = 0;
    for (const Fields& r : a.records) {
      const auto byName = ByName(r);
      if (byName.count("SUBMODE") == 0) continue;
      ++completed;
      if (byName.at("CALL")[0] == "DL1AB") {
        EXPECT_EQ(byName.at("MODE"), std::vector<std::string>{"SSB"});
        EXPECT_EQ(byName.at("BAND"), std::vector<std::string>{"20m"});
      }
    }
    EXPECT_EQ(completed, 2u);
    for (const char* format : kFormats) {
      SCOPED_TRACE(format);
      const std::string name = std::string("x.") + format, back = std::string("b-") + format + ".adi";
      const testutil::RunResult run = testutil::RunTarvune(dir, {"--merge", "sample-cqww.bin", "more.adi", name});
      ASSERT_EQ(run.status, 0) << run.output;
      EXPECT_NE(run.output.find("; 27 written, 0 merged into them"), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find("Skipped"), std::string::npos) << run.output;
      ASSERT_EQ(testutil::RunTarvune(dir, {name, back}).status, 0);
      const Log b = ReadLog<AdifFile>(dir / back);
      ASSERT_EQ(b.records.size(), a.records.size());
      for (std::size_t i = 0; i < a.records.size(); ++i)
        EXPECT_EQ(ByName(b.records[i]), ByName(a.records[i])) << i << ": " << Show(b.records[i]);
    }
  }
}

// ADX as other programs write it: the encoding a declaration names, entities
// and character references, CDATA, comments, an APP field without TYPE,
// elements ADX does not know passed over; the typed values taken from the
// fields as ADIF's reader takes them.
TEST(LogbookFormats, AdxReaderTakesWhatOtherProgramsWrite) {
  TempDir dir;
  testutil::WriteFile(dir / "in.adx",
                      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- a log -->\n<ADX>\n<HEADER>\n"
                      "<ADIF_VER>3.1.6</ADIF_VER><PROGRAMID>Other</PROGRAMID>\n"
                      "<USERDEF FIELDID=\"2\" TYPE=\"N\" RANGE=\"{5:20}\">ShoeSize</USERDEF>\n"
                      "<APP PROGRAMID=\"TARVUNE\" FIELDNAME=\"CONTEST_ID\">CQ-WW-CW</APP>\n"
                      "</HEADER>\n<RECORDS>\n<RECORD>\n"
                      "<CALL>DL1ABC</CALL><QSO_DATE>20241123</QSO_DATE><TIME_ON>235959</TIME_ON><TIME_OFF>0001</TIME_OFF>\n"
                      "<FREQ>14.025</FREQ><MODE>USB</MODE><RST_SENT>59</RST_SENT><CQZ>14</CQZ>\n"
                      "<NAME>M\xFCller &amp; S&#246;hne &#x41;</NAME><COMMENT><![CDATA[<raw> & text]]></COMMENT>\n"
                      "<APP PROGRAMID=\"MONOLOG\" FIELDNAME=\"COMPRESSION\">off</APP>"
                      "<USERDEF FIELDNAME=\"ShoeSize\">11</USERDEF><EMPTY/>\n"
                      "</RECORD>\n<IGNORED>x</IGNORED>\n</RECORDS>\n</ADX>\n");
  tarvune::AdxFile in;
  ASSERT_EQ(in.Open((dir / "in.adx").c_str(), tarvune::kInputMode), 1) << in.problem.Line("in.adx");
  EXPECT_EQ(in.header.adifFields.Value("USERDEF2"), "ShoeSize,{5:20}");
  EXPECT_EQ(in.header.adifFields.At(in.header.adifFields.Find("USERDEF2")).type, "N");
  EXPECT_EQ(in.header.contest, tarvune::kCQWW);
  QsoRecord q;
  ASSERT_EQ(in.ReadQso(q), 1) << in.problem.Line("in.adx");
  EXPECT_EQ(q.fields.Value("NAME"), "M\xC3\xBCller & S\xC3\xB6hne A");
  EXPECT_EQ(q.fields.Value("COMMENT"), "<raw> & text");
  EXPECT_EQ(q.fields.Value("APP_MONOLOG_COMPRESSION"), "off");
  EXPECT_EQ(q.fields.Value("ShoeSize"), "11");
  EXPECT_TRUE(q.fields.Has("EMPTY"));
  EXPECT_EQ(q.invalid, 0u) << q.invalidWhy;
  EXPECT_STREQ(q.call, "DL1ABC");
  EXPECT_EQ(q.band, tarvune::BandForFrequency(q.frequency));
  EXPECT_EQ(q.frequency, 140250u);
  EXPECT_STREQ(q.modeName, "SSB");
  EXPECT_STREQ(q.submode, "USB");
  EXPECT_EQ(q.rstSent, 59);
  EXPECT_EQ(q.cqZone, 14);
  EXPECT_EQ(q.timeOff - q.timeOn, 61u);  // 23:59:59 to 00:01 the next day
  EXPECT_EQ(in.LineOfLastRecord(), 10u);  // the line of <RECORD>
  EXPECT_EQ(in.ReadQso(q), 0);
  EXPECT_TRUE(in.AtEnd());
}

// Bad input, by each reader: what the run says, where, and that the records
// before it are written.
TEST(LogbookFormats, BrokenInputIsNamedWhereItIs) {
  const std::string rec = "<RECORD><CALL>W1AW</CALL><QSO_DATE>20240101</QSO_DATE><TIME_ON>1200</TIME_ON></RECORD>\n";
  const std::string obj = "{\"CALL\": \"W1AW\", \"QSO_DATE\": \"20240101\", \"TIME_ON\": \"1200\"}";
  struct Case {
    const char* name;
    std::string text;
    std::string said;
    int written;
  };
  const Case cases[] = {
      {"tag.adx", "<ADX><RECORDS>\n" + rec + rec + "<RECORD><CALL>K1</QSO_DATE>\n", "tag.adx:4: XML: mismatched tag", 2},
      {"cut.adx", "<ADX><RECORDS>\n" + rec + "<RECORD><CALL>K1", "cut.adx:3: XML: no element found", 1},
      {"nested.adx", "<ADX><RECORDS>\n" + rec + "<RECORD><CALL><B>K1</B></CALL></RECORD>",
       "nested.adx:3: the field CALL holds an element B", 1},
      {"root.adx", "<?xml version=\"1.0\"?>\n<LOG><RECORDS>" + rec + "</RECORDS></LOG>",
       "root.adx:2: not an ADX file: its first element is LOG, not ADX", 0},
      {"cut.json", "{\"RECORDS\": [" + obj + ", " + obj + ", {\"CALL\": tru", "cut.json: record 3 at byte 147: JSON: lexical error", 2},
      {"bool.json", "{\"RECORDS\": [" + obj + ", {\"CALL\": true}]}",
       "bool.json: record 2 at byte 87: the field CALL holds true or false, not text", 1},
      {"array.json", "{\"RECORDS\": [" + obj + ", [1]]}", "array.json: record 2 at byte 75: a record is an array, not an object", 1},
      {"quote.csv", "CALL,QSO_DATE,TIME_ON\r\nW1AW,20240101,1200\r\n\"K1ABC,20240101,1201\r\n",
       "quote.csv:3: a quoted value is not closed", 1},
      {"after.csv", "CALL,QSO_DATE,TIME_ON\r\n\"W1AW\"x,20240101,1200\r\n", "after.csv:2: text after a quoted value", 0},
      {"wide.tsv", "CALL\tQSO_DATE\tTIME_ON\nW1AW\t20240101\t1200\nK1ABC\t20240101\t1201\tmore\n",
       "wide.tsv:3: the row has 4 cells, the heading names 3", 1},
      // Fields without a name, which no writer could give back as read.
      {"noname.adi",
       "<eoh>\n<CALL:4>W1AW<QSO_DATE:8>20240101<TIME_ON:4>1200<eor>\n"
       "<CALL:5>K1ABC<:1>x<QSO_DATE:8>20240101<TIME_ON:4>1201<eor>\n",
       "noname.adi: record 2 at byte 59: a field has no name (<:1>)", 1},
      {"program.adx", "<ADX><RECORDS>\n" + rec + "<RECORD><APP FIELDNAME=\"X\">v</APP></RECORD>",
       "program.adx:3: an APP element without its PROGRAMID", 1},
      {"appname.adx", "<ADX><RECORDS>\n" + rec + "<RECORD><APP PROGRAMID=\"P\" TYPE=\"S\">v</APP></RECORD>",
       "appname.adx:3: an APP element without its FIELDNAME", 1},
      {"userdef.adx", "<ADX><RECORDS>\n" + rec + "<RECORD><USERDEF>v</USERDEF></RECORD>",
       "userdef.adx:3: a USERDEF element of a record without its FIELDNAME", 1},
      {"fieldid.adx", "<ADX><HEADER>\n<USERDEF TYPE=\"S\">Ant</USERDEF></HEADER><RECORDS>\n" + rec + "</RECORDS></ADX>",
       "fieldid.adx:2: a USERDEF element of the header without its FIELDID", 0},
      {"key.json", "{\"RECORDS\": [" + obj + ", {\":D\": \"x\"}]}", "key.json: record 2 at byte 84: the key \":D\" names no field", 1},
      {"empty.json", "{\"RECORDS\": [" + obj + ", {\"\": \"x\"}]}", "empty.json: record 2 at byte 82: the key \"\" names no field", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    testutil::WriteFile(dir / c.name, c.text);
    const testutil::RunResult run = testutil::RunTarvune(dir, {c.name, "out.adi"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    if (c.written == 0) continue;
    const Log out = ReadLog<AdifFile>(dir / "out.adi");
    EXPECT_EQ(out.records.size(), static_cast<std::size_t>(c.written));
  }
}

// A record whose date is invalid is delivered marked: into ADIF it is
// written as read, into CT 8 it is named with its place and not written.
TEST(LogbookFormats, InvalidValuesAreMarkedWithTheirPlace) {
  struct Case {
    const char* name;
    std::string text;
    const char* place;
  };
  const Case cases[] = {
      {"in.adx",
       "<ADX><RECORDS>\n<RECORD><CALL>W1AW</CALL><QSO_DATE>20240101</QSO_DATE><TIME_ON>1200</TIME_ON><BAND>20m</BAND></RECORD>\n"
       "<RECORD><CALL>K1ABC</CALL><QSO_DATE>20231399</QSO_DATE><TIME_ON>1200</TIME_ON><BAND>20m</BAND></RECORD>\n</RECORDS></ADX>",
       "in.adx:3: QSO_DATE \"20231399\" is no date (month 13)"},
      {"in.json",
       "{\"RECORDS\": [{\"CALL\": \"W1AW\", \"QSO_DATE\": \"20240101\", \"TIME_ON\": \"1200\", \"BAND\": \"20m\"},\n"
       "{\"CALL\": \"K1ABC\", \"QSO_DATE\": \"20231399\", \"TIME_ON\": \"1200\", \"BAND\": \"20m\"}]}",
       "in.json: record 2 at byte 89: QSO_DATE \"20231399\" is no date (month 13)"},
      {"in.csv", "CALL,QSO_DATE,TIME_ON,BAND\r\nW1AW,20240101,1200,20m\r\nK1ABC,20231399,1200,20m\r\n",
       "in.csv:3: QSO_DATE \"20231399\" is no date (month 13)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    testutil::WriteFile(dir / c.name, c.text);
    const testutil::RunResult ct = testutil::RunTarvune(dir, {c.name, "out.bin", "-cCQWW"});
    EXPECT_NE(ct.output.find(c.place), std::string::npos) << ct.output;
    EXPECT_NE(ct.output.find("Not written: 1 QSO's whose date, time, call or band is invalid"), std::string::npos);
    ASSERT_EQ(testutil::RunTarvune(dir, {c.name, "out.adi"}).status, 0);
    const Log adi = ReadLog<AdifFile>(dir / "out.adi");
    ASSERT_EQ(adi.records.size(), 2u);
    EXPECT_EQ(ByName(adi.records[1])["QSO_DATE"], std::vector<std::string>{"20231399"});
  }
}

// What a format cannot hold is named: a control character XML has no
// character for, bytes that are no UTF-8 in ADX and JSON, a field without
// text in TSV. CSV holds a field without text as "", read back so.
TEST(LogbookFormats, WhatAFormatCannotHoldIsNamed) {
  TempDir dir;
  testutil::WriteFile(dir / "a.adi",
                      "<eoh>\n<CALL:4>W1AW<QSO_DATE:8>20240101<TIME_ON:4>1200<COMMENT:3>a\x01z<NAME:6>M\xFCller"
                      "<NOTES:0><QTH:3>x,y<eor>\n");
  struct Case {
    const char* format;
    const char* said;  // "" for nothing named
  };
  const Case cases[] = {{"adx", "Not written to ADX: COMMENT 1, NAME 1"},
                        {"json", "Not written to JSON: NAME 1"},
                        {"tsv", "Not written to TSV: NOTES 1"},
                        {"csv", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string name = std::string("x.") + c.format, back = std::string("b-") + c.format + ".adi";
    const testutil::RunResult run = testutil::RunTarvune(dir, {"a.adi", name});
    ASSERT_EQ(run.status, 0) << run.output;
    if (c.said[0] != '\0') {
      EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    } else {
      EXPECT_EQ(run.output.find("Not written"), std::string::npos) << run.output;
    }
    ASSERT_EQ(testutil::RunTarvune(dir, {name, back}).status, 0);
    auto fields = ByName(ReadLog<AdifFile>(dir / back).records.at(0));
    EXPECT_EQ(fields["QTH"], std::vector<std::string>{"x,y"});
    EXPECT_EQ(fields.count("NOTES"), std::string_view(c.format) == "tsv" ? 0u : 1u);
  }
  EXPECT_NE(testutil::ReadFile(dir / "x.csv").find("W1AW,20240101,1200,a\x01z,M\xFCller,\"\",\"x,y\"\r\n"), std::string::npos);
}

// The ADI records of a file the program wrote: its text after <eoh>.
std::string AdiRecords(const std::string& path) {
  const std::string text = testutil::ReadFile(path);
  const std::size_t eoh = text.find("<eoh>\r\n");
  return eoh == std::string::npos ? text : text.substr(eoh + 7);
}
// The line the run names its losses on ("" for none).
std::string LossLine(const std::string& output) {
  for (const char* start : {"Not written to ", "Changed to fit "}) {
    const std::size_t at = output.find(start);
    if (at != std::string::npos) return output.substr(at, output.find_first_of("\r\n", at) - at);
  }
  return "";
}
// Converts from into to in dir: the run's loss line ("" for none), or
// what it printed when it failed.
std::string LossOfConversion(const TempDir& dir, const std::string& from, const std::string& to) {
  const testutil::RunResult run = testutil::RunTarvune(dir, {from, to});
  return run.status == 0 ? LossLine(run.output) : "failed: " + run.output;
}

// Field names ADIF cannot carry (':', '<', '>', ',', '{', '}', a blank at
// an end), read from CSV, JSON and ADX, which can hold them: the ADI writer
// writes every other field and names these in the loss line, never a tag
// that reads back as another field; the ADI read back into CSV holds the
// other columns alone. JSON names a name with a ':', which it would read
// back as a name and a type.
TEST(LogbookFormats, NamesAdifCannotCarryAreNamedNotWritten) {
  struct Case {
    const char* name;
    std::string text;
    std::string records;  // the ADI output after <eoh>
    std::string lost;
  };
  const std::string adi = "<CALL:4>W1AW<QSO_DATE:8>20240101<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW<eor>\r\n";
  const Case cases[] = {
      {"s.csv", "CALL,QSO_DATE,TIME_ON,BAND,MODE,APP_X_Y:D,a<b\nW1AW,20240101,1200,20m,CW,20240101,v\n", adi,
       "Not written to ADIF: APP_X_Y:D 1, A<B 1"},
      {"s.json",
       "{\"HEADER\": {\"BAD<NAME\": \"1\"}, \"RECORDS\": [{\"CALL\": \"W1AW\", \"QSO_DATE\": \"20240101\", "
       "\"TIME_ON\": \"1200\", \"x{y}\": \"b\", \"BAND\": \"20m\", \"MODE\": \"CW\", \"TRAIL \": \"c\", \"a>b\": \"d\"}]}",
       adi, "Not written to ADIF: BAD<NAME 1, X{Y} 1, TRAIL  1, A>B 1"},
      {"s.adx",
       "<ADX><RECORDS><RECORD><CALL>W1AW</CALL><QSO_DATE>20240101</QSO_DATE><TIME_ON>1200</TIME_ON>"
       "<USERDEF FIELDNAME=\"a,b\">v</USERDEF><BAND>20m</BAND><MODE>CW</MODE><X:Y>w</X:Y></RECORD></RECORDS></ADX>",
       adi, "Not written to ADIF: A,B 1, X:Y 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    testutil::WriteFile(dir / c.name, c.text);
    EXPECT_EQ(LossOfConversion(dir, c.name, "s.adi"), c.lost);
    EXPECT_EQ(AdiRecords(dir / "s.adi"), c.records);
    EXPECT_EQ(LossOfConversion(dir, "s.adi", "t.csv"), "");
    EXPECT_EQ(testutil::ReadFile(dir / "t.csv"), "CALL,QSO_DATE,TIME_ON,BAND,MODE\r\nW1AW,20240101,1200,20m,CW\r\n");
  }
  TempDir dir;
  testutil::WriteFile(dir / "s.csv", cases[0].text);
  EXPECT_EQ(LossOfConversion(dir, "s.csv", "s.json"), "Not written to JSON: APP_X_Y:D 1");
  EXPECT_NE(testutil::ReadFile(dir / "s.json").find("\"MODE\": \"CW\", \"a<b\": \"v\"}"), std::string::npos);
}

// A record's APP_ field keeps its data type through JSON (the key
// "NAME:T", as the header's) and ADX (the APP element's TYPE); CSV and TSV
// drop it and name it. A field of ADIF's own has the type ADIF gives it.
TEST(LogbookFormats, AppFieldTypesSurviveOrAreNamed) {
  struct Case {
    const char* format;
    std::string records;  // back in ADI, after <eoh>
    std::string lost;
  };
  const std::string kept = "<CALL:4>W1AW<QSO_DATE:8>20240101<TIME_ON:4>1200<APP_MONOLOG_BIRTHDAY:8:D>19700101<NOTES:3>abc<eor>\r\n";
  const std::string dropped = "<CALL:4>W1AW<QSO_DATE:8>20240101<TIME_ON:4>1200<APP_MONOLOG_BIRTHDAY:8>19700101<NOTES:3>abc<eor>\r\n";
  const Case cases[] = {{"json", kept, ""},
                        {"adx", kept, ""},
                        {"csv", dropped, "Changed to fit CSV: APP_MONOLOG_BIRTHDAY 1"},
                        {"tsv", dropped, "Changed to fit TSV: APP_MONOLOG_BIRTHDAY 1"}};
  TempDir dir;
  testutil::WriteFile(dir / "a.adi",
                      "<eoh>\n<CALL:4>W1AW<QSO_DATE:8>20240101<TIME_ON:4>1200<APP_MONOLOG_BIRTHDAY:8:D>19700101"
                      "<NOTES:3:M>abc<eor>\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string name = std::string("x.") + c.format, back = std::string("b-") + c.format + ".adi";
    EXPECT_EQ(LossOfConversion(dir, "a.adi", name), c.lost);
    EXPECT_EQ(LossOfConversion(dir, name, back), "");
    EXPECT_EQ(AdiRecords(dir / back), c.records);
  }
  EXPECT_NE(testutil::ReadFile(dir / "x.json")
                .find("{\"CALL\": \"W1AW\", \"QSO_DATE\": \"20240101\", \"TIME_ON\": \"1200\", "
                      "\"APP_MONOLOG_BIRTHDAY:D\": \"19700101\", \"NOTES\": \"abc\"}"),
            std::string::npos);
  // Python's json module gives the record's key as written: the name, ':' and the type.
  TESTUTIL_READER_OR_SKIP(testutil::RunProgram("", {"/usr/bin/python3", "-c", "import json"}).status == 0,
                          "python3 (/usr/bin/python3)");
  std::string error;
  const std::vector<Fields> read = PythonRead("json", dir / "x.json", error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0], (Fields{{"CALL", "W1AW"}, {"QSO_DATE", "20240101"}, {"TIME_ON", "1200"},
                             {"APP_MONOLOG_BIRTHDAY:D", "19700101"}, {"NOTES", "abc"}}));
}

// A header's USERDEF in ADX: ENUM for the values of an enumeration, one
// value or several; RANGE for {min:max} alone, whatever the type.
TEST(LogbookFormats, AdxUserdefsAreEnumerationsOrRanges) {
  TempDir dir;
  testutil::WriteFile(dir / "a.adi",
                      "log\n<USERDEF1:10:E>Ant,{YAGI}<USERDEF2:15:N>ShoeSize,{5:20}<USERDEF3:15:E>Sweater,{S,M,L}"
                      "<USERDEF4:8:N>Band,{1}<eoh>\n<CALL:4>W1AW<QSO_DATE:8>20240101<TIME_ON:4>1200<eor>\n");
  ASSERT_EQ(testutil::RunTarvune(dir, {"a.adi", "x.adx"}).status, 0);
  const std::string adx = testutil::ReadFile(dir / "x.adx");
  for (const char* line : {"<USERDEF FIELDID=\"1\" TYPE=\"E\" ENUM=\"{YAGI}\">Ant</USERDEF>\r\n",
                           "<USERDEF FIELDID=\"2\" TYPE=\"N\" RANGE=\"{5:20}\">ShoeSize</USERDEF>\r\n",
                           "<USERDEF FIELDID=\"3\" TYPE=\"E\" ENUM=\"{S,M,L}\">Sweater</USERDEF>\r\n",
                           "<USERDEF FIELDID=\"4\" TYPE=\"N\" ENUM=\"{1}\">Band</USERDEF>\r\n"})
    EXPECT_NE(adx.find(line), std::string::npos) << line << adx;
  // Read back, the header holds the definitions as the ADI did.
  const Log back = ReadLog<tarvune::AdxFile>(dir / "x.adx");
  EXPECT_EQ(back.header.adifFields.Value("USERDEF1"), "Ant,{YAGI}");
  EXPECT_EQ(back.header.adifFields.Value("USERDEF2"), "ShoeSize,{5:20}");
}

// The tables' layout as written: RFC 4180 quoting and CR LF in CSV, the
// escapes of TSV, a column per name the records hold (new names after the
// name before them, a name given twice in a second column).
TEST(LogbookFormats, TablesAreWrittenAsTheirRulesSay) {
  TempDir dir;
  testutil::WriteFile(dir / "a.adi",
                      "<eoh>\n<CALL:4>W1AW<QSO_DATE:8>20240101<TIME_ON:4>1200<NOTES:7>a \"b\" c<eor>\n"
                      "<CALL:5>K1ABC<QSO_DATE:8>20240101<GRIDSQUARE:4>FN42<TIME_ON:4>1201<NOTES:4>x\ty\\<NOTES:2>z\n<eor>\n");
  ASSERT_EQ(testutil::RunTarvune(dir, {"a.adi", "x.csv"}).status, 0);
  ASSERT_EQ(testutil::RunTarvune(dir, {"a.adi", "x.tsv"}).status, 0);
  EXPECT_EQ(testutil::ReadFile(dir / "x.csv"),
            "CALL,QSO_DATE,GRIDSQUARE,TIME_ON,NOTES,NOTES\r\n"
            "W1AW,20240101,,1200,\"a \"\"b\"\" c\",\r\n"
            "K1ABC,20240101,FN42,1201,x\ty\\,\"z\n\"\r\n");
  EXPECT_EQ(testutil::ReadFile(dir / "x.tsv"),
            "CALL\tQSO_DATE\tGRIDSQUARE\tTIME_ON\tNOTES\tNOTES\r\n"
            "W1AW\t20240101\t\t1200\ta \"b\" c\t\r\n"
            "K1ABC\t20240101\tFN42\t1201\tx\\ty\\\\\tz\\n\r\n");
}

// A column that first comes in a log's last record, after the rows before
// it have passed the spool's memory into its file: every earlier row gets
// its empty cell, in the middle of the row and at its end.
TEST(LogbookFormats, ALateColumnReachesEveryRowOfALongTable) {
  TempDir dir;
  constexpr int kRecords = 25000;  // about 1.2 MB of rows, past the spool's 1 MB in memory
  std::string adi = "<eoh>\n", csv = "CALL,QSO_DATE,GRIDSQUARE,TIME_ON,NOTES,COMMENT\r\n";
  for (int i = 0; i < kRecords; ++i) {
    const std::string call = "W" + std::to_string(i) + "AB";
    const bool last = i == kRecords - 1;
    const std::string notes = i % 3 == 0 ? "a, \"b\"" : "plain text of a note";
    adi += "<CALL:" + std::to_string(call.size()) + ">" + call + "<QSO_DATE:8>20240101" +
           (last ? "<GRIDSQUARE:4>FN42" : "") + "<TIME_ON:4>1200<NOTES:" + std::to_string(notes.size()) + ">" + notes +
           (last ? "<COMMENT:2>hi" : "") + "<eor>\n";
    csv += call + ",20240101," + (last ? "FN42" : "") + ",1200," + (i % 3 == 0 ? "\"a, \"\"b\"\"\"" : notes) + "," +
           (last ? "hi" : "") + "\r\n";
  }
  testutil::WriteFile(dir / "a.adi", adi);
  ASSERT_EQ(testutil::RunTarvune(dir, {"a.adi", "x.csv"}).status, 0);
  EXPECT_EQ(testutil::ReadFile(dir / "x.csv"), csv);
}

// Each format is found from its content under any name, and by its
// extension for an output.
TEST(LogbookFormats, FormatsAreFoundByContentAndExtension) {
  struct Case {
    std::string bytes;
    int type;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\"?>\n<!-- x -->\n<ADX>\n<HEADER>", tarvune::kTypeAdx},
      {"\xEF\xBB\xBF<ADX><RECORDS><RECORD><CALL>W1AW</CALL>", tarvune::kTypeAdx},
      {"{\"HEADER\": {\"ADIF_VER\": \"3.1.6\"}", tarvune::kTypeJson},
      {" {\n  \"RECORDS\": [{\"CALL\": \"<eor>\"}", tarvune::kTypeJson},
      {"CALL,QSO_DATE,TIME_ON\r\nW1AW,20240101,<eor>", tarvune::kTypeCsv},
      {"\"qso_date\",\"call\"\nx", tarvune::kTypeCsv},
      {"CALL\tQSO_DATE\tTIME_ON\nW1AW\t20240101\t1200\n", tarvune::kTypeTsv},
      {"<CALL:4>W1AW<eor>", tarvune::kTypeAdif},
      {"NAME,QTH\r\nx,y\r\n", tarvune::kTypeNone},  // no CALL nor QSO_DATE: no log
      {"{\"records\": []}", tarvune::kTypeNone},
  };
  for (const Case& c : cases) EXPECT_EQ(tarvune::DetectInputType(c.bytes, "txt"), c.type) << c.bytes;
  for (const auto& [ext, type] : std::vector<std::pair<std::string, int>>{
           {"adx", tarvune::kTypeAdx}, {"CSV", tarvune::kTypeCsv}, {"tsv", tarvune::kTypeTsv}, {"Json", tarvune::kTypeJson}}) {
    EXPECT_EQ(tarvune::OutputTypeOfExtension(ext), type) << ext;
    EXPECT_EQ(tarvune::InputTypeOfExtension(ext), type) << ext;
  }
}

// A CSV of a spreadsheet: a byte order mark, LF or CR LF rows, quoted
// names, "" for a field with no text, a short row, blank lines.
TEST(LogbookFormats, CsvReaderTakesWhatSpreadsheetsWrite) {
  TempDir dir;
  testutil::WriteFile(dir / "in.csv",
                      "\xEF\xBB\xBF\"CALL\",\"QSO_DATE\",TIME_ON,COMMENT,NOTES\n"
                      "W1AW,20240101,1200,\"two\r\nlines\",\"\"\n\n"
                      "K1ABC,20240101,1201\r\n");
  tarvune::CsvFile in;
  ASSERT_EQ(in.Open((dir / "in.csv").c_str(), tarvune::kInputMode), 1);
  QsoRecord q;
  ASSERT_EQ(in.ReadQso(q), 1) << in.problem.Line("in.csv");
  EXPECT_EQ(FieldsOf(q.fields), (Fields{{"CALL", "W1AW"}, {"QSO_DATE", "20240101"}, {"TIME_ON", "1200"},
                                         {"COMMENT", "two\r\nlines"}, {"NOTES", ""}}));
  EXPECT_EQ(in.LineOfLastRecord(), 2u);
  ASSERT_EQ(in.ReadQso(q), 1);
  EXPECT_EQ(FieldsOf(q.fields), (Fields{{"CALL", "K1ABC"}, {"QSO_DATE", "20240101"}, {"TIME_ON", "1201"}}));
  EXPECT_EQ(in.LineOfLastRecord(), 5u);
  EXPECT_EQ(q.invalid, 0u) << q.invalidWhy;
  EXPECT_EQ(in.ReadQso(q), 0);
  EXPECT_TRUE(in.AtEnd());
}

// A table has no header: its first record's CONTEST_ID and station call
// stand for the log's, so that an output of one contest takes it, and the
// first record's exchange is taken by that contest too.
TEST(LogbookFormats, ATablesFirstRecordNamesItsContest) {
  TempDir dir;
  testutil::WriteFile(dir / "in.csv",
                      "CALL,QSO_DATE,TIME_ON,BAND,MODE,RST_SENT,RST_RCVD,CQZ,CONTEST_ID,STATION_CALLSIGN\r\n"
                      "DL1ABC,20241123,0001,20m,CW,599,599,14,CQ-WW-CW,K1XM\r\n"
                      "JA1XYZ,20241123,0002,40m,CW,599,599,25,CQ-WW-CW,K1XM\r\n");
  tarvune::CsvFile in;
  ASSERT_EQ(in.Open((dir / "in.csv").c_str(), tarvune::kInputMode), 1);
  EXPECT_EQ(in.header.contest, tarvune::kCQWW);
  EXPECT_STREQ(in.header.call, "K1XM");
  in.Close();
  const testutil::RunResult run = testutil::RunTarvune(dir, {"in.csv", "out.bin"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Processed 2 QSO's"), std::string::npos) << run.output;
}

// A long table whose rows of every kind come in turn, so that rows end,
// and break across, the reader's buffer at every place: plain rows, which
// are split where they lie, and rows the reader takes a byte at a time (a
// quoted cell, a quote inside a cell, a CR alone ending a row, a TSV
// escape, a blank line before it) give their cells and their lines alike.
TEST(LogbookFormats, TableRowsOfEveryKindAcrossTheReadBuffer) {
  // The COMMENT and NOTES cells and the row's end as written, what they
  // give, and the lines they take.
  struct Kind {
    const char* text;
    Fields fields;
    int lines;
  };
  const Kind csvKinds[] = {
      {"plain text,notes\r\n", {{"COMMENT", "plain text"}, {"NOTES", "notes"}}, 1},
      {"\"a, \"\"b\"\"\",n\n", {{"COMMENT", "a, \"b\""}, {"NOTES", "n"}}, 1},
      {"say \"hi\",\r\n", {{"COMMENT", "say \"hi\""}}, 1},
      {",x\r", {{"NOTES", "x"}}, 1},
      {"\"two\nlines\",\"\"\r\n\r\n", {{"COMMENT", "two\nlines"}, {"NOTES", ""}}, 3},
      {"w,\"q\"\n", {{"COMMENT", "w"}, {"NOTES", "q"}}, 1},
  };
  const Kind tsvKinds[] = {
      {"plain text\tnotes\r\n", {{"COMMENT", "plain text"}, {"NOTES", "notes"}}, 1},
      {"a\\tb\\\\c\\n\tn\n", {{"COMMENT", "a\tb\\c\n"}, {"NOTES", "n"}}, 1},
      {"back\\x\t\r\n", {{"COMMENT", "back\\x"}}, 1},
      {"\tx\r", {{"NOTES", "x"}}, 1},
      {"two\\r\\nlines\t\n\n", {{"COMMENT", "two\r\nlines"}}, 2},
      {"w\t\"q\"\n", {{"COMMENT", "w"}, {"NOTES", "\"q\""}}, 1},
  };
  for (const bool tsv : {false, true}) {
    SCOPED_TRACE(tsv ? "tsv" : "csv");
    const char sep = tsv ? '\t' : ',';
    const Kind* kinds = tsv ? tsvKinds : csvKinds;
    std::string text = std::string("CALL") + sep + "QSO_DATE" + sep + "TIME_ON" + sep + "COMMENT" + sep + "NOTES\r\n";
    std::vector<Fields> want;
    std::vector<uint64_t> lines;
    uint64_t line = 2;
    for (int i = 0; i < 6000; ++i) {
      const Kind& k = kinds[i % std::size(csvKinds)];
      // Calls of lengths that differ, so that the rows break across the buffer's end at every place.
      const std::string call = "W" + std::to_string(i % 10) + "A" + std::string(static_cast<std::size_t>(i % 7), 'B');
      text += call + sep + "20240101" + sep + "1200" + sep + k.text;
      Fields f{{"CALL", call}, {"QSO_DATE", "20240101"}, {"TIME_ON", "1200"}};
      f.insert(f.end(), k.fields.begin(), k.fields.end());
      want.push_back(f);
      lines.push_back(line);
      line += static_cast<uint64_t>(k.lines);
    }
    ASSERT_GT(text.size(), std::size_t{2} << 16);
    TempDir dir;
    const std::string path = dir / (tsv ? "in.tsv" : "in.csv");
    testutil::WriteFile(path, text);
    std::unique_ptr<tarvune::CsvFile> in =
        tsv ? std::make_unique<tarvune::TsvFile>() : std::make_unique<tarvune::CsvFile>();
    ASSERT_EQ(in->Open(path.c_str(), tarvune::kInputMode), 1);
    auto q = std::make_unique<QsoRecord>();
    for (std::size_t i = 0; i < want.size(); ++i) {
      ASSERT_EQ(in->ReadQso(*q), 1) << i << " " << in->problem.Line(path);
      ASSERT_EQ(FieldsOf(q->fields), want[i]) << i << ": " << Show(FieldsOf(q->fields));
      ASSERT_EQ(in->LineOfLastRecord(), lines[i]) << i;
      ASSERT_EQ(q->invalid, 0u) << i << " " << q->invalidWhy;
      ASSERT_STREQ(q->call, want[i][0].second.c_str());
      ASSERT_EQ(q->timeOn, 1704110400u);  // 2024-01-01 12:00
    }
    EXPECT_EQ(in->ReadQso(*q), 0);
    EXPECT_TRUE(in->AtEnd());
  }
}

// A long ADX log whose fields' texts of every kind come in turn, so that
// fields end, and break across, the reader's buffer at every place: plain
// text, which the reader takes where the parser has it, and text the parser
// makes itself (references, line ends it turns into line feeds, CDATA)
// give their values alike.
TEST(LogbookFormats, AdxTextsOfEveryKindAcrossTheReadBuffer) {
  struct Kind {
    const char* text;  // the COMMENT element's content as written
    const char* value;
  };
  const Kind kinds[] = {
      {"plain text", "plain text"},
      {"a &amp; b &lt;c&gt;", "a & b <c>"},
      {"cr&#xD;lf", "cr\rlf"},
      {"two\r\nlines\rthree", "two\nlines\nthree"},
      {"J\xC3\xB6rg &#x20AC;", "J\xC3\xB6rg \xE2\x82\xAC"},
      {"<![CDATA[<raw> & ]]>tail", "<raw> & tail"},
      {"", ""},
  };
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX><HEADER></HEADER><RECORDS>\n";
  std::vector<Fields> want;
  for (int i = 0; i < 3000; ++i) {
    const Kind& k = kinds[i % std::size(kinds)];
    const std::string call = "W" + std::to_string(i % 10) + "A" + std::string(static_cast<std::size_t>(i % 7), 'B');
    text += "<RECORD><CALL>" + call + "</CALL><QSO_DATE>20240101</QSO_DATE><TIME_ON>1200</TIME_ON><COMMENT>" +
            k.text + "</COMMENT></RECORD>\n";
    want.push_back(Fields{{"CALL", call}, {"QSO_DATE", "20240101"}, {"TIME_ON", "1200"}, {"COMMENT", k.value}});
  }
  text += "</RECORDS></ADX>\n";
  ASSERT_GT(text.size(), std::size_t{3} << 16);
  TempDir dir;
  testutil::WriteFile(dir / "in.adx", text);
  const Log log = ReadLog<tarvune::AdxFile>(dir / "in.adx");
  ASSERT_EQ(log.records.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    ASSERT_EQ(log.records[i], want[i]) << i << ": " << Show(log.records[i]);
}
