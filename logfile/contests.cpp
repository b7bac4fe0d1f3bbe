/*
 * Maps a contest number to the ADIF fields that hold its received exchange, and a code from the
 * command line to a contest number. The first lookup is a switch over constant tables, one table
 * serving several contests where their fields are the same. The second walks kContests from the
 * header. Neither keeps state or reports an error: an unknown number gets the plain report table,
 * and an unknown code gives 0.
 */
#include "logfile/contests.h"

namespace tarvune {

namespace {

using Names = std::span<const std::string_view>;

// The tables have static storage, so a span into one stays valid for the whole run and a caller
// need not copy the names.
constexpr std::string_view kReport[] = {"RST_RCVD"};
constexpr std::string_view kSs[] = {"SRX", "PRECEDENCE", "CHECK", "ARRL_SECT"};
constexpr std::string_view kPower[] = {"RST_RCVD", "RX_PWR"};
constexpr std::string_view kCqZone[] = {"RST_RCVD", "CQZ"};
constexpr std::string_view kSerial[] = {"RST_RCVD", "SRX"};
constexpr std::string_view kItuZone[] = {"RST_RCVD", "ITUZ", "SRX_STRING"};
constexpr std::string_view kStateOrSerial[] = {"RST_RCVD", "STATE", "VE_PROV", "SRX"};
constexpr std::string_view kStateOrSection[] = {"RST_RCVD", "STATE", "VE_PROV", "ARRL_SECT", "SRX_STRING"};
constexpr std::string_view kFd[] = {"CLASS", "ARRL_SECT"};
constexpr std::string_view kCqp[] = {"SRX", "STATE", "SRX_STRING"};
constexpr std::string_view kState[] = {"RST_RCVD", "STATE", "VE_PROV"};
constexpr std::string_view kGrid[] = {"GRIDSQUARE"};
constexpr std::string_view kReportGrid[] = {"RST_RCVD", "GRIDSQUARE"};
constexpr std::string_view kDxped[] = {"RST_RCVD", "NAME", "QTH"};
constexpr std::string_view kAge[] = {"RST_RCVD", "AGE"};
constexpr std::string_view kNameState[] = {"NAME", "STATE", "VE_PROV"};
constexpr std::string_view kNameGrid[] = {"NAME", "GRIDSQUARE"};
constexpr std::string_view kZoneText[] = {"RST_RCVD", "CQZ", "SRX_STRING"};
constexpr std::string_view kPrefecture[] = {"RST_RCVD", "PFX", "SRX_STRING"};
constexpr std::string_view kTenTen[] = {"NAME", "TEN_TEN", "STATE", "VE_PROV"};
constexpr std::string_view kSprint[] = {"SRX", "NAME", "STATE", "VE_PROV"};
constexpr std::string_view kArci[] = {"RST_RCVD", "ARCI_NUM", "STATE", "VE_PROV"};
constexpr std::string_view kIota[] = {"RST_RCVD", "SRX", "IOTA"};
constexpr std::string_view kSerialQth[] = {"RST_RCVD", "SRX", "QTH"};
constexpr std::string_view kSerialArea[] = {"RST_RCVD", "SRX", "QTH", "STATE", "VE_PROV"};
constexpr std::string_view kReportText[] = {"RST_RCVD", "SRX_STRING"};

}  // namespace

Names ExchangeFieldNames(ContestId id) {
  switch (id) {
    case kSS: return kSs;
    case kARRLDX: return kPower;
    case kCQWW: return kCqZone;
    // Contests on one line share a table: adding a name to kSerial changes the fields of all
    // three.
    case kWPX: case kWAE: case kSAC: return kSerial;
    case kIARU: return kItuZone;
    case kARRL10: return kStateOrSerial;
    case kARRL160: case kCQ160: return kStateOrSection;
    case kFD: return kFd;
    case kCQP: return kCqp;
    case kARDXDX: return kState;
    case kVHFQSO: return kGrid;
    case kDXPED: return kDxped;
    case kAA: return kAge;
    case kNAQP: return kNameState;
    case kGRIDLOC: return kNameGrid;
    case kYODX: return kZoneText;
    case kKCJ: case kJADX: return kPrefecture;
    case k1010: return kTenTen;
    case kSPRINT: case kINTSPR: return kSprint;
    case kTOEC: case kSTEWP: return kReportGrid;
    case kARCI: return kArci;
    case kIOTA: return kIota;
    case kHELV: return kSerialQth;
    case kWAG: case kARI: case kRAC: return kSerialArea;
    case kQSO: return kReportText;
    // Reached by 0 and by numbers above 33. The switch is over a plain integer, so a contest added
    // to the enum without a case here also lands on this line, with no compiler warning about the
    // enumerator.
    default: return kReport;
  }
}

// The loop starts at 1 because row 0 stands for no contest. "CQWW-SSB" fails against rows 1 and 2
// and gives 3. No code is now the prefix of another; if one ever is, the longer must have the
// lower number, as the first match wins.
ContestId ContestForCode(std::string_view text) {
  for (int id = 1; id <= kContestCount; ++id)
    if (text.starts_with(kContests[id].code)) return static_cast<ContestId>(id);
  return 0;
}

}  // namespace tarvune
