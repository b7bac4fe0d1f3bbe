/*
 * Turns the word after "-c" in the option text into a contest code, or into one line saying what
 * is wrong with it. WithContestCode does the first before a run, trying the program's own contest
 * names and then the rules files; the warning functions do the second and share WhatIsWrong for
 * their advice. The first "-c" in the text is the one that counts, and ContestWord returns a view
 * into that text, which must outlive it. ConversionRules keeps the rules files of a run once read,
 * so its users here try what needs no files first. Nothing here prints: the caller adds the line
 * end.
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

// The id indexes the contest table directly, so callers rule out kNoContest first or count from 1
// to kContestCount.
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
  // The caller has made sure that "-c" is there: with none, c + 2 would wrap round to 1 and the
  // wrong text be read as the word.
  const std::size_t c = options.find("-c");
  const std::string_view word = FirstWord(options.substr(c + 2));
  // Nothing right after "-c": the next word may be the code meant. "-c CQWW" has its next word at
  // 3 and is told to give -cCQWW.
  if (word.empty()) {
    const std::size_t start = options.find_first_not_of(' ', c + 2);
    // With only blanks left, start is npos, which substr would throw on.
    const std::string_view next = start == std::string_view::npos ? std::string_view() : FirstWord(options.substr(start));
    if (const ContestId id = ContestForCode(Upper(next)); id != kNoContest)
      return Join({"the code must follow -c without a blank: give -c", CodeOf(id)});
    return Join({"-c is followed by no code: ", kGiveACode});
  }
  // The word as typed is known to be no code, so a match in upper case means that only the case
  // was wrong: "-ccqww" is told to give -cCQWW.
  if (const ContestId id = ContestForCode(Upper(word)); id != kNoContest)
    return Join({"contest codes are upper case: give -c", CodeOf(id)});
  if (const NamedContest named = ContestForName(word); named.contest != kNoContest)
    return Join({"\"", word, "\" is a contest's name in a log, not a code: give -c", CodeOf(named.contest)});
  return Join({"\"", word, "\" is no contest code: ", kGiveACode});
}

bool HasContestWord(std::string_view options) { return options.find("-c") != std::string_view::npos; }

}  // namespace

std::string ContestNeededLine(std::string_view options) {
  // Options without "-c" must leave here, as WhatIsWrong needs one.
  if (!HasContestWord(options)) return Join({"The log names no contest: ", kGiveACode});
  return Join({"The log names no contest, and ", WhatIsWrong(options)});
}

std::string GeneralLogWarning(std::string_view options) {
  // When "-c" ends the text, the substr starts at its very end and is empty, which is allowed;
  // WhatIsWrong then says that no code follows.
  if (!HasContestWord(options) || ContestForCode(options.substr(options.find("-c") + 2)) != kNoContest) return "";
  return Join({"Warning: the log names no contest and is converted as a general log; ", WhatIsWrong(options)});
}

std::string CodesTakenLine(const LogFile& output) {
  std::string codes;
  for (ContestId id = 1; id <= kContestCount; ++id) {
    if (!output.TakesContest(id)) continue;
    codes.append(codes.empty() ? "" : " ").append(CodeOf(id));
  }
  if (codes.empty()) return "This output takes a log of no contest";
  std::string line = "This output takes a log of one of these contests (-c<code>): ";
  line.append(codes);
  // A general log is asked about apart, since the loop starts at 1 and leaves kNoContest out.
  if (output.TakesContest(kNoContest)) line.append(", or a general log");
  return line;
}

std::string UnknownContestWarning(std::string_view options) {
  if (!HasContestWord(options) || ContestForCode(options.substr(options.find("-c") + 2)) != kNoContest) return "";
  return Join({"Warning: the log's own contest is used; ", WhatIsWrong(options)});
}

std::string CheckContestWordWarning(std::string_view options, const ContestRulesSet& rules) {
  if (!HasContestWord(options) || ContestWordIsCode(options) ||
      RulesOfContestWord(rules, ContestWord(options)).contest != nullptr)
    return "";
  return Join({"Warning: -c names no contest of the program or of its rules files, and a log that names none is "
               "checked as a general log; ",
               WhatIsWrong(options)});
}

std::string RulesContestWarning(std::string_view word, bool logNamesContest, bool cabrilloLog) {
  // The first piece ends with the opening quote and both last pieces begin with the closing one,
  // so the word stands quoted in each of the four combinations.
  return Join({logNamesContest ? "Warning: the log's own contest is used; \""
                               : "Warning: the log names no contest and is converted as a general log; \"",
               word,
               cabrilloLog ? "\" is a contest of the rules files, which a Cabrillo 3.0 output (.cbr) writes for a log "
                             "that is no Cabrillo log"
                           : "\" is a contest of the rules files, which only a Cabrillo 3.0 output (.cbr) writes"});
}

std::string_view ContestWord(std::string_view options) {
  const std::size_t c = options.find("-c");
  if (c == std::string_view::npos) return {};
  const std::string_view word = FirstWord(options.substr(c + 2));
  if (!word.empty()) return word;
  // Only blanks are skipped, so in "-c -v" the word is "-v".
  const std::size_t start = options.find_first_not_of(' ', c + 2);
  return start == std::string_view::npos ? std::string_view() : FirstWord(options.substr(start));
}

bool ContestWordIsCode(std::string_view options) {
  const std::size_t c = options.find("-c");
  return c != std::string_view::npos && ContestForCode(options.substr(c + 2)) != kNoContest;
}

NamedRules RulesOfContestWord(const ContestRulesSet& rules, std::string_view word) {
  // A name written with blanks ("RAC CANADA DAY") is one word of the
  // options only with '-' for them; both spellings are looked for.
  return word.empty() ? NamedRules{} : rules.FindByName(word);
}

ContestId ContestOfRules(const ContestRules& rules) {
  // The file's codes are tried in their order, and the first that equals a table code exactly,
  // case included, decides.
  for (const std::string& code : rules.codes)
    for (ContestId id = 1; id <= kContestCount; ++id)
      if (kContests[id].code == code) return id;
  return kNoContest;
}

ModeNumber ModeOfContestMode(ContestMode mode) {
  switch (mode) {
    case ContestMode::kCw: return kCW;
    case ContestMode::kSsb: return kSSB;
    case ContestMode::kAm: return kAM;
    case ContestMode::kFm: return kFM;
    case ContestMode::kRtty: return kRTTY;
    default: return kNoMode;
  }
}

std::string ContestWordWarning(std::string_view options, const LogFile& input, bool logNamesContest, bool toCabrillo3,
                               ConversionRules& rules) {
  const std::string_view word = ContestWord(options);
  // The order matters: rules.Get() may read the folders, so it is reached only for a word that is
  // there and is no code.
  if (!word.empty() && !ContestWordIsCode(options) && RulesOfContestWord(rules.Get(), word).contest != nullptr) {
    const bool cabrilloLog = !input.header.cabrilloTags.Empty();
    // Here the output takes the contest from the rules files itself, so the word is not ignored
    // and needs no warning.
    if (toCabrillo3 && !cabrilloLog) return {};
    return RulesContestWarning(word, logNamesContest, cabrilloLog);
  }
  return logNamesContest ? UnknownContestWarning(options) : GeneralLogWarning(options);
}

const ContestRulesSet& ConversionRules::Get() {
  // Later calls return the same set without reading again, so a change to the files during a run
  // is not seen.
  if (!set_) {
    set_.emplace();
    set_->LoadFolders(RulesFolders(userFolder_));
  }
  return *set_;
}

std::string WithContestCode(std::string_view options, ModeNumber& mode, ConversionRules& rules) {
  // Set first, so that each early return leaves a defined mode.
  mode = kNoMode;
  const std::string_view word = ContestWord(options);
  if (word.empty() || ContestWordIsCode(options)) return std::string(options);
  ContestId id = kNoContest;
  if (const NamedContest named = ContestForName(word); named.contest != kNoContest) {
    id = named.contest;
    mode = named.mode;
  } else if (const NamedRules found = RulesOfContestWord(rules.Get(), word); found.contest != nullptr) {
    id = ContestOfRules(*found.contest);
    // A name that allows several modes settles none, and mode stays kNoMode. The mode is kept even
    // if the contest turns out to have no code below.
    if (found.name != nullptr && found.name->modes.size() == 1) mode = ModeOfContestMode(found.name->modes.front());
  }
  if (id == kNoContest) return std::string(options);
  // The word, and the blanks between "-c" and it, make way for the code.
  const std::size_t c = options.find("-c");
  // The word is a view into options, so the pointer difference is its position. In "-c ARRL-SS-SSB
  // -v" it starts at 3 and is 11 long, so end is 14: "-c", the code and " -v" are joined.
  const std::size_t end = static_cast<std::size_t>(word.data() - options.data()) + word.size();
  return Join({options.substr(0, c + 2), CodeOf(id), options.substr(end)});
}

}  // namespace tarvune
