// What LoTW's own library makes of the files the program writes, and of the
// ADIF test file as it stands; and the checker's verdicts on small files
// whose faults are known.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lotw/lotw_check.h"
#include "test_util.h"

using namespace testutil;

namespace {

constexpr int kSampleQsos = 25;

// The bundled sample log converted by the program in a fresh folder to
// outName, and what the library makes of the output.
LotwResult SampleThroughLotw(LotwKind kind, const std::string& outName) {
  // dir is destroyed only after the return expression has been evaluated, so the checker reads the
  // output while the folder still exists. The result holds its own strings and doesn't depend on
  // the folder.
  TempDir dir;
  CopySampleLog(dir);
  RunResult run = RunTarvune(dir, {"sample-cqww.bin", outName});
  // A failed conversion is recorded but doesn't stop here; the checker still runs, and the
  // caller's ASSERT on ran decides whether to go on.
  EXPECT_EQ(run.status, 0) << run.output;
  return LotwValidate(kind, dir / outName);
}

TEST(LotwTest, EveryQsoOfTheSampleLogInAdifIsAccepted) {
  LotwAvailableOrSkip();
  LotwResult r = SampleThroughLotw(LotwKind::kAdif, "out.adi");
  ASSERT_TRUE(r.ran) << r.error;
  EXPECT_EQ(r.read, kSampleQsos);
  EXPECT_EQ(r.accepted, kSampleQsos) << r.Rejections();
  // Must stop the test on a mismatch, since front() and back() below are undefined on an empty
  // vector.
  ASSERT_EQ(r.qsos.size(), static_cast<std::size_t>(kSampleQsos));
  EXPECT_EQ(r.qsos.front().Value("CALL"), "KN3M");
  EXPECT_EQ(r.qsos.back().Value("CALL"), "JA0DLM");
  EXPECT_EQ(r.qsos.back().Value("BAND"), "80m");
}

TEST(LotwTest, EveryQsoOfTheSampleLogInCabrilloIsAcceptedWithItsContestAndStationCall) {
  LotwAvailableOrSkip();
  LotwResult r = SampleThroughLotw(LotwKind::kCabrillo, "out.cab");
  ASSERT_TRUE(r.ran) << r.error;
  // Checked apart from ran, because an error line and a totals line set separate members and one
  // result can hold both.
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.contest, "CQ-WW-CW");
  EXPECT_TRUE(r.contestKnown);
  EXPECT_EQ(r.stationCalls, std::vector<std::string>{"K1XM"});
  EXPECT_EQ(r.read, kSampleQsos);
  EXPECT_EQ(r.accepted, kSampleQsos) << r.Rejections();
}

TEST(LotwTest, TheAdifTestFileAsItStands) {
  LotwAvailableOrSkip();
  LotwResult r = LotwValidate(LotwKind::kAdif, std::string(TEST_DATA_DIR) + "/" + kAdifTestFile);
  ASSERT_TRUE(r.ran) << r.error;
  EXPECT_EQ(r.read, kAdifTestFileQsos);
  EXPECT_EQ(r.accepted, kAdifTestFileLotwAccepted);
  EXPECT_EQ(r.rejected, kAdifTestFileQsos - kAdifTestFileLotwAccepted);
  // operator[] adds a missing reason with count 0, so a reworded message shows up as 0 against
  // 171. These two reasons cover 302 of the 1001 rejected contacts; the rest are pinned only by
  // the total.
  EXPECT_EQ(r.reasons["Invalid BAND (8M)"], 171);
  EXPECT_EQ(r.reasons["Invalid MODE (FSK)"], 131);
  // The list keeps duplicates, so its size must match the accepted count exactly.
  EXPECT_EQ(r.AcceptedContacts().size(), static_cast<std::size_t>(kAdifTestFileLotwAccepted));
}

TEST(LotwTest, TheSampleLogGivesTheSameAcceptedContactsInAdifAndCabrillo) {
  LotwAvailableOrSkip();
  const std::vector<std::string> adif = SampleThroughLotw(LotwKind::kAdif, "out.adi").AcceptedContacts();
  // Guards front() and also keeps two empty lists from passing as equal in the last check.
  ASSERT_EQ(adif.size(), static_cast<std::size_t>(kSampleQsos));
  // The list is sorted, so this is the lowest call in text order, not the first contact in the
  // log.
  EXPECT_EQ(adif.front(), "DG0DZ 20241123 0025");
  EXPECT_EQ(SampleThroughLotw(LotwKind::kCabrillo, "out.cab").AcceptedContacts(), adif);
}

// Small files with known faults: the checker's count and reasons are the
// library's, and it finds the contact the library drops without a word.
struct CheckerCase {
  const char* name;
  LotwKind kind;
  const char* text;
  // The rejected count isn't stored; the test expects it to be read minus accepted.
  int read, accepted;
  const char* firstReason;  // of the first rejected contact
  const char* contest;      // Cabrillo only
};

