// Choosing the input and output formats from the file names (and the input's first bytes).
#pragma once

namespace tarvune {

// Type numbers shared by the input and output sides.
enum FormatType : int {
  kTypeNone = 0,
  kTypeCt = 1,
  kTypeCt8 = 2,
  kTypeCt9 = 3,
  kTypeTr = 4,
  kTypeDbase = 5,
  kTypeNa = 6,
  kTypeWrtc = 7,
  kTypeDxi = 8,
  kTypeSdf = 9,
  kTypeNa9 = 10,
  kTypeDxClus = 11,
  kTypeAdif = 12,
  kTypeArrl = 13,
  kTypeCabrillo = 14,   // Cabrillo 2.0 written, any Cabrillo read
  kTypeCabrillo3 = 15,  // Cabrillo 3.0 written, any Cabrillo read
};

int InputTypeFor(const char* inputName);
int OutputTypeFor(const char* outputName);

}  // namespace tarvune
