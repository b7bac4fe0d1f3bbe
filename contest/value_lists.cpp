/*
 * Maps a list's name to a view of one of the constant tables below. The tables are compiled in and
 * live as long as the program, so the returned span and its strings need no owner and may be kept.
 * Names are compared exactly, case included.
 */
#include "contest/value_lists.h"

#include <array>

namespace tarvune {

namespace {

// The 48 contiguous states and DC, then Alaska and Hawaii: the first 49 are
// us-states-48.
constexpr std::array<std::string_view, 51> kUsStates{
    "AL", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "ID", "IL", "IN", "IA", "KS", "KY", "LA",
    "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH",
    "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "AK", "HI"};

// The size is written out: with fewer codes than it says, the array would silently end in empty
// strings, so change both together.
constexpr std::array<std::string_view, 13> kProvinces{"NB", "NS", "QC", "ON", "MB", "SK", "AB",
                                                      "BC", "NL", "PE", "NT", "NU", "YT"};

// The ARRL and RAC sections as ADIF lists them, those of earlier years
// (NWT, TER...) and of today (GH, PE) alike.
constexpr std::string_view kSections[] = {
    "AL", "AK", "AB", "AR", "AZ", "BC", "CO", "CT", "DE", "EB", "EMA", "ENY", "EPA", "EWA", "GA", "GH", "GTA", "ID",
    "IL", "IN", "IA", "KS", "KY", "LAX", "LA", "ME", "MB", "MAR", "MDC", "MI", "MN", "MS", "MO", "MT", "NE", "NV",
    "NB", "NH", "NM", "NLI", "NL", "NC", "ND", "NTX", "NFL", "NNJ", "NNY", "NT", "NWT", "NS", "OH", "OK", "ON", "ONE",
    "ONN", "ONS", "ORG", "OR", "PAC", "PE", "PR", "QC", "RI", "SV", "SDG", "SF", "SJV", "SB", "SCV", "SK", "SC", "SD",
    "STX", "SFL", "SNJ", "TN", "TER", "VI", "UT", "VT", "VA", "WCF", "WTX", "WV", "WMA", "WNY", "WPA", "WWA", "WI",
    "WY"};

constexpr std::array<std::string_view, 32> kMexicanStates{
    "AGS", "BAC", "BCS", "CAM", "CHI", "CHH", "COA", "COL", "DF",  "DGO", "GTO", "GRO", "HGO", "JAL", "MEX", "MIC",
    "MOR", "NAY", "NLE", "OAX", "PUE", "QRO", "QUI", "SLP", "SIN", "SON", "TAB", "TAM", "TLX", "VER", "YUC", "ZAC"};

}  // namespace

std::span<const std::string_view> BuiltInListValues(std::string_view name) {
  if (name == "us-states") return kUsStates;
  // Depends on the order of kUsStates: sorting AK and HI into the alphabet would bring them into
  // this list and push the last two states out.
  if (name == "us-states-48") return std::span<const std::string_view>(kUsStates).first(49);
  if (name == "ve-provinces") return kProvinces;
  if (name == "arrl-sections") return kSections;
  if (name == "xe-states") return kMexicanStates;
  // No table above is empty, so an empty span can only mean an unknown name.
  return {};
}

}  // namespace tarvune
