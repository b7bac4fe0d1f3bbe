// The commands that read logs without converting them: --check, --summary
// and --report=FILE.html, for any number of logs, on -j N workers.
#pragma once

namespace tarvune {

// Whether the words ask for one of these commands (--check, --summary or
// --report=...).
bool IsLogCommand(int argc, const char* const* argv);

// Runs them: each log's lines in the order the logs were given, then the
// totals. Returns the exit status: 2 when a checked log has an error (or a
// log cannot be read, or the report cannot be written), 1 for a command
// line it cannot take, else 0.
int RunLogCommand(int argc, const char* const* argv);

}  // namespace tarvune
