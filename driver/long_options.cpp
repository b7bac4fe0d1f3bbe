/*
 * Sorts the command words in one pass; a later --to= replaces an earlier one.
 */
#include "driver/long_options.h"

#include <string_view>

#include "logfile/option_words.h"

namespace tarvune {

CommandOptions ReadCommandOptions(int argc, const char* const* argv, int first) {
  CommandOptions options;
  for (int i = first; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    const std::string_view word = argv[i];
    if (word.starts_with(kLongOptionStart)) {
      // The size test guards the index after it: a bare "--to" is skipped, and "--to=adi" gives
      // "adi".
      if (word.starts_with(kOptionTo) && word.size() > kOptionTo.size() && word[kOptionTo.size()] == '=')
        options.outputFormat = word.substr(kOptionTo.size() + 1);
      continue;
    }
    options.text += word;
    options.text += ' ';
  }
  return options;
}

}  // namespace tarvune
