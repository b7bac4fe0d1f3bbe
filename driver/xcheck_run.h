// dtarvune --xcheck LOG...|FOLDER --out=DIR [-j N] [-cCODE] [--rules=DIR]:
// every log of one contest read once, on N workers, then cross-checked
// (contest/cross_check.h); DIR (which must not exist) gets each log's
// report, qsos.csv, results.csv and results.html; the console a line for
// each log and the totals.
#pragma once

namespace tarvune {

// Whether the words ask for a cross-check (--xcheck).
bool IsCrossCheckCommand(int argc, const char* const* argv);

// Runs it. Returns the exit status: 1 for a command line it cannot take
// or an existing DIR, 2 when a log cannot be read or a file of DIR cannot
// be written, else 0.
int RunCrossCheckCommand(int argc, const char* const* argv);

}  // namespace tarvune
