// ADIF logs a test builds from the fields of its QSOs: each QSO a list of
// (name, text) in the order the log gives them.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace testutil {

using AdifFields = std::vector<std::pair<std::string, std::string>>;  // one QSO, in ADIF order

// A QSO on 20 m CW with call on date at 12:00, with more fields (or others
// in place of those).
inline AdifFields AdifQso(const AdifFields& more, const std::string& call = "W1AW",
                          const std::string& date = "20231111") {
  AdifFields f{{"CALL", call}, {"QSO_DATE", date}, {"TIME_ON", "1200"}, {"BAND", "20m"}, {"MODE", "CW"}};
  for (const auto& [name, value] : more) {
    auto same = std::find_if(f.begin(), f.end(), [&](const auto& field) { return field.first == name; });
    if (same != f.end()) same->second = value;
    else f.emplace_back(name, value);
  }
  return f;
}

// The ADIF log of the records, after a header of one word.
inline std::string AdifLog(const std::vector<AdifFields>& records) {
  std::string log = "limits<eoh>\n";
  for (const AdifFields& r : records) {
    for (const auto& [name, value] : r) log += "<" + name + ":" + std::to_string(value.size()) + ">" + value;
    log += "<eor>\n";
  }
  return log;
}

}  // namespace testutil
