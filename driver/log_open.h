// Opening a log of any format the program reads, for the check, the
// summary and the score (their LogOpener): the format found from the
// content, its reader made by the format table.
#pragma once

#include <string>

#include "contest/log_reference.h"

namespace tarvune {

// Finds the log's format from its content, opens it and reads the option
// words (a -c code for a log that names no contest). Prints nothing.
// Standard input ("-") is opened as its copy (StandardInputCopy).
OpenedLog OpenLogQuietly(const std::string& name, const std::string& options);
// The same, read once: a log whose header lines may follow its records
// (a Cabrillo log's tags) is read in one pass (LogFile::onePass).
OpenedLog OpenLogOnce(const std::string& name, const std::string& options);

}  // namespace tarvune
