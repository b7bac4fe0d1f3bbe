// Logs of the --summary and --report tests whose periods and bands are
// known by construction: a contest weekend of 48 hours, a logbook of 40
// days and one of 14 months.
#pragma once

#include <cstdio>
#include <string>

#include "check_fixtures.h"

namespace summaryfixture {

// An ADIF record of a logbook: date "YYYYMMDD", time "HHMM".
inline std::string AdifRecord(const std::string& call, const std::string& date, const std::string& time,
                              const std::string& band, const std::string& mode = "CW") {
  return "<CALL:" + std::to_string(call.size()) + ">" + call + "<QSO_DATE:8>" + date + "<TIME_ON:4>" + time + "<BAND:" +
         std::to_string(band.size()) + ">" + band + "<MODE:" + std::to_string(mode.size()) + ">" + mode + "<EOR>\n";
}

// CQ WW CW from 2024-11-23 0000 to 2024-11-24 2355: a QSO every five
// minutes, on 160, 80, 40, 20, 15 and 10m in turn (96 QSOs on each); and an
// X-QSO line of 2024-11-25 0300, which is no QSO (nor an hour of the log).
inline std::string ContestWeekendLog() {
  static const char* const kFreqs[] = {"1825", "3525", "7025", "14025", "21025", "28025"};
  std::string log = checkfixture::CabrilloHeader();
  char date[16], time[8];
  for (int i = 0; i < 48 * 12; ++i) {
    const int minute = i * 5;
    std::snprintf(date, sizeof date, "2024-11-%02d", 23 + minute / (24 * 60));
    std::snprintf(time, sizeof time, "%02d%02d", minute / 60 % 24, minute % 60);
    const std::string call = checkfixture::GeneratedCall(i);
    log += checkfixture::CqwwLine(kFreqs[i % 6], date, time, call, checkfixture::ZoneOf(call)) + "\n";
  }
  log += "X-" + checkfixture::CqwwLine("14025", "2024-11-25", "0300", "G4XYZ", "14") + "\n";
  return log + "END-OF-LOG:\n";
}

// From 2024-10-20 to 2024-11-28 (40 days), none on every fifth day from
// the fourth: one, two or three QSOs a day at 1000, 1100 and 1200, on 80, 40
// and 20m in turn.
inline std::string FortyDayLogbook() {
  static const char* const kBands[] = {"80m", "40m", "20m"};
  static const char* const kCalls[] = {"DL1AA", "G4ABC", "W1AW"};
  std::string log = "A logbook of 40 days\n<ADIF_VER:5>3.1.4<EOH>\n";
  char date[16], time[8];
  for (int d = 0; d < 40; ++d) {
    if (d % 5 == 3) continue;
    const int day = 20 + d;  // of October, and on into November
    std::snprintf(date, sizeof date, "2024%02d%02d", day <= 31 ? 10 : 11, day <= 31 ? day : day - 31);
    for (int k = 0; k <= d % 3; ++k) {
      std::snprintf(time, sizeof time, "%02d00", 10 + k);
      log += AdifRecord(kCalls[k], date, time, kBands[(d + k) % 3], "SSB");
    }
  }
  return log;
}

// From March 2023 to April 2024 (14 months), none in July 2023: one to
// four QSOs a month on 2190m, 60m, 40m, 20m and 2m in turn.
inline std::string FourteenMonthLogbook() {
  static const char* const kBands[] = {"2190m", "60m", "40m", "20m", "2m"};
  static const char* const kCalls[] = {"DL1AA", "G4ABC", "W1AW", "JA1XYZ", "DL2BB", "G3XYZ"};
  std::string log = "A logbook of 14 months\n<ADIF_VER:5>3.1.4<EOH>\n";
  char date[16];
  for (int m = 0; m < 14; ++m) {
    const int year = 2023 + (m + 2) / 12, month = (m + 2) % 12 + 1;
    if (year == 2023 && month == 7) continue;
    for (int k = 0; k <= m % 4; ++k) {
      std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, 5 + 3 * k);
      log += AdifRecord(kCalls[(m * 3 + k) % 6], date, "1200", kBands[(m + k) % 5]);
    }
  }
  return log;
}

}  // namespace summaryfixture
