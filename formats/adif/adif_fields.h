// The ADIF vocabulary the converter knows: its field names, the mode,
// submode and contest ID enumerations (generated from the tables in
// formats/adif/tables/), the names of bands and contests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "logfile/contests.h"
#include "logfile/qso_record.h"

namespace tarvune {

// Field names the reader and the writer know, in table order; a field's
// index is its position here (0 is the end-of-record tag).
inline constexpr std::array<std::string_view, 59> kAdifFieldNames{
    "eor",          "call",        "qso_date",     "time_on",      "time_off",   "freq",       "band",
    "mode",         "tx_pwr",      "rst_sent",     "rst_rcvd",     "qsl_sent",   "qsl_rcvd",   "name",
    "qth",          "state",       "comment",      "contest_id",   "stx",        "srx",        "prec",
    "check",        "arrl_sect",   "rx_pwr",       "cqz",          "ituz",       "gridsquare", "iota",
    "tx_count",     "category",    "age",          "ten_ten",      "arci_num",   "prefecture", "rcv",
    "address",      "club",        "power_cat",    "eoh",          "station_callsign", "operator", "submode",
    "precedence",   "class",       "srx_string",   "stx_string",   "ve_prov",    "my_gridsquare", "my_state",
    "my_arrl_sect", "my_cq_zone",  "my_itu_zone",  "zone",         "year",       "adif_ver",   "programid",
    "app_tarvune_band", "created_timestamp", "programversion"};

enum AdifField : int {
  kEor, kCall, kQsoDate, kTimeOn, kTimeOff, kFreq, kBand, kMode, kTxPwr, kRstSent, kRstRcvd,
  kQslSent, kQslRcvd, kName, kQth, kState, kComment, kContestIdField, kStx, kSrx, kPrec, kCheck,
  kArrlSect, kRxPwr, kCqz, kItuz, kGridsquare, kIota, kTxCount, kCategoryField, kAge, kTenTen,
  kArciNum, kPrefecture, kRcv, kAddress, kClub, kPowerCat, kEoh, kStationCallsign, kOperator,
  kSubmode, kPrecedence, kClass, kSrxString, kStxString, kVeProv, kMyGridsquare, kMyState,
  kMyArrlSect, kMyCqZone, kMyItuZone, kZoneField, kYearField, kAdifVerField, kProgramIdField, kAppBand,
  kCreatedTimestampField, kProgramVersionField,
};
inline constexpr std::size_t kLongestAdifFieldName = 17;

// Whether a field's name is one ADIF can carry: not empty, none of
// , : < > { } nor a control character in it, no blank at its start or end.
// (In ADI a ':', '<' or '>' in a name would make its tag read back as
// another field.) The writers look at a record's names once for each
// order of names, not field by field.
bool IsAdifFieldName(std::string_view name);

// The enumeration rows, as generated.
struct AdifModeRow {
  std::string_view name;
  bool importOnly;
};
struct AdifSubmodeRow {
  std::string_view name, mode;
  bool importOnly;
};
struct AdifContestRow {
  std::string_view name;
  bool importOnly;
};

// What a MODE value stands for: the row of its mode and, for a value that
// ADIF reads as a submode (USB, PSK31, JT65A, ...), the row of the submode;
// each 1-based, 0 for none. Packed in 16 bits so that it caches as a code.
struct AdifModeCode {
  uint8_t modeRow = 0, submodeRow = 0;
  constexpr uint16_t Packed() const { return static_cast<uint16_t>(modeRow | (submodeRow << 8)); }
  static constexpr AdifModeCode Unpack(uint16_t p) { return {static_cast<uint8_t>(p & 0xff), static_cast<uint8_t>(p >> 8)}; }
};
// The mode a MODE (or SUBMODE) value names, letter case ignored; modeRow 0
// when the enumeration lacks it.
AdifModeCode AdifModeOf(std::string_view text);
std::string_view AdifModeName(AdifModeCode code);     // "" for none
std::string_view AdifSubmodeName(AdifModeCode code);  // "" for none
// The submode's spelling in the enumeration, or the text itself.
std::string_view AdifSubmodeSpelling(std::string_view text);
// The classic mode number of an ADIF mode and submode, or kNoMode.
ModeNumber ClassicModeOf(std::string_view mode, std::string_view submode);
// The ADIF mode (and submode, "" when none) of a classic mode number.
struct AdifModePair {
  std::string_view mode, submode;
};
AdifModePair AdifModeForClassic(ModeNumber mode);
// Whether the contest ID enumeration holds the name (letter case ignored).
bool IsAdifContestId(std::string_view name);

// The band named so: the enumeration's names, and the names the converter
// wrote before (35cm, SAT, PACK, NOV, LIGHT); 0 for none.
BandNumber AdifBandOf(std::string_view text);
// TX_PWR and RX_PWR, ADIF Numbers of watts: digits with at most one point
// ("100", "0.5", "1500.0"), no sign and no unit. The value is the whole
// watts, or -1 for a valid power no whole number holds (a fraction of a
// watt, or more than 2^31 watts): its text stays in the record's fields.
Reading<int32_t> ReadAdifPower(std::string_view text);
// The contest an old short CONTEST_ID names (the first whose name begins
// with the text), or 0.
ContestId OldAdifContestOf(std::string_view text);
// A contest's CONTEST_ID for the mode and month of a record; the old short
// name where the enumeration has no name for it.
std::string_view AdifContestName(ContestId contest, ModeNumber mode, int month, char (&buffer)[40]);

}  // namespace tarvune
