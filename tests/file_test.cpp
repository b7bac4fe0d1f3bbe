// The end-of-input rules of File::Read and File::GetLine, opening modes and
// the extension rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "logfile/file.h"
#include "test_util.h"

using namespace tarvune;
using namespace testutil;

namespace {

struct LineCase {
  const char* name;
  std::string bytes;
  int bufferSize;
  std::vector<std::string> lines;  // what successive GetLine calls deliver
};

}  // namespace

TEST(FileGetLine, EndOfInputRules) {
  const LineCase cases[] = {
      {"last line without line feed", "one\ntwo", 80, {"one", "two"}},
      {"last line with line feed", "one\ntwo\n", 80, {"one", "two"}},
      {"carriage return kept", "one\r\ntwo\r\n", 80, {"one\r", "two\r"}},
      {"empty lines", "\n\nx\n", 80, {"", "", "x"}},
      {"line of exactly n-1 characters", "abcd\nef\n", 5, {"abcd", "", "ef"}},
      {"long line split", "abcdefghij\n", 5, {"abcd", "efgh", "ij"}},
      {"empty file", "", 80, {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "in.txt", c.bytes);
    File f;
    ASSERT_EQ(f.Open((dir / "in.txt").c_str(), kInputMode), 1);
    std::vector<char> buffer(static_cast<std::size_t>(c.bufferSize));
    for (const std::string& expected : c.lines) {
      ASSERT_EQ(f.GetLine(buffer.data(), c.bufferSize), 1);
      EXPECT_EQ(std::string(buffer.data()), expected);
      EXPECT_FALSE(f.AtEnd());
    }
    EXPECT_EQ(f.GetLine(buffer.data(), c.bufferSize), 0);
    EXPECT_EQ(std::string(buffer.data()), "");
    EXPECT_TRUE(f.AtEnd());
    // Once at the end, every further call fails the same way.
    EXPECT_EQ(f.GetLine(buffer.data(), c.bufferSize), 0);
    EXPECT_TRUE(f.AtEnd());
  }
}

TEST(FileRead, ShortReadSetsEndOfInput) {
  TempDir dir;
  WriteFile(dir / "in.bin", std::string(120, 'x'));
  File f;
  ASSERT_EQ(f.Open((dir / "in.bin").c_str(), kInputMode), 1);
  char block[50];
  EXPECT_EQ(f.Read(block, 50), 1);
  EXPECT_EQ(f.Read(block, 50), 1);
  EXPECT_FALSE(f.AtEnd());
  EXPECT_EQ(f.endOfInput, 0);
  EXPECT_EQ(f.Read(block, 50), 0);
  EXPECT_EQ(f.endOfInput, 1);
  EXPECT_TRUE(f.AtEnd());
  EXPECT_EQ(f.Read(block, 50), 0);
}

TEST(FileOpen, OutputNeverReplacesAnExistingFile) {
  TempDir dir;
  WriteFile(dir / "out.bin", "keep me");
  File f;
  EXPECT_EQ(f.Open((dir / "out.bin").c_str(), kOutputMode), 0);
  EXPECT_EQ(ReadFile(dir / "out.bin"), "keep me");

  File g;
  ASSERT_EQ(g.Open((dir / "new.bin").c_str(), kOutputMode), 1);
  EXPECT_EQ(g.Write("abc", 3), 1);
  g.Close();
  EXPECT_FALSE(g.WriteFailed());
  EXPECT_EQ(ReadFile(dir / "new.bin"), "abc");
}

// A directory is refused in every mode, as a file that is not there would
// be: for reading it is looked at first (its reads would only fail), for
// writing the system refuses it.
TEST(FileOpen, DirectoryRefusedInEveryMode) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  const struct {
    const char* name;
    unsigned mode;
  } cases[] = {
      {"input", kInputMode},
      {"exclusive output", kOutputMode},
      {"output", kModeOut | kModeBinary},
      {"input and output", kModeIn | kModeOut | kModeBinary},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    File f;
    EXPECT_EQ(f.Open((dir / "sub").c_str(), c.mode), 0);
    EXPECT_TRUE(f.fail());
    char byte;
    EXPECT_EQ(f.Read(&byte, 1), 0);
    EXPECT_EQ(f.Write("x", 1), 0);
    f.Close();
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
  }
}

TEST(FileOpen, MissingInputAndNullName) {
  TempDir dir;
  File f;
  EXPECT_EQ(f.Open((dir / "missing.adi").c_str(), kInputMode), 0);
  ASSERT_NE(f.Extension(), nullptr);
  EXPECT_STREQ(f.Extension(), "adi");
  File g;
  EXPECT_EQ(g.Open(nullptr, kInputMode), 0);
  EXPECT_EQ(g.Extension(), nullptr);
}

TEST(FileExtension, TextAfterTheLastDot) {
  struct Case {
    const char* name;
    const char* extension;  // nullptr: none
  } cases[] = {
      {"contest.adi", "adi"},
      {"c:\\logs.old\\contest", "old\\contest"},
      {"contest", nullptr},
      {"log.adi.bak", "bak"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File f;
    f.Open(c.name, kInputMode);
    if (c.extension == nullptr) EXPECT_EQ(f.Extension(), nullptr);
    else EXPECT_STREQ(f.Extension(), c.extension);
  }
}
