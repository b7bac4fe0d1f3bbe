// ARRL DX's received power in ADIF: the W and VE stations receive the DX's
// power, which logs hold as a number or as the word the DX sent ("KW",
// "1K"). ADIF's RX_PWR is a Number, but in this contest a power's word
// there is the exchange as received; elsewhere it is no power. The table
// holds what the ADIF reader makes of each, and what --check says of it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/adif/adif_file.h"
#include "test_util.h"

using namespace tarvune;

namespace {

template <std::size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

struct PowerCase {
  std::string option;
  std::string rxPwr, srxString;
  std::string exchange;
  bool invalid;
};

TEST(AdifReceivedPower, APowersWordIsTheExchangeWhereTheContestsExchangeIsThePower) {
  const std::vector<PowerCase> cases{
      {"-cARRLDX", "KW", "", "KW", false},
      {"-cARRLDX", "1K", "", "1K", false},
      {"-cARRLDX", "kw", "", "kw", false},
      {"-cARRLDX", "100", "", "100", false},
      {"-cARRLDX", "0.5", "", "0.5", false},
      {"-cARRLDX", "K W", "", "", true},
      {"-cARRLDX", "-5", "", "", true},
      {"-cARRLDX", "KILOWATT", "1K", "1K", true},  // a word too long for a power: the received text stands
      {"-cARRLDX", "", "KW", "KW", false},
      {"", "KW", "", "", true},
      {"", "100", "", "100", false},
      {"-cWAE", "KW", "12", "12", true},  // WAE's exchange is no power
  };
  for (const PowerCase& c : cases) {
    testutil::TempDir dir;
    std::string fields = "<CALL:5>DL1AB <QSO_DATE:8>20240217 <TIME_ON:4>1200 <BAND:3>20m <MODE:2>CW ";
    if (!c.rxPwr.empty()) fields += "<RX_PWR:" + std::to_string(c.rxPwr.size()) + ">" + c.rxPwr + " ";
    if (!c.srxString.empty()) fields += "<SRX_STRING:" + std::to_string(c.srxString.size()) + ">" + c.srxString + " ";
    testutil::WriteFile(dir / "in.adi", "Powers\r\n<ADIF_VER:5>3.1.4 <EOH>\r\n" + fields + "<EOR>\r\n");
    const std::string what = c.option + " RX_PWR \"" + c.rxPwr + "\" SRX_STRING \"" + c.srxString + "\"";
    AdifFile in;
    ASSERT_EQ(in.Open((dir / "in.adi").c_str(), kInputMode), 1) << what;
    if (!c.option.empty()) {
      ASSERT_EQ(in.ParseOptions((c.option + " ").c_str()), 1) << what;
    }
    QsoRecord q;
    ASSERT_EQ(in.ReadQso(q), 1) << what;
    EXPECT_EQ(Text(q.exchange), c.exchange) << what;
    EXPECT_EQ((q.invalid & kValuePower) != 0, c.invalid) << what;
    EXPECT_EQ(q.fields.Value("RX_PWR"), c.rxPwr) << what;  // the field as read, either way
    std::vector<std::string> args{"--check"};
    if (!c.option.empty()) args.push_back(c.option);
    args.push_back("in.adi");
    const testutil::RunResult check = testutil::RunTarvune(dir, args);
    EXPECT_EQ(check.output.find("in.adi: record 1: error exchange: the log's power is invalid") != std::string::npos,
              c.invalid)
        << what << "\n" << check.output;
  }
}

}  // namespace
