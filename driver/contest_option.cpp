/*
 * Builds the message lines about the contest option of a run, for logs, options and outputs that
 * do not fit together. Nothing is printed here: each public function returns a line without a line
 * end, and the caller adds that and prints it. Three of them share one diagnosis of the "-c" word,
 * which they start only after finding "-c" in the options; the fourth lists the codes that an
 * output accepts.
 */
#include "driver/contest_option.h"

#include <initializer_list>

#include "logfile/contest_names.h"
#include "logfile/contests.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

constexpr std::string_view kGiveACode = "give one of the codes that 'dtarvune -h' lists, e.g. -cCQWW";

// The word at the start of text, up to the first blank.
std::string_view FirstWord(std::string_view text) { return text.substr(0, text.find(' ')); }

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

std::string_view CodeOf(ContestId id) { return kContests[id].code; }

// The pieces one after the other (built by appending: g++ 12 warns falsely
// about chains of string additions).
std::string Join(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

// What is wrong with the "-c" word (the options hold one that is no code),
// and the code meant when it can be told.
std::string WhatIsWrong(std::string_view options) {
  // "-c" must be present: without it find gives npos, and c + 2 would wrap round to 1. For "-v
  // -cww" c is 3, so the word starts at 5 and is "ww".
  const std::size_t c = options.find("-c");
  const std::string_view word = FirstWord(options.substr(c + 2));
  if (word.empty()) {
    // With "-c CQWW" the word is empty because a blank follows at once, so the next word is tried
    // as the code. With "-c" at the very end start is npos and next stays empty.
    const std::size_t start = options.find_first_not_of(' ', c + 2);
    const std::string_view next = start == std::string_view::npos ? std::string_view() : FirstWord(options.substr(start));
    if (const ContestId id = ContestForCode(Upper(next)); id != kNoContest)
      return Join({"the code must follow -c without a blank: give -c", CodeOf(id)});
    return Join({"-c is followed by no code: ", kGiveACode});
  }
  if (const ContestId id = ContestForCode(Upper(word)); id != kNoContest)
    return Join({"contest codes are upper case: give -c", CodeOf(id)});
  if (const NamedContest named = ContestForName(word); named.contest != kNoContest)
    return Join({"\"", word, "\" is a contest's name in a log, not a code: give -c", CodeOf(named.contest)});
  return Join({"\"", word, "\" is no contest code: ", kGiveACode});
}

bool HasContestWord(std::string_view options) { return options.find("-c") != std::string_view::npos; }

}  // namespace

std::string ContestNeededLine(std::string_view options) {
  if (!HasContestWord(options)) return Join({"The log names no contest: ", kGiveACode});
  return Join({"The log names no contest, and ", WhatIsWrong(options)});
}

std::string GeneralLogWarning(std::string_view options) {
  // The test for "-c" comes first because the substr after it relies on find having a hit.
  if (!HasContestWord(options) || ContestForCode(options.substr(options.find("-c") + 2)) != kNoContest) return "";
  return Join({"Warning: the log names no contest and is converted as a general log; ", WhatIsWrong(options)});
}

std::string CodesTakenLine(const LogFile& output) {
  std::string codes;
  // Starts at 1 because a general log is no row of this list; it is asked for separately below.
  for (ContestId id = 1; id <= kContestCount; ++id) {
    if (!output.TakesContest(id)) continue;
    codes.append(codes.empty() ? "" : " ").append(CodeOf(id));
  }
  if (codes.empty()) return "This output takes a log of no contest";
  std::string line = "This output takes a log of one of these contests (-c<code>): ";
  line.append(codes);
  if (output.TakesContest(kNoContest)) line.append(", or a general log");
  return line;
}

std::string UnknownContestWarning(std::string_view options) {
  if (!HasContestWord(options) || ContestForCode(options.substr(options.find("-c") + 2)) != kNoContest) return "";
  return Join({"Warning: the log's own contest is used; ", WhatIsWrong(options)});
}

}  // namespace tarvune
