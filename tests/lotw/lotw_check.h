// Runs a file through LoTW's own library (libtqsllib) with the lotw_check
// program built beside the tests, and hands back what the library made of
// every contact: the judgement of the reader that users' files meet when they
// sign a log for upload.
//
//   LotwAvailableOrSkip();
//   LotwResult r = LotwValidate(LotwKind::kAdif, dir / "out.adi");
//   EXPECT_EQ(r.accepted, r.read) << r.Rejections();
//
// The checker is built only when the library is installed. Without it the
// tests that need it skip; under CI=true they fail instead.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_util.h"

enum class LotwKind { kAdif, kCabrillo };

// One contact as the library judged it.
struct LotwQso {
  int line = 0;          // line in the file (ADIF: the line of the record's <eor>)
  bool accepted = false; // passed every check the library makes before signing
  bool byChecker = false;  // rejected by the checker's own finding, not the library's
  std::string reason;    // why it was rejected; empty when accepted
  std::string record;    // the contact as the library read it ("CALL: K1AB | BAND: 20M | ...")

  // A field of the record as the library read it (name in any case; the last
  // one when the record holds it twice), empty when absent.
  std::string Value(const std::string& name) const;
};

struct LotwResult {
  bool ran = false;       // the checker ran and reported its totals
  std::string error;      // why the file was not taken at all (e.g. no CONTEST: line), or why the checker did not run
  int read = 0;           // contacts read
  int accepted = 0;
  int rejected = 0;
  std::map<std::string, int> reasons;  // reason of rejection -> contacts it stopped
  std::vector<LotwQso> qsos;
  std::vector<std::string> notes;      // findings that reject no contact
  // Cabrillo only:
  std::string contest;                 // the CONTEST: name the library read
  bool contestKnown = false;           // the library knows that contest
  std::vector<std::string> stationCalls;  // each distinct station call of the QSO: lines
  std::string version;                 // library and configuration versions
  std::string output;                  // everything the checker printed

  // Each accepted contact as "CALL YYYYMMDD HHMM" (call in capitals, the
  // date's digits, the first four digits of the time), sorted: the same
  // contact gives the same text from ADIF and from Cabrillo, so the accepted
  // contacts of a file and of its conversion compare.
  std::vector<std::string> AcceptedContacts() const;

  // The rejected contacts, one per line ("line N: reason | record"), for
  // failure messages.
  std::string Rejections() const;
};

// The ADIF test file in tests/data/ as it stands: its contacts, and how many
// of them LoTW's converter accepts. A conversion of it must keep every one of
// these accepted.
inline constexpr const char* kAdifTestFile = "ADIF_316_test_QSOs_2025_08_27.adi";
inline constexpr int kAdifTestFileQsos = 6191;
inline constexpr int kAdifTestFileLotwAccepted = 5190;

// True when the checker was built (the library was found at configure time).
bool LotwAvailable();

// Runs the checker over path. Never throws; a checker that cannot run gives a
// result with ran false and the reason in error.
LotwResult LotwValidate(LotwKind kind, const std::string& path);

// Ends the test when the checker is missing: a skip, or a failure under CI.
#define LotwAvailableOrSkip() TESTUTIL_READER_OR_SKIP(LotwAvailable(), "LoTW's library (trustedqsl)")
