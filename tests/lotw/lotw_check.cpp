/*
 * Runs the checker program on one log file and turns its tab-separated output into a LotwResult.
 * LotwValidate starts the process, keeps its whole output and hands each non-empty line to
 * ReadLine, where the first field picks which part of the result is filled. A totals line is what
 * marks the run as complete. The methods of LotwQso and LotwResult then work on the stored text
 * alone, without running the checker again.
 */
#include "lotw/lotw_check.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <sstream>

namespace {

// Gives at least one field even for an empty line, so ReadLine may take f[0] unchecked. Empty
// fields between tabs are kept, which holds the later ones at their index.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// The checker prints "-" for an empty field.
std::string Field(const std::vector<std::string>& f, std::size_t i) {
  return i < f.size() && f[i] != "-" ? f[i] : std::string();
}

// A missing field, "-" or other text that std::stoi refuses counts as 0, so a malformed line
// cannot throw out of LotwValidate.
int Number(const std::vector<std::string>& f, std::size_t i) {
  try {
    return i < f.size() ? std::stoi(f[i]) : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

void ReadLine(const std::string& line, LotwResult& r) {
  std::vector<std::string> f = SplitTabs(line);
  const std::string& kind = f[0];
  if (kind == "qso") {
    LotwQso q;
    q.line = Number(f, 1);
    q.accepted = Field(f, 2) == "accepted";
    q.byChecker = Field(f, 3) == "checker";
    q.reason = q.accepted ? std::string() : Field(f, 4);
    q.record = Field(f, 5);
    r.qsos.push_back(q);
  } else if (kind == "reason") {
    r.reasons[Field(f, 2)] = Number(f, 1);
  } else if (kind == "totals") {
    r.ran = true;
    r.read = Number(f, 1);
    r.accepted = Number(f, 2);
    r.rejected = Number(f, 3);
  } else if (kind == "contest") {
    r.contest = Field(f, 1);
    r.contestKnown = Field(f, 2) == "known";
  } else if (kind == "station_call") {
    r.stationCalls.push_back(Field(f, 1));
  } else if (kind == "note") {
    r.notes.push_back("line " + Field(f, 1) + ": " + Field(f, 2));
  } else if (kind == "error") {
    r.error = Field(f, 1);
  } else if (kind == "library") {
    r.version = Field(f, 1) + " (configuration " + Field(f, 2) + ")";
  }
}

}  // namespace

// Walks the " | " separated parts without stopping at a match, so a later duplicate wins. In
// "CALL: K1AB | BAND: 20M", "band" matches the part at 13 with its colon at 17, giving "20M".
std::string LotwQso::Value(const std::string& name) const {
  std::string value;
  std::size_t start = 0;
  while (start < record.size()) {
    std::size_t end = record.find(" | ", start);
    if (end == std::string::npos) end = record.size();
    const std::size_t colon = record.find(": ", start);
    // The length test comes first: it keeps std::equal inside the record and stops "CALL" from
    // matching a longer field name.
    if (colon < end && colon - start == name.size() &&
        std::equal(name.begin(), name.end(), record.begin() + static_cast<std::ptrdiff_t>(start),
                   [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) ==
                                               std::toupper(static_cast<unsigned char>(b)); }))
      value = record.substr(colon + 2, end - colon - 2);
    start = end + 3;
  }
  return value;
}

std::vector<std::string> LotwResult::AcceptedContacts() const {
  // Drops separators before cutting to length: "2024-11-23" gives "20241123", and "120045" cut to
  // 4 gives "1200".
  auto digits = [](const std::string& text, std::size_t most) {
    std::string d;
    for (char c : text)
      if (std::isdigit(static_cast<unsigned char>(c)) && d.size() < most) d += c;
    return d;
  };
  std::vector<std::string> contacts;
  for (const LotwQso& q : qsos) {
    if (!q.accepted) continue;
    std::string call = q.Value("CALL");
    for (char& c : call) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    contacts.push_back(call + " " + digits(q.Value("QSO_DATE"), 8) + " " + digits(q.Value("TIME_ON"), 4));
  }
  std::sort(contacts.begin(), contacts.end());
  return contacts;
}

std::string LotwResult::Rejections() const {
  std::string text;
  if (!error.empty()) text += "file refused: " + error + "\n";
  for (const LotwQso& q : qsos)
    if (!q.accepted) text += "line " + std::to_string(q.line) + ": " + q.reason + " | " + q.record + "\n";
  return text;
}

bool LotwAvailable() { return std::string(LOTW_CHECK_PATH).size() > 0; }

LotwResult LotwValidate(LotwKind kind, const std::string& path) {
  LotwResult r;
  if (!LotwAvailable()) {
    r.error = "the LoTW checker was not built";
    return r;
  }
  testutil::RunResult run;
  try {
    run = testutil::RunProgram("", {LOTW_CHECK_PATH, kind == LotwKind::kAdif ? "adif" : "cabrillo", path});
  } catch (const std::exception& e) {
    r.error = e.what();
    return r;
  }
  r.output = run.output;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) ReadLine(line, r);
  // An error the checker reported itself is kept. The exit status matters only when no totals line
  // came.
  if (!r.ran && r.error.empty()) r.error = "the checker did not finish (exit " + std::to_string(run.status) + "): " + run.output;
  return r;
}
