// Cabrillo 2.0 contest log (written only): header lines from the log's
// header, one "QSO:" line per contact and a closing "END-OF-LOG:" line.
//
// The header's CLAIMED-SCORE, OPERATORS, CLUB, NAME, ADDRESS and SOAPBOX
// lines are the log's own tags where it gave them (a Cabrillo log, or an
// ADIF log that carries a Cabrillo log's tags), every line of each. A QSO
// line writes each column from the record's typed value; the sent serial
// and zone are the record's (STX, MY_CQ_ZONE, MY_ITU_ZONE), the header's
// where it has none. A value the record lacks is written as the mark a
// Cabrillo reader takes for none ("???"), never as an empty column that
// would shift the words after it; a value its reader found invalid is
// written as the text it was read as where that is one word, and a value
// the column cannot hold as it is (a name of two words) is named in the
// loss line.
#pragma once

#include <cstdint>
#include <string_view>

#include "logfile/field_report.h"
#include "logfile/log_file.h"
#include "logfile/text.h"

namespace tarvune {

class CabFile : public LogFile {
 public:
  CabFile() = default;

  int Close() override;
  int Open(const char* name, unsigned mode) override;
  // 0 for a contest without a Cabrillo name, and for a general log (a 2.0
  // log names its contest); nothing is written then.
  int WriteHeader(LogHeader h) override;
  bool TakesContest(ContestId id) const override;
  int ReadQso(QsoRecord& q) override;
  // 0 for a record the line cannot hold: no band column (a band 2.0 has no
  // code for), a mode 2.0 has no code for, or its date, time, call or band
  // invalid.
  int WriteQso(const QsoRecord& q) override;

 private:
  void WriteLine();
  // "TAG: value" for each line of the tag in the log's tags; false when
  // there is none.
  bool WriteTagLines(std::string_view tag);
  // The station's grid: the log's GRID-LOCATOR as given, else the header's.
  std::string_view ownGrid_;

  // Where the fields the line takes from a record stand in its list, found
  // once for an order of names (a log's records repeat one order).
  enum Spot : uint8_t { kSpotRstSent, kSpotRstRcvd, kSpotMyCqZone, kSpotMyItuZone, kSpotMyGrid, kSpotSrxString, kSpotCount };
  struct Spots {
    NameOrder order;
    int32_t at[kSpotCount] = {-1, -1, -1, -1, -1, -1};
  } spots_;
  // The contest's layout has a column of the received word (SRX_STRING),
  // which the record's own word fills before its exchange.
  bool exchangeWord_ = false;
  // The field's text of the record at its spot; "" when it has none.
  std::string_view SpotValue(const QsoRecord& q, Spot s);

  TextLine line_;
 public:
  static constexpr std::size_t kColumnsSize = 2048;

 private:
  // A QSO line's columns as they are made, blank from columnsReach_ on;
  // all of it blanked for the first line.
  char columns_[kColumnsSize];
  std::size_t columnsReach_ = kColumnsSize;
  // "YYYY-MM-DD " of the day (days since 1970) of the last QSO written: a
  // log's QSOs come in time order, and a day's date is made once.
  uint32_t dateDay_ = UINT32_MAX;
  char dateText_[11] = {};
};

}  // namespace tarvune
