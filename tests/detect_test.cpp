// Choosing the input format from name and first bytes, the output from the name.
#include <gtest/gtest.h>

#include <string>

#include "driver/format_selection.h"
#include "test_util.h"

using namespace tarvune;
using namespace testutil;

namespace {
// Overwrites bytes from pos on, padding with blanks first when the string is too short. It works
// on its own copy, so kBlank stays as it is and calls can be nested to set several marks, the
// innermost first.
std::string At(std::string bytes, std::size_t pos, const std::string& text) {
  if (bytes.size() < pos + text.size()) bytes.resize(pos + text.size(), ' ');
  bytes.replace(pos, text.size(), text);
  return bytes;
}
const std::string kBlank(80, ' ');
}  // namespace

TEST(InputTypeFor, NamesAndFirstBytes) {
  // Rows that share a name differ only in content, which shows what the bytes decide. "CT 9."
  // counts at byte 32 but not at byte 0, where the result is the 1 an empty .bin gets. In the
  // second tr.dat row the title takes 5 + 506 = 511 bytes and the line ends 6, so "Band" starts at
  // byte 518 and is found; in far.dat it starts at 558 and is not.
  struct Case {
    const char* name;
    std::string bytes;
    int type;
  } cases[] = {
      {"contest.BIN", At(kBlank, 32, "CT 9."), 3},
      {"contest.bin", At(kBlank, 32, "CT 8."), 2},
      {"contest.bin", At(kBlank, 32, "CT 7."), 1},
      {"contest.bin", At(kBlank, 0, "CT 9."), 1},
      {"contest.bin", "", 1},
      // The heading is looked for as far as it can stand after a title line
      // of 511 characters, which outranks a spot log's marks.
      {"tr.dat", At(At(At(kBlank, 0, "1"), 25, "-"), 39, "Z") + "Band    Date    Time  QSO#  Call", 4},
      {"tr.dat", "2024 " + std::string(506, 'X') + "\r\n\r\n\r\n Band    Date    Time  QSO#  Call worked", 4},
      {"far.dat", std::string(511 + 6 + 40, 'X') + " Band    Date    Time  QSO#  Call worked", 0},
      {"tr.dat", At(At(At(At(kBlank, 0, "1"), 25, "-"), 39, "Z"), 41, "Band    Date    Time  QSO#  Call"), 4},
      {"spots.dat", At(At(At(kBlank, 0, "7"), 25, "-"), 39, "Z"), 11},
      {"dxi.dat", At(kBlank, 0, "O"), 8},
      {"other.dat", kBlank, 0},
      {"na.qdf", "Z" + kBlank, 10},
      {"na.qdf", "P" + kBlank, 6},
      {"na.qdf", "d" + kBlank, 0},
      {"wrtc.log", At(At(At(kBlank, 22, "/"), 34, ":"), 8, "/"), 7},
      {"arrl.log", At(kBlank, 9, "/"), 13},
      {"arrl.log", "0123456/", 0},  // shorter than 11 bytes
      {"log.ADI", "", 12},
      {"log.Cab", "", 14},
      {"noextension", "anything", 0},
      {"log.adi.bak", "", 0},
      {"log.txt", kBlank, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.bytes);
    // A new directory for each case, since several cases write the same file name.
    TempDir dir;
    WriteFile(dir / c.name, c.bytes);
    EXPECT_EQ(InputTypeFor((dir / c.name).c_str()), c.type);
  }
}

// The results equal those of files that exist but carry no known mark: 1 for .bin, 0 for .dat.
TEST(InputTypeFor, MissingFilesAreTypedByNameAlone) {
  TempDir dir;
  EXPECT_EQ(InputTypeFor((dir / "missing.adi").c_str()), 12);
  EXPECT_EQ(InputTypeFor((dir / "missing.bin").c_str()), 1);
  EXPECT_EQ(InputTypeFor((dir / "missing.dat").c_str()), 0);
}

// No file is created here, as the name alone decides. The .qdf extension gives 0 although input
// files of that name have types.
TEST(OutputTypeFor, ExtensionsIgnoringCase) {
  struct Case {
    const char* name;
    int type;
  } cases[] = {
      {"contest.ADI", 12}, {"contest.Cab", 14}, {"contest.DBF", 5}, {"contest.bin", 2}, {"contest.dat", 4},
      {"contest.sdf", 9},  {"contest.log", 13}, {"contest.txt", 0}, {"contest", 0},     {"contest.qdf", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(OutputTypeFor(c.name), c.type) << c.name;
}
