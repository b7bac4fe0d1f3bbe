/*
 * Sorts the command line's words into a CommandOptions. A word with the long-option start is
 * matched by name and its value stored; the others go through one OptionWords, which remembers
 * between words what argument the last short option still awaits, so they must reach it in order.
 * What it accepts gathers in the text, while a merge's file names are kept apart. Nothing is
 * printed here: the first unknown word and the first problem are left in the result for the
 * caller.
 */
#include "driver/long_options.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "logfile/option_words.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

bool IsNumber(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a long word is one the program knows; "--to=EXT" gives EXT.
bool KnownLongOption(std::string_view word, std::string& outputFormat) {
  // "--to=adi" gives "adi"; the size test leaves a "--to=" without its EXT unknown, and
  // outputFormat untouched.
  if (word.starts_with(kOptionTo) && word.size() > kOptionTo.size() + 1 && word[kOptionTo.size()] == '=') {
    outputFormat = word.substr(kOptionTo.size() + 1);
    return true;
  }
  if (word == kOptionLongHelp || word == kOptionVersion || word == kOptionCheck || word == kOptionSummary ||
      word == kOptionScore)
    return true;
  if (!RulesFolderOf(word).empty()) return true;
  return word.starts_with(kOptionReport) && word.size() > kOptionReport.size() + 1 && word[kOptionReport.size()] == '=';
}

// The text after "NAME=" of a word "NAME=TEXT", or nullopt when the word
// is not of that name (text may be empty).
std::optional<std::string_view> ValueOf(std::string_view word, std::string_view name) {
  // The '=' must follow the name at once, so "--fieldset" is no "--fields". "--fields=" gives an
  // empty text rather than nullopt, which lets the caller report the missing list.
  if (!word.starts_with(name) || word.size() <= name.size() || word[name.size()] != '=') return std::nullopt;
  return word.substr(name.size() + 1);
}

// "LIST" added to a comma-separated list.
void AddToList(std::string& list, std::string_view more) {
  if (!list.empty()) list += ',';
  list += more;
}

}  // namespace

bool HasWord(int argc, const char* const* argv, std::string_view word) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] != nullptr && argv[i] == word) return true;
  return false;
}

bool IsMergeCommand(int argc, const char* const* argv) { return HasWord(argc, argv, kOptionMerge); }

std::string_view RulesFolderOf(std::string_view word) {
  if (!word.starts_with(kOptionRules) || word.size() <= kOptionRules.size() + 1 || word[kOptionRules.size()] != '=') return {};
  return word.substr(kOptionRules.size() + 1);
}

bool OptionWords::Take(std::string_view word) {
  // An empty word leaves expect_ as it was, so a "4" two blanks after -j is still its number.
  if (word.empty()) return true;
  const Expect expected = expect_;
  // Reset before the switch: a word that does not fit the awaited argument breaks out and is
  // judged as an option itself, and TakeOption may then set a new expectation.
  expect_ = Expect::kOption;
  switch (expected) {
    case Expect::kCommentEnd:
      // Of the words -n, "good, band and today", the second opens the comment, the third keeps
      // this state and the last one's quote ends it.
      if (word.find('"') == std::string_view::npos) expect_ = Expect::kCommentEnd;
      return true;
    case Expect::kComment:
      if (word[0] != '"') break;
      if (word.find('"', 1) == std::string_view::npos) expect_ = Expect::kCommentEnd;
      return true;
    case Expect::kContestCode:
      if (word[0] != '-') return true;
      break;
    case Expect::kJobs:
      // Only the digits are checked, not the range; a word that is no number may still be an
      // option.
      if (IsNumber(word)) return true;
      break;
    case Expect::kOption:
      break;
  }
  return TakeOption(word);
}

