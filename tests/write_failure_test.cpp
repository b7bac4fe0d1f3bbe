// A failed write to the output is reported: the run prints "Error writing
// output file" after the completion message and exits 2. The program runs
// under a file-size limit with SIGXFSZ ignored (an ignored signal is
// inherited through exec), so a write past the limit fails with EFBIG instead
// of killing the process: the way a full disk looks to the program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ct8_builder.h"
#include "driver/format_table.h"
#include "fuzz/conversion_harness.h"
#include "test_util.h"

using namespace testutil;

namespace {

// Runs dtarvune in dir with a file-size limit of `blocks` (the shell's
// ulimit -f unit, 512 bytes in a POSIX shell), or none when blocks is 0.
// With ignoreXfsz false the program is left to deal with the signal itself.
RunResult RunLimited(const TempDir& dir, int blocks, const std::string& input, const std::string& output,
                     bool ignoreXfsz = true) {
  std::string inner = ignoreXfsz ? "trap '' XFSZ; " : "";
  if (blocks > 0) inner += "ulimit -f " + std::to_string(blocks) + "; ";
  inner += "exec '" + std::string(DTARVUNE_PATH) + "' '" + input + "' '" + output + "'";
  const std::string command = "cd '" + dir.path().string() + "' && sh -c \"" + inner + "\" </dev/null 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {-1, "cannot run"};
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
  const int raw = ::pclose(pipe);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text};
}

// A CT 8 log of the given CT contest code (0 CQ WW, 3 ARRL DX).
std::vector<uint8_t> ContestLog(int records, uint8_t contestCode = 0) {
  Ct8Header h;
  h.contestCode = contestCode;
  std::vector<Ct8Record> rs(static_cast<std::size_t>(records));
  for (int i = 0; i < records; ++i) {
    Ct8Record& r = rs[static_cast<std::size_t>(i)];
    r.call = i % 2 ? "DL1XYZ" : "JA1ABC";
    r.exchange = i % 2 ? "14" : "25";
    r.band = static_cast<uint8_t>(1 + i % 6);
    r.word28 = 57;
    r.time = Ct8Time(2003, 11, 29, i / 60 % 24, i % 60);
  }
  return BuildCt8Log(h, rs);
}

}  // namespace

// Each writer that exists, with the limit met while the run is writing (a
// log far bigger than the stream's buffer) and only when the file is closed
// (a log that fits in the buffer, flushed at the end).
TEST(WriteFailure, FileSizeLimitIsReportedByEveryWriter) {
  struct Case {
    int records;
    int blocks;
  } cases[] = {{4000, 16}, {100, 2}};
  for (const auto& writer : tarvune::fuzzing::kWriterTargets) {
    if (!tarvune::NewOutputFormat(writer.type)) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(writer.extension) + " with " + std::to_string(c.records) + " QSOs");
      TempDir dir;
      const std::string name = "out." + std::string(writer.extension);

      // Without the limit the same conversion succeeds and writes more than
      // the limit lets through, so the limit is what fails the run below.
      // A writer without a layout for CQ WW (the ARRL text log) gets ARRL DX.
      RunResult free;
      for (uint8_t code : {0, 3}) {
        WriteFile(dir / "in.bin", ContestLog(c.records, code));
        std::filesystem::remove(dir / ("free-" + name));
        free = RunLimited(dir, 0, "in.bin", "free-" + name);
        if (free.output.find("Contest not supported by output file") == std::string::npos) break;
      }
      ASSERT_EQ(free.status, 0) << free.output;
      ASSERT_EQ(free.output.find("Error writing"), std::string::npos) << free.output;
      ASSERT_GT(std::filesystem::file_size(dir / ("free-" + name)), 1024u * c.blocks);

      RunResult run = RunLimited(dir, c.blocks, "in.bin", name);
      EXPECT_EQ(run.status, 2) << run.output;
      const std::string done = "Conversion Complete!\n\rProcessed " + std::to_string(c.records) + " QSO's\n\r";
      EXPECT_EQ(run.output.rfind(kBanner + done, 0), 0u) << run.output;
      const std::string tail = "Error writing output file\n\r";
      ASSERT_GE(run.output.size(), tail.size());
      EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail) << run.output;
    }
  }
}

// A limit the whole output fits under is no failure.
TEST(WriteFailure, OutputWithinTheLimitSucceeds) {
  TempDir dir;
  // A CT 8 log of 1024 + 50 x 82 bytes = 5124 bytes is copied to the same
  // size; 11 blocks of at least 512 bytes hold it.
  WriteFile(dir / "in.bin", ContestLog(82));
  RunResult run = RunLimited(dir, 11, "in.bin", "out.bin");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, std::string(kBanner) + "Conversion Complete!\n\rProcessed 82 QSO's\n\r");
  EXPECT_EQ(std::filesystem::file_size(dir / "out.bin"), 5124u);
}

// The program itself ignores SIGXFSZ and SIGPIPE: a file-size limit and a
// console pipe closed early are write failures that the run reports (as
// far as the console still takes it) with status 2, not signals that end it
// with the output half written.
TEST(WriteFailure, SignalsOfFailedWritesDoNotEndTheRun) {
  TempDir dir;
  WriteFile(dir / "in.bin", ContestLog(100));
  RunResult limited = RunLimited(dir, 2, "in.bin", "limited.bin", false);
  EXPECT_EQ(limited.status, 2) << limited.output;
  EXPECT_EQ(limited.output, std::string(kBanner) +
                                "Conversion Complete!\n\rProcessed 100 QSO's\n\rError writing output file\n\r");

  // Enough verbose lines to fill the pipe after the reader has gone.
  WriteFile(dir / "big.bin", ContestLog(20000));
  RunResult free = RunTarvune(dir, {"big.bin", "free.adi"});
  ASSERT_EQ(free.status, 0) << free.output;
  const std::string command = "cd '" + dir.path().string() + "' && { '" + std::string(DTARVUNE_PATH) +
                              "' big.bin piped.adi -v; echo $? > status; } </dev/null | head -1 >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFile(dir / "status"), "2\n");
  EXPECT_EQ(ReadFile(dir / "piped.adi"), ReadFile(dir / "free.adi"));
}
