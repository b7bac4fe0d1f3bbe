// Builds the C++ tables of ADIF's mode, submode and contest ID
// enumerations from the tab-separated tables beside this file:
//   adif_tables_gen DIR OUTPUT.inc
// Each table's first line names its columns; the first column is the value,
// the last one "true" for a value that is read but never written.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<std::string>> ReadTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    std::exit(1);
  }
  std::vector<std::vector<std::string>> rows;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      continue;
    }
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = line.find('\t', start);
      cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    rows.push_back(cells);
  }
  return rows;
}

// The value as a C++ string literal (the tables' values are plain ASCII
// without quotes or backslashes; anything else is escaped anyway).
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c < 0x20 || c > 0x7e) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

bool ImportOnly(const std::vector<std::string>& row) { return row.size() > 1 && row.back() == "true"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: adif_tables_gen DIR OUTPUT.inc\n";
    return 2;
  }
  const std::string dir = argv[1];
  const auto modes = ReadTable(dir + "/mode.tsv");
  const auto submodes = ReadTable(dir + "/submode.tsv");
  const auto contests = ReadTable(dir + "/contest_id.tsv");
  std::ostringstream out;
  out << "// Generated from formats/adif/tables/*.tsv by adif_tables_gen; do not edit.\n";
  out << "inline constexpr AdifModeRow kAdifModeRows[] = {\n";
  for (const auto& r : modes) out << "    {" << Literal(r[0]) << ", " << (ImportOnly(r) ? "true" : "false") << "},\n";
  out << "};\n";
  out << "inline constexpr AdifSubmodeRow kAdifSubmodeRows[] = {\n";
  for (const auto& r : submodes)
    out << "    {" << Literal(r[0]) << ", " << Literal(r.size() > 1 ? r[1] : "") << ", "
        << (ImportOnly(r) ? "true" : "false") << "},\n";
  out << "};\n";
  out << "inline constexpr AdifContestRow kAdifContestRows[] = {\n";
  for (const auto& r : contests) out << "    {" << Literal(r[0]) << ", " << (ImportOnly(r) ? "true" : "false") << "},\n";
  out << "};\n";
  // Written only when it changes, so that a rebuild does not recompile.
  const std::string text = out.str();
  {
    std::ifstream old(argv[2]);
    std::stringstream have;
    have << old.rdbuf();
    if (old && have.str() == text) return 0;
  }
  std::ofstream file(argv[2]);
  file << text;
  return file ? 0 : 1;
}
