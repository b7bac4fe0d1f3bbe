/*
 * Runs the program on a built one-QSO log and again on its own output, then requires both outputs
 * to match byte for byte; the input itself is not compared.
 */
#include <gtest/gtest.h>

#include "ct8_builder.h"
#include "test_util.h"

using namespace testutil;

TEST(Smoke, Ct8RoundTripIsByteIdentical) {
  TempDir dir;
  Ct8Header h;
  Ct8Record r;
  r.call = "DL1XYZ";
  r.exchange = "14";
  r.band = 4;
  r.word28 = 57;
  r.time = Ct8Time(2000, 1, 1, 12, 0);
  WriteFile(dir / "in.bin", BuildCt8Log(h, {r}));
  auto first = RunTarvune(dir, {"in.bin", "a.bin"});
  ASSERT_EQ(first.status, 0) << first.output;
  auto second = RunTarvune(dir, {"a.bin", "b.bin"});
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(ReadFile(dir / "a.bin"), ReadFile(dir / "b.bin"));
}
