#include "driver/format_selection.h"

#include <array>
#include <cstring>
#include <string_view>

#include "logfile/file.h"
#include "logfile/text.h"

namespace tarvune {

int InputTypeFor(const char* inputName) {
  File probe;
  probe.Open(inputName, kInputMode);
  return probe.DetectType();
}

int OutputTypeFor(const char* outputName) {
  struct Row {
    std::string_view extension;
    int type;
  };
  static constexpr std::array<Row, 8> kOutputTypes{{
      {"bin", kTypeCt8}, {"dbf", kTypeDbase}, {"dat", kTypeTr}, {"sdf", kTypeSdf},
      {"log", kTypeArrl}, {"adi", kTypeAdif}, {"cab", kTypeCabrillo},
      {"cbr", kTypeCabrillo3},
  }};
  if (outputName == nullptr) return kTypeNone;
  const char* dot = std::strrchr(outputName, '.');
  if (dot == nullptr) return kTypeNone;
  for (const Row& row : kOutputTypes)
    if (EqualsNoCase(dot + 1, row.extension)) return row.type;
  return kTypeNone;
}

}  // namespace tarvune
