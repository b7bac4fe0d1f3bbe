// The commands that read logs without converting them: --check, --summary,
// --score and --report=FILE.html, for any number of logs, on -j N workers;
// and --contests, the list of the contests the rules files know.
#pragma once

namespace tarvune {

// Whether the words ask for one of these commands (--check, --summary,
// --score or --report=...).
bool IsLogCommand(int argc, const char* const* argv);

// Runs them: each log's lines in the order the logs were given, then the
// totals. Returns the exit status: 2 when a checked log has an error (or a
// log cannot be read, or a log to score has no rules file, or the report
// cannot be written), 1 for a command line it cannot take, else 0.
int RunLogCommand(int argc, const char* const* argv);

// Whether the words ask for the list of the contests' rules (--contests).
bool IsContestsCommand(int argc, const char* const* argv);

// Prints one line a Cabrillo CONTEST name the rules files know (the
// installed ones, TARVUNE_RULES's and --rules=DIR's), sorted by name: the
// name, its file and its modes; then a line for each problem of a file that
// did not load (FILE:LINE: what), and the totals. Returns 2 when a file did
// not load, 1 for a word it cannot take, else 0.
int RunContestsCommand(int argc, const char* const* argv);

}  // namespace tarvune
