/*
 * Runs a Python reader on a dBase file and turns the tab-separated lines it prints into a
 * DbfTable. DbfRead starts the process through RunReader and cuts each line with SplitTabs; Value
 * then finds a cell by its field name. The flag ran turns true only on a count line from a run
 * that exited with 0; otherwise error holds the reason.
 */
#include "dbf_check.h"

#include <algorithm>
#include <exception>
#include <sstream>

namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kReaderMissing = 3;

// An empty field at the end of a line is dropped: "record\t5\t" gives two fields, not three. A row
// can thus be shorter than the field list, which Value checks before it indexes.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
  return fields;
}

testutil::RunResult RunReader(const std::string& path) {
  try {
    return testutil::RunProgram("", {kPython, DBF_READ_SCRIPT, path});
  } catch (const std::exception& e) {
    // -1 differs from kReaderMissing, so DbfRead reports the exception's text as a failed run.
    return {-1, e.what()};
  }
}

}  // namespace

std::string DbfTable::Value(std::size_t i, const std::string& field) const {
  auto at = std::find(fields.begin(), fields.end(), field);
  if (i >= records.size() || at == fields.end()) return "";
  const std::size_t column = static_cast<std::size_t>(at - fields.begin());
  return column < records[i].size() ? records[i][column] : "";
}

bool DbfreadAvailable() {
  static const bool available = testutil::RunProgram("", {kPython, "-c", "import dbfread"}).status == 0;
  return available;
}

DbfTable DbfRead(const std::string& path) {
  DbfTable t;
  testutil::RunResult run = RunReader(path);
  if (run.status == kReaderMissing) {
    t.error = "dbfread is not installed";
    return t;
  }
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f = SplitTabs(line);
    if (f.empty()) continue;
    const std::vector<std::string> values(f.begin() + 1, f.end());
    if (f[0] == "fields") t.fields = values;
    else if (f[0] == "record") t.records.push_back(values);
    else if (f[0] == "count") t.ran = run.status == 0;
  }
  if (!t.ran) t.error = "dbfread failed (exit " + std::to_string(run.status) + "): " + run.output;
  return t;
}
