// Steps of the conversion run that can refuse a file: each prints the
// message the console has always printed for it and, on the next line, what
// was refused and why (ReadProblem).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "driver/contest_option.h"
#include "logfile/log_file.h"

namespace tarvune {

// Whether the output the run writes is a Cabrillo 3.0 log (the --to word
// when given, else the name's extension): the one output that writes a
// contest by its rules file.
bool IsCabrillo3Output(const std::string& outputName, std::string_view outputFormat);

// For a Cabrillo 3.0 output of a log that is no Cabrillo log (the other
// outputs take nothing from here): what the contests' rules files say of
// its contest where the program's tables say nothing, given to the writer
// before its header (Cab3File::SetRulesContest). A contest known only from
// its file, found by the options' "-c" word (a name of the files), else by
// the log's CONTEST_ID (the ADIF header's, else the first record's; a
// CONTEST_ID no file knows keeps the generic layout under its own name);
// and for one of the program's contests whose mode its tables have no name
// for (a CQ WW log all on FT8), the name and layout the files give that
// mode. header is the copy the output is given: a "-c" name of the files
// replaces the log's contest there, and a CONTEST_ID a file gives as one
// of the program's contests ("NCCC-CQP") sets it. The rules files and the
// country list are read only when they can say something.
void GiveContestRules(LogFile& output, LogHeader& header, const QsoRecord& first, std::string_view options,
                      ConversionRules& rules);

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
