// The dBase table the program writes, as an independent dBase reader
// (dbfread) reads it: its fields, its record count, and its values beside the
// same log written as ADIF.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "dbf_check.h"
#include "logfile/text.h"
#include "test_util.h"

using namespace testutil;

namespace {

using AdifRecord = std::map<std::string, std::string>;

// The records of an ADIF file the program wrote (after <eoh>), each a map of
// lower-case field name to value.
std::vector<AdifRecord> AdifRecords(const std::string& text) {
  std::vector<AdifRecord> records;
  AdifRecord current;
  // Lower-casing keeps the length, so an offset found in one copy holds in the other: tags are
  // matched in lower, values are cut from text with their case kept.
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::size_t at = lower.find("<eoh>");
  at = at == std::string::npos ? 0 : at + 5;
  while ((at = text.find('<', at)) != std::string::npos) {
    const std::size_t close = text.find('>', at);
    if (close == std::string::npos) break;
    const std::string tag = lower.substr(at + 1, close - at - 1);
    at = close + 1;
    if (tag == "eor") {
      records.push_back(current);
      current.clear();
      continue;
    }
    const std::size_t colon = tag.find(':');
    if (colon == std::string::npos) continue;
    // strtoul stops at the first character that is no digit, so a tag with a type after the
    // length, such as "call:4:s", still gives 4.
    const std::size_t length = std::strtoul(tag.c_str() + colon + 1, nullptr, 10);
    current[tag.substr(0, colon)] = text.substr(at, length);
    // Stepping over the value by its stated length keeps a '<' inside it from being taken for the
    // start of a tag.
    at += length;
  }
  return records;
}

TEST(DbfTest, TheSampleLogReadsBackWithAnIndependentDbaseReader) {
  DbfreadAvailableOrSkip();
  TempDir dir;
  CopySampleLog(dir);
  for (const char* out : {"out.dbf", "out.adi"}) {
    RunResult run = RunTarvune(dir, {"sample-cqww.bin", out});
    ASSERT_EQ(run.status, 0) << run.output;
  }
  DbfTable t = DbfRead(dir / "out.dbf");
  ASSERT_TRUE(t.ran) << t.error;
  EXPECT_EQ(t.fields, (std::vector<std::string>{"call", "qso_date", "time_on", "band", "mode", "rst_sent",
                                                "rst_rcvd", "cqz"}));
  const std::vector<AdifRecord> adif = AdifRecords(ReadFile(dir / "out.adi"));
  ASSERT_EQ(adif.size(), 25u);
  // Fatal on purpose: the loop below uses one index for both lists.
  ASSERT_EQ(t.records.size(), adif.size());
  for (std::size_t i = 0; i < adif.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    const AdifRecord& a = adif[i];
    EXPECT_EQ(t.Value(i, "call"), a.at("call"));
    const std::string& d = a.at("qso_date");
    EXPECT_EQ(t.Value(i, "qso_date"), d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2));
    // The table's time is the ADIF one with 00 appended: 1234 has to read back as 123400.
    EXPECT_EQ(t.Value(i, "time_on"), a.at("time_on") + "00");
    EXPECT_TRUE(tarvune::EqualsNoCase(t.Value(i, "band"), a.at("band"))) << t.Value(i, "band");
    EXPECT_EQ(t.Value(i, "mode"), a.at("mode"));
    EXPECT_EQ(t.Value(i, "rst_sent"), a.at("rst_sent"));
    // Going through atoi drops leading zeros, so an ADIF zone of "05" is compared as "5".
    EXPECT_EQ(t.Value(i, "cqz"), std::to_string(std::atoi(a.at("cqz").c_str())));
  }
  // Both outputs come from the same program, so an error they share would pass the comparison
  // above; these literals pin the first and last records.
  EXPECT_EQ(t.Value(0, "call"), "KN3M");
  EXPECT_EQ(t.Value(0, "qso_date"), "2024-11-23");
  EXPECT_EQ(t.Value(24, "call"), "JA0DLM");
  EXPECT_EQ(t.Value(24, "cqz"), "25");
}

}  // namespace
