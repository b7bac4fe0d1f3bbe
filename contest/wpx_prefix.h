// The prefix of a call as the WPX rules count it: the letters and digits
// of the call's first part up to and including its digits ("K1", "WD8",
// "LY1000", "3DA0", "2E0"); the designator of a portable call in its place
// ("N8BJQ/W1" and "W1/N8BJQ": W1; "PA/N8BJQ": PA0, a designator without a
// digit getting a 0 after its second letter, or its only one); a /digit
// changing the number ("K1ABC/4": K4); a call without a digit 0 after its
// first two letters ("XEFTJW": XE0). The portable words /P /M /MM /AM /QRP
// (and /A /E /J /B /LH /QRPP) change nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvune {

struct WpxPrefix {
  char text[16] = {};
  uint8_t size = 0;  // 0: the call gives none (empty, or only portable words)
  std::string_view View() const { return std::string_view(text, size); }
};

// The call's prefix (letter case ignored: the prefix is upper case).
WpxPrefix WpxPrefixOf(std::string_view call);

// A call's parts between its slashes, the portable words left out: the
// call itself (the longest part that holds one: a letter, a digit and a
// letter after it), the designator of where it is worked from (another part
// with a letter: "KH6", "W1", "PA"), and the number of a /digit.
struct CallParts {
  std::string_view base, designator, number;
  bool maritime = false;  // signed /MM or /AM
};
// upperCall: the call in upper case (the parts point into it).
CallParts SplitCall(std::string_view upperCall);

// Whether a part between a call's slashes is a portable word that changes
// no prefix and no country (P, M, MM, AM, QRP...), letter case ignored.
bool IsPortableWord(std::string_view part);

}  // namespace tarvune