// AContactWithoutEorIsRejectedByTheChecker uses entry 0 by index and relies on its line layout, so
// that entry must stay first and keep its lines.
const CheckerCase kCheckerCases[] = {
    {"AdifGoodBadModeAndMissingEor", LotwKind::kAdif,
     "made by hand\n<eoh>\n"
     "<call:4>K1AB<qso_date:8>20240101<time_on:4>1200<band:3>20m<mode:2>CW<eor>\n"
     "<call:4>K1CD<qso_date:8>20240101<time_on:4>1201<band:3>20m<mode:3>XYZ<eor>\n"
     "<call:4>K1EF<qso_date:8>20240101<time_on:4>1202<band:3>40m<mode:3>SSB\n",
     3, 1, "Invalid MODE (XYZ)", ""},
    {"AdifRecordsOnOneLine", LotwKind::kAdif,
     "<call:4>K1AB<qso_date:8>20240101<time_on:4>1200<band:3>20m<mode:2>CW<eor>"
     "<call:4>K1CD<qso_date:8>20240101<time_on:4>1201<band:3>20m<mode:2>CW<xx:2:Q>ab<eor>"
     "<call:4>K1EF<qso_date:8>20240101<time_on:4>1202<band:3>20m<mode:4>RTTY<eor>\n",
     3, 2, "ADIF field xx no type match", ""},
    {"AdifNoDate", LotwKind::kAdif,
     "made by hand\n<eoh>\n<call:4>K1AB<time_on:4>1200<band:3>20m<mode:2>CW<eor>\n", 1, 0,
     "Invalid contact - QSO does not specify a date", ""},
    {"CabrilloBadDate", LotwKind::kCabrillo,
     "START-OF-LOG: 3.0\nCONTEST: CQ-WW-SSB\nCALLSIGN: K1XM\n"
     "QSO: 14200 PH 2024-10-26 0001 K1XM 59 05 KN3M 59 05\n"
     "QSO: 14200 PH 2024-13-26 0002 K1XM 59 05 W7PP 59 03\n"
     "END-OF-LOG:\n",
     2, 1, "Invalid date format", "CQ-WW-SSB"},
    {"CabrilloUnknownContest", LotwKind::kCabrillo,
     "START-OF-LOG: 3.0\nCONTEST: NO-SUCH-TEST\nCALLSIGN: K1XM\n"
     "QSO: 14200 PH 2024-10-26 0001 K1XM 59 05 KN3M 59 05\nEND-OF-LOG:\n",
     1, 1, "", "NO-SUCH-TEST"},
};

// GoogleTest finds this overload through the argument's type and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const CheckerCase& c, std::ostream* os) { *os << c.name; }

class LotwCheckerTest : public ::testing::TestWithParam<CheckerCase> {};

TEST_P(LotwCheckerTest, VerdictsAndReasons) {
  LotwAvailableOrSkip();
  const CheckerCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "in.txt", c.text);
  LotwResult r = LotwValidate(c.kind, dir / "in.txt");
  ASSERT_TRUE(r.ran) << r.error;
  EXPECT_EQ(r.read, c.read) << r.output;
  EXPECT_EQ(r.accepted, c.accepted) << r.output;
  EXPECT_EQ(r.rejected, c.read - c.accepted);
  // Stays empty when no contact was rejected, which is what a case with an empty firstReason
  // expects.
  std::string first;
  for (const LotwQso& q : r.qsos)
    if (!q.accepted) {
      first = q.reason;
      break;
    }
  EXPECT_EQ(first, c.firstReason) << r.output;
  if (c.kind == LotwKind::kCabrillo) {
    EXPECT_EQ(r.contest, c.contest);
    // The contest name in the table doubles as the marker for the unknown contest, so another
    // unknown one needs this condition extended. That case still expects 1 of 1 accepted: an
    // unknown contest alone rejects no contact.
    EXPECT_EQ(r.contestKnown, std::string(c.contest) != "NO-SUCH-TEST");
  }
}

// The name becomes part of the test's name, so each case needs a unique one made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Files, LotwCheckerTest, ::testing::ValuesIn(kCheckerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LotwTest, AContactWithoutEorIsRejectedByTheChecker) {
  LotwAvailableOrSkip();
  TempDir dir;
  WriteFile(dir / "in.adi", kCheckerCases[0].text);
  LotwResult r = LotwValidate(LotwKind::kAdif, dir / "in.adi");
  ASSERT_EQ(r.qsos.size(), 3u) << r.output;
  EXPECT_TRUE(r.qsos[2].byChecker);
  EXPECT_EQ(r.qsos[2].line, 5);
  // The lower-case name also exercises the case-blind lookup in Value.
  EXPECT_EQ(r.qsos[2].Value("call"), "K1EF");
  EXPECT_EQ(r.qsos[1].line, 4);
  EXPECT_FALSE(r.qsos[1].byChecker);
}

}  // namespace
