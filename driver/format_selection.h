// Choosing the input format from the file's first bytes (its name breaking
// ties), and the output format from the output name or the --to word.
#pragma once

#include <string_view>

#include "logfile/format_types.h"

namespace tarvune {

// The input type of a file ("-": standard input): DetectInputType of its
// first bytes and its name's extension.
int InputTypeFor(const char* inputName);
// The output type of a name's extension (OutputTypeOfExtension).
int OutputTypeFor(const char* outputName);
// The same, but the format word of "--to=EXT" decides when it is given.
int OutputTypeFor(const char* outputName, std::string_view formatWord);

}  // namespace tarvune
