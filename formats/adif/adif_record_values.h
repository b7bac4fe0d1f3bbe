// The typed values of a log whose records and header are ADIF fields by
// name (ADX, CSV, TSV, JSON): the readers of those formats gather each
// record's fields as they stand, then take the typed values from them here,
// every value through its strict reading (logfile/value_reading.h), so
// that a field's text is never rewritten and an invalid value is marked,
// never rolled over or guessed; what the fields give together (the
// contest's exchange, a power, a field given twice) by the rules the ADIF
// reader follows too (formats/adif/adif_values.h): a record gives the same
// values in every one of these formats and in ADIF.
#pragma once

#include <string_view>

#include "formats/adif/adif_values.h"
#include "logfile/log_header.h"
#include "logfile/qso_record.h"

namespace tarvune {

// Sets q's typed values from q.fields (cleared before by the reader, the
// fields added): the call, the time from QSO_DATE and TIME_ON (TIME_OFF
// past midnight counts into the next day), the band of BAND and FREQ
// together, the mode and submode, the contest, reports, serials, zones and
// the exchange fields; the contest's exchange from the field the log's
// contest keeps it in. A value given but invalid marks its kind
// (QsoRecord::MarkInvalid); a record without CALL, QSO_DATE or TIME_ON is
// marked so too, with the reason the run prints.
void SetRecordValues(QsoRecord& q, ContestId logContest);
// As SetRecordValues for a record whose typed values were taken before:
// they are cleared first, the fields kept. For a record read ahead, before
// the log's contest was known (the -c option is given after the file is
// opened; the first record may name the contest of the records after it).
void RetakeRecordValues(QsoRecord& q, ContestId logContest);

// What the log's first record gives a header without it: the contest its
// CONTEST_ID names (and the mode that name says), the station's call, and
// the own station's grid, state or section and zone (MY_GRIDSQUARE,
// MY_STATE, MY_ARRL_SECT, MY_CQ_ZONE; MY_ITU_ZONE in IARU). The first
// record's values are taken again when the log's contest so found says
// where its exchange stands.
void TakeHeaderFromFirstRecord(LogHeader& h, QsoRecord& first);

}  // namespace tarvune
