// The ADIF fields a record's typed values give, for --where, --fields,
// --sort and the merge to read a record of the older formats (which holds
// no fields) by field name, as the ADIF writer would write it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "logfile/log_header.h"
#include "logfile/record_filter.h"

namespace tarvune {

class DerivedFields : public FieldDerivation {
 public:
  // For the records of a log with this header (it gives the contest and
  // the station's call of records that name none); the header must outlive
  // the object.
  explicit DerivedFields(const LogHeader& header);

  // CALL, QSO_DATE, TIME_ON, QSO_DATE_OFF, TIME_OFF, BAND, FREQ, MODE,
  // SUBMODE, STATION_CALLSIGN, CONTEST_ID, RST_SENT, RST_RCVD, TX_PWR,
  // NAME, QTH, STATE, ARRL_SECT, CQZ, ITUZ, STX, SRX, AGE, TEN_TEN,
  // ARCI_NUM, PRECEDENCE, CHECK, QSL_SENT, QSL_RCVD: as the ADIF writer
  // writes them from the typed values. Nothing from a value marked invalid;
  // the log's station and contest only for a record without fields.
  bool Derive(const QsoRecord& q, std::string_view name, std::string& text) const override;

  // Every field above that the record gives, added to its fields in that
  // order (for a record of the older formats merged with others).
  void AddAll(QsoRecord& q) const;
  // The names above, in that order, in lower case.
  static std::span<const std::string_view> Names();

 private:
  const LogHeader& header_;
  bool headerNamesStation_;
};

// The ADIF text of a frequency in units of 100 Hz, in MHz: three decimals,
// four where it has a digit of 100 Hz ("14.025", "7.0255").
std::string FrequencyMhzText(uint32_t frequency);

}  // namespace tarvune
