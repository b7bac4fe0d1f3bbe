// The type numbers of the formats, shared by the input and output sides:
// content detection gives an input type, the output name (or --to) an
// output type, and the factory tables map both to classes.
#pragma once

namespace tarvune {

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
  kTypeAdx = 16,        // ADIF's XML form
  kTypeCsv = 17,        // a table of ADIF fields, comma-separated
  kTypeTsv = 18,        // the same, tab-separated
  kTypeJson = 19,       // ADIF fields as a JSON object per record
};

}  // namespace tarvune
