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

constexpr std::array<std::string_view, 13> kProvinces{"NB", "NS", "QC", "ON", "MB", "SK", "AB",
                                                      "BC", "NL", "PE", "NT", "NU", "YT"};

// 71 ARRL sections and 13 RAC sections (84, PE since 2020).
constexpr std::array<std::string_view, 84> kSections{
    "CT",  "EMA", "ME",  "NH",  "RI",  "VT",  "WMA",                                       // 1
    "ENY", "NLI", "NNJ", "NNY", "SNJ", "WNY",                                              // 2
    "DE",  "EPA", "MDC", "WPA",                                                            // 3
    "AL",  "GA",  "KY",  "NC",  "NFL", "PR",  "SC",  "SFL", "TN",  "VA",  "VI",  "WCF",    // 4
    "AR",  "LA",  "MS",  "NM",  "NTX", "OK",  "STX", "WTX",                                // 5
    "EB",  "LAX", "ORG", "PAC", "SB",  "SCV", "SDG", "SF",  "SJV", "SV",                   // 6
    "AK",  "AZ",  "EWA", "ID",  "MT",  "NV",  "OR",  "UT",  "WWA", "WY",                   // 7
    "MI",  "OH",  "WV",                                                                    // 8
    "IL",  "IN",  "WI",                                                                    // 9
    "CO",  "IA",  "KS",  "MN",  "MO",  "NE",  "ND",  "SD",                                 // 0
    "AB",  "BC",  "GTA", "MAR", "MB",  "NL",  "NT",  "ONE", "ONN", "ONS", "PE",  "QC",  "SK"};  // RAC

constexpr std::array<std::string_view, 32> kMexicanStates{
    "AGS", "BAC", "BCS", "CAM", "CHI", "CHH", "COA", "COL", "DF",  "DGO", "GTO", "GRO", "HGO", "JAL", "MEX", "MIC",
    "MOR", "NAY", "NLE", "OAX", "PUE", "QRO", "QUI", "SLP", "SIN", "SON", "TAB", "TAM", "TLX", "VER", "YUC", "ZAC"};

}  // namespace

std::span<const std::string_view> BuiltInListValues(std::string_view name) {
  if (name == "us-states") return kUsStates;
  if (name == "us-states-48") return std::span<const std::string_view>(kUsStates).first(49);
  if (name == "ve-provinces") return kProvinces;
  if (name == "arrl-sections") return kSections;
  if (name == "xe-states") return kMexicanStates;
  return {};
}

}  // namespace tarvune
