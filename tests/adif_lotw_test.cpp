// The ADIF test file through the converter, judged by LoTW's own library:
// every contact the library accepts in the file as it stands it accepts in
// the converted file too.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "lotw/lotw_check.h"
#include "test_util.h"

using namespace testutil;

TEST(AdifLotw, EveryContactLotwAcceptsInTheTestFileIsAcceptedAfterAdifToAdif) {
  LotwAvailableOrSkip();
  TempDir dir;
  CopyTestData(dir, kAdifTestFile, "in.adi");
  RunResult run = RunTarvune(dir, {"in.adi", "out.adi", "-cQSO"});
  ASSERT_EQ(run.status, 0) << run.output;
  const LotwResult before = LotwValidate(LotwKind::kAdif, dir / "in.adi");
  const LotwResult after = LotwValidate(LotwKind::kAdif, dir / "out.adi");
  ASSERT_TRUE(before.ran) << before.error;
  ASSERT_TRUE(after.ran) << after.error;
  EXPECT_EQ(before.accepted, kAdifTestFileLotwAccepted);
  EXPECT_EQ(after.read, kAdifTestFileQsos);
  const std::vector<std::string> was = before.AcceptedContacts(), is = after.AcceptedContacts();
  std::vector<std::string> lost;
  std::set_difference(was.begin(), was.end(), is.begin(), is.end(), std::back_inserter(lost));
  EXPECT_TRUE(lost.empty()) << lost.size() << " lost, the first: " << (lost.empty() ? "" : lost.front());
  EXPECT_GE(after.accepted, before.accepted) << after.Rejections();
}

// A log of today's modes and the bands beyond the classic ones, with the
// station call: LoTW takes every contact of the converter's ADIF.
TEST(AdifLotw, TodaysModesAndBandsAreAccepted) {
  LotwAvailableOrSkip();
  TempDir dir;
  WriteFile(dir / "in.adi",
            "<call:4>K1AB<qso_date:8>20240101<time_on:4>1200<band:3>20m<mode:3>FT8<station_callsign:5>W1XYZ<eor>\n"
            "<call:4>K1CD<qso_date:8>20240101<time_on:4>1201<freq:5>5.357<mode:3>USB<operator:5>W1XYZ<eor>\n"
            "<call:4>K1EF<qso_date:8>20240101<time_on:4>1202<band:4>630m<mode:5>PSK31<eor>\n"
            "<call:4>K1GH<qso_date:8>20240101<time_on:4>1203<band:5>2190m<mode:4>MFSK<submode:3>FT4<eor>\n"
            "<call:4>K1IJ<qso_date:8>20240101<time_on:4>1204<band:4>33cm<mode:2>FM<eor>\n");
  RunResult run = RunTarvune(dir, {"in.adi", "out.adi", "-cQSO"});
  ASSERT_EQ(run.status, 0) << run.output;
  const LotwResult r = LotwValidate(LotwKind::kAdif, dir / "out.adi");
  ASSERT_TRUE(r.ran) << r.error;
  EXPECT_EQ(r.read, 5);
  EXPECT_EQ(r.accepted, 5) << r.Rejections();
  ASSERT_EQ(r.qsos.size(), 5u);
  EXPECT_EQ(r.qsos[1].Value("MODE"), "SSB");
  EXPECT_EQ(r.qsos[1].Value("SUBMODE"), "USB");
  EXPECT_EQ(r.qsos[1].Value("BAND"), "60m");
  EXPECT_EQ(r.qsos[2].Value("MODE"), "PSK");
  EXPECT_EQ(r.qsos[4].Value("BAND"), "33cm");
}
