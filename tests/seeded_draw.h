// Small seeded draws shared by the property tests: a number in a range, a
// word from an alphabet, a call sign.
#pragma once

#include <random>
#include <string>

namespace testutil {

using Random = std::mt19937;

inline int Uniform(Random& random, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

// A word of lo to hi characters drawn from the given alphabet.
inline std::string Word(Random& random, const std::string& alphabet, int lo, int hi) {
  std::string w;
  for (int n = Uniform(random, lo, hi); n > 0; --n)
    w += alphabet[static_cast<std::size_t>(Uniform(random, 0, static_cast<int>(alphabet.size()) - 1))];
  return w;
}
inline const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline const std::string kDigits = "0123456789";
inline const std::string kLettersAndDigits = kLetters + kDigits;

// A call sign: prefix letters, a digit, suffix letters, maybe a portable part.
inline std::string CallSign(Random& random) {
  std::string call = Word(random, kLetters, 1, 2) + Word(random, kDigits, 1, 1) + Word(random, kLetters, 1, 3);
  if (Uniform(random, 0, 9) == 0) call += "/" + Word(random, kDigits, 1, 1);
  return call;
}

}  // namespace testutil
