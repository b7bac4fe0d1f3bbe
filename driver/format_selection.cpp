/*
 * Finds the type number of an input by looking at its content and of an output by its extension or
 * the format word; a null name or an output name without a dot gives kTypeNone.
 */
#include "driver/format_selection.h"

#include <cstring>

#include "logfile/content_detect.h"
#include "logfile/file.h"
#include "logfile/standard_input.h"

namespace tarvune {

int InputTypeFor(const char* inputName) {
  if (inputName == nullptr) return kTypeNone;
  // Standard input is looked at once, in the bytes kept for its reader.
  if (IsStandardStream(inputName)) return DetectInputType(StandardInputStart(), {});
  File probe;
  probe.Open(inputName, kInputMode);
  return probe.DetectType();
}

int OutputTypeFor(const char* outputName) {
  if (outputName == nullptr) return kTypeNone;
  // The last dot counts, so "log.old.adi" has the extension "adi".
  const char* dot = std::strrchr(outputName, '.');
  if (dot == nullptr) return kTypeNone;
  return OutputTypeOfExtension(dot + 1);
}

int OutputTypeFor(const char* outputName, std::string_view formatWord) {
  if (!formatWord.empty()) return OutputTypeOfExtension(formatWord);
  return OutputTypeFor(outputName);
}

}  // namespace tarvune
