// Logbooks into one: dtarvune --merge IN... OUT, in time order (or the
// --sort key's), with --dedupe folding the records of one QSO into one and
// --new-since leaving out what a log uploaded before holds; and a
// conversion with --sort, which is a merge of one log.
//
// The inputs need not be sorted. A first pass reads every input and keeps
// a small entry a record (its time, a hash of its call, band and mode
// group, where it stands, the --sort key's text); the entries are sorted
// and, for --dedupe and --new-since, matched. A second pass reads the
// inputs again, each once from its start, and writes the records in the
// entries' order: a record an input gives before the output wants it waits
// in a store of records, in memory up to a bound and beyond it in a
// temporary file. Logs in time order (as logbooks and contest logs are)
// wait for almost nothing; memory stays the entries' and the bound's,
// whatever the logs' size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/contest_option.h"
#include "logfile/contests.h"
#include "logfile/record_filter.h"

namespace tarvune {

// The window LoTW matches QSOs in: their times at most 30 minutes apart.
inline constexpr uint32_t kDefaultDedupeWindow = 30 * 60;

struct MergeRequest {
  std::vector<std::string> inputs;  // in order: the first log's values win
  std::string output;
  std::string outputFormat;  // the EXT of --to=EXT, "" for the name's
  std::string options;       // the short option words (-c, -n...), for every input and the output
  // The mode a "-c" name of a contest says ("-cCQ-WW-SSB", in options as
  // "-cCQWW": WithContestCode), kNoMode for none.
  ModeNumber nameMode = kNoMode;
  bool dedupe = false;
  uint32_t window = kDefaultDedupeWindow;  // seconds, both ends in
  std::string newSince;  // the log of --new-since=FILE, "" for none
  // A conversion with --sort: the conversion's messages, not the merge's.
  bool conversion = false;
};

// Runs the merge (or the sorted conversion); prints its messages on
// standard output and returns the exit status: 0, or 2 when an input
// cannot be read, the output cannot be written, or a record could not be
// written into it. rules: the contests' rules files (those of --rules=DIR
// too), for a "-c" name of theirs and a Cabrillo 3.0 output, as a
// conversion takes them.
int RunMerge(const MergeRequest& request, RecordChoices& choices, ConversionRules& rules);

// The --dedupe window's text ("30m", "90s", "1h": digits and a unit) in
// seconds; false when it is none.
bool ReadDedupeWindow(std::string_view text, uint32_t& seconds);

}  // namespace tarvune