bool OptionWords::TakeOption(std::string_view word) {
  if (word == kOptionNumericBand || word == kOptionFrequency || word == kOptionQsoNumber ||
      word == kOptionApproachTime || word == kOptionVerbose || EqualsNoCase(word, kOptionHelp))
    return true;
  if (word.starts_with(kOptionContest)) {
    if (word == kOptionContest) expect_ = Expect::kContestCode;
    return true;
  }
  if (word == kOptionComment) {
    expect_ = Expect::kComment;
    return true;
  }
  if (word.starts_with(kOptionComment) && word.size() > kOptionComment.size() && word[kOptionComment.size()] == '"') {
    // The search starts past the opening quote, which would otherwise be found as its own end.
    if (word.find('"', kOptionComment.size() + 1) == std::string_view::npos) expect_ = Expect::kCommentEnd;
    return true;
  }
  if (word == kOptionJobs) {
    expect_ = Expect::kJobs;
    return true;
  }
  return word.starts_with(kOptionJobs) && IsNumber(word.substr(kOptionJobs.size()));
}

std::string_view OptionWords::TakeArgument(std::string_view argument) {
  std::string_view unknown;
  for (std::size_t from = 0; from <= argument.size();) {
    // The last word has no blank after it: min turns npos into the argument's end, and from then
    // passes it and ends the loop.
    const std::size_t blank = std::min(argument.find(' ', from), argument.size());
    // Take stands first in the test so that it runs for every word, even after an unknown one;
    // expect_ is then right for the next argument.
    if (const std::string_view word = argument.substr(from, blank - from); !Take(word) && unknown.empty()) unknown = word;
    from = blank + 1;
  }
  return unknown;
}

CommandOptions ReadCommandOptions(int argc, const char* const* argv, int first, bool merge) {
  CommandOptions options;
  OptionWords words;
  auto refuse = [&](std::string_view word) {
    if (options.unknown.empty()) options.unknown = word;
  };
  auto problem = [&](std::string text) {
    if (options.problem.empty()) options.problem = std::move(text);
  };
  for (int i = first; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    const std::string_view word = argv[i];
    // Long words never reach OptionWords, so an awaited argument stays awaited: in "-j --sort=BAND
    // 4" the 4 is still the number of -j.
    if (word.starts_with(kLongOptionStart)) {
      if (word == kOptionWhere) {
        // The next word is the expression whatever it begins with, and ++i keeps the loop from
        // reading it again as an option.
        if (i + 1 < argc && argv[i + 1] != nullptr) options.where.emplace_back(argv[++i]);
        else problem("--where: give the expression after it: --where \"band=20m and mode=CW\"");
      } else if (const auto where = ValueOf(word, kOptionWhere)) {
        options.where.emplace_back(*where);
      } else if (const auto fields = ValueOf(word, kOptionFields)) {
        if (fields->empty()) problem("--fields=: give the fields' names, e.g. --fields=CALL,QSO_DATE,BAND");
        AddToList(options.fields, *fields);
      } else if (const auto sort = ValueOf(word, kOptionSort)) {
        if (sort->empty()) problem("--sort=: give the fields' names, e.g. --sort=QSO_DATE,TIME_ON");
        AddToList(options.sort, *sort);
      } else if (word == kOptionMerge || word == kOptionDedupe || ValueOf(word, kOptionDedupe) ||
                 ValueOf(word, kOptionNewSince)) {
        if (!merge) {
          problem(std::string(word) + ": only with --merge (dtarvune --merge IN... OUT)");
        } else if (word == kOptionDedupe) {
          options.dedupe = true;
        } else if (const auto window = ValueOf(word, kOptionDedupe)) {
          options.dedupe = true;
          options.dedupeWindow = *window;
          if (window->empty()) problem("--dedupe=: give the window, e.g. --dedupe=2m (90s, 2m, 1h)");
        } else if (const auto since = ValueOf(word, kOptionNewSince)) {
          options.newSince = *since;
          if (since->empty()) problem("--new-since=: give the log uploaded before: --new-since=FILE");
        }
      } else if (const std::string_view folder = RulesFolderOf(word); !folder.empty()) {
        options.rules = folder;
      } else if (!KnownLongOption(word, options.outputFormat)) {
        refuse(word);
      }
      continue;
    }
    if (const std::string_view unknown = words.TakeArgument(word); !unknown.empty()) {
      // A merge's file is a word OptionWords did not claim: after -j a "4" is the number, not a
      // file. "my log.adi" fails at "my" but is kept whole.
      if (merge && (word == "-" || word[0] != '-')) {
        options.files.emplace_back(word);
        continue;
      }
      refuse(unknown);
    }
    options.text += word;
    options.text += ' ';
  }
  return options;
}

}  // namespace tarvune
