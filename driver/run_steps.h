// Steps of the conversion run that can refuse a file: each prints the
// message the console has always printed for it and, on the next line, what
// was refused and why (ReadProblem).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "logfile/log_file.h"

namespace tarvune {

// Chooses the input's format from its first bytes and opens it. When that
// fails: "File type or contest not implemented!" (no format fits) or "Error
// opening NAME", then the line that says why (no such file, permission
// denied, a folder, empty, what the reader refused); nullptr. onePass asks
// the reader to read the file once (LogFile::onePass).
std::unique_ptr<LogFile> OpenInputLog(const std::string& inputName, bool onePass = false);

// Chooses the output's format (the --to word when given, else the name's
// extension) and creates the output. When that fails: "File type not
// implemented!" or "Output file could not be opened", then the line that
// says why (the name exists, a folder, no permission...); nullptr, and
// nothing printed when quiet.
std::unique_ptr<LogFile> OpenOutputLog(const std::string& outputName, std::string_view outputFormat,
                                       bool quiet = false);

// The line after "Error reading input file": where and what the reader
// refused.
void PrintReadProblem(const LogFile& input, const std::string& inputName);

// Removes the output the run created (never standard output): for a run
// that wrote no QSO, so that no output is left behind to look like a log.
void RemoveOutput(const std::string& outputName);

// While the output is standard output, the console's messages go to
// standard error. Called before anything is printed.
void SendConsoleToStandardError();

}  // namespace tarvune
