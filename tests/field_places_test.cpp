// The check an output's place for a field gets by its name, and the places
// found again by name whatever the case.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "logfile/field_report.h"

using tarvune::FieldCheck;
using tarvune::FieldPlaces;

// One table drives two routes to a check: the static DefaultCheck, which needs no places, and Find
// followed by CheckAt on a filled FieldPlaces.
TEST(FieldPlaces, EachNameGetsItsCheckWhateverItsCase) {
  struct Case {
    std::string_view name;
    FieldCheck check;
  } const cases[] = {
      {"CALL", FieldCheck::kCall},         {"NAME", FieldCheck::kName},          {"RST_SENT", FieldCheck::kRstSent},
      {"RST_RCVD", FieldCheck::kRstRcvd},  {"STX", FieldCheck::kSerialSent},     {"SRX", FieldCheck::kSerialRcvd},
      {"CQZ", FieldCheck::kCqZone},        {"ITUZ", FieldCheck::kItuZone},       {"AGE", FieldCheck::kAge},
      {"TEN_TEN", FieldCheck::kTenTen},    {"ARCI_NUM", FieldCheck::kArci},      {"CHECK", FieldCheck::kCheck},
      {"MODE", FieldCheck::kMode},         {"STATION_CALLSIGN", FieldCheck::kStationCall},
      {"CONTEST_ID", FieldCheck::kContest}, {"FREQ", FieldCheck::kFrequency},
      // Names of the same lengths that are none of those.
      {"CQZZ", FieldCheck::kAsIs},         {"BAND", FieldCheck::kAsIs},          {"STATE", FieldCheck::kAsIs},
      {"RST_SEND", FieldCheck::kAsIs},     {"", FieldCheck::kAsIs},              {"QSO_DATE", FieldCheck::kAsIs},
  };
  FieldPlaces places;
  // Every name goes in before the first lookup, so each Find has to pick its entry out of the full
  // set, the empty name included.
  for (const Case& c : cases) places.Add(c.name);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(FieldPlaces::DefaultCheck(c.name), c.check);
    std::string lower(c.name);
    // Only A to Z are shifted, so "TEN_TEN" becomes "ten_ten" with its underscore kept, and the
    // empty name stays empty.
    for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    EXPECT_EQ(FieldPlaces::DefaultCheck(lower), c.check);
    // Zero is a valid place and a negative result means none; the ASSERT ends the test before
    // CheckAt could be given a negative place.
    ASSERT_GE(places.Find(lower), 0);
    EXPECT_EQ(places.CheckAt(places.Find(lower)), c.check);
  }
  // A name never added has no place, unlike BAND, which has one with kAsIs.
  EXPECT_LT(places.Find("NOTES"), 0);
}
