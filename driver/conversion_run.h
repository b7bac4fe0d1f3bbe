// The conversion run: open both formats, pass the header, copy every QSO.
#pragma once

#include <cstdint>
#include <string>

#include "logfile/record_filter.h"

namespace tarvune {

// Exit statuses of the program.
constexpr int kExitSuccess = 0;
constexpr int kExitUsage = 1;
constexpr int kExitFailure = 2;

// Converts inputName into the new file outputName ("-": standard input and
// output); options is the option text, outputFormat the EXT of "--to=EXT"
// (empty: the output name's extension decides); choices what --where,
// --fields and --sort ask (nullptr: none); rulesFolder the DIR of
// --rules=DIR (empty: the installed rules files and TARVUNE_RULES's only).
// Prints its messages on standard output and returns the exit status.
int RunConversion(const std::string& inputName, const std::string& outputName, const std::string& options,
                  const std::string& outputFormat = {}, RecordChoices* choices = nullptr,
                  const std::string& rulesFolder = {});

// The lines after "Processed N QSO's" (each ended LF CR; "" for none): the
// QSOs --where left out, those the output could not hold, and those whose
// date, time, call or band is invalid. The last two fail the run.
std::string RecordCountLines(uint64_t leftOut, uint64_t skipped, uint64_t invalid);

}  // namespace tarvune
