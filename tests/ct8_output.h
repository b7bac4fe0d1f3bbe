// What the CT 8 writer produces, for comparing whole output files, and a
// helper that converts a fixture log with the built program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ct8_builder.h"
#include "test_util.h"

namespace testutil {

// The header the CT 8 writer stores for h: the layout plus the bytes it
// always sets.
inline std::vector<uint8_t> Ct8WrittenHeader(const Ct8Header& h) {
  std::vector<uint8_t> b = BuildCt8Header(h);
  b[719] = 1;
  b[825] = 0x20;
  b[826] = 0xF4;
  b[827] = 0x01;
  b[828] = 0x04;
  return b;
}

inline std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline std::string Ct8WrittenLog(const Ct8Header& h, const std::vector<Ct8Record>& records) {
  std::string out = AsText(Ct8WrittenHeader(h));
  for (const auto& r : records) out += AsText(BuildCt8Record(r));
  return out;
}

// Sets bytes of a built block, for fields the builders do not name.
inline void Poke(std::vector<uint8_t>& b, std::size_t offset, const std::vector<uint8_t>& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) b[offset + i] = bytes[i];
}

// Compares two files byte for byte; a failure names the sizes and the first
// offset that differs, with the bytes there.
inline testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  auto around = [at](const std::string& s) {
    std::string hex;
    for (std::size_t i = at; i < s.size() && i < at + 8; ++i) {
      char byte[4];
      std::snprintf(byte, sizeof byte, " %02X", static_cast<unsigned char>(s[i]));
      hex += byte;
    }
    return hex.empty() ? std::string(" (end)") : hex;
  };
  return testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                     << ", first difference at offset " << at << ":" << around(actual)
                                     << " instead of" << around(expected);
}

struct Conversion {
  RunResult run;
  std::string output;  // the output file, empty when none was written
  bool written;
};

// Writes log as inName in dir and converts it to outName.
inline Conversion Convert(const TempDir& dir, const std::string& inName, const std::vector<uint8_t>& log,
                          const std::vector<std::string>& options = {}, const std::string& outName = "out.bin") {
  WriteFile(dir / inName, log);
  std::vector<std::string> args{inName, outName};
  args.insert(args.end(), options.begin(), options.end());
  Conversion c{RunTarvune(dir, args), "", Exists(dir / outName)};
  if (c.written) c.output = ReadFile(dir / outName);
  return c;
}

// The console text of a run that converted n QSOs, or that refused its input.
inline std::string Completed(unsigned n) {
  return std::string(kBanner) + "Conversion Complete!\n\rProcessed " + std::to_string(n) + " QSO's\n\r";
}
// A run that stopped at a record it could not read, after n QSOs; why is
// the line that says where and what.
inline std::string ReadErrorAfter(unsigned n, const std::string& why) {
  return std::string(kBanner) + "Error reading input file\n\r" + why + "\n\rConversion Complete!\n\rProcessed " +
         std::to_string(n) + " QSO's\n\r";
}
// A run whose input was refused at its opening; why is the line after the
// message (empty: none).
inline std::string OpenError(const std::string& name, const std::string& why) {
  return std::string(kBanner) + "Error opening " + name + "\n\r" + (why.empty() ? "" : why + "\n\r");
}

}  // namespace testutil
