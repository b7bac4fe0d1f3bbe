// The end-of-input rules of File::Read and File::GetLine, opening modes and
// the extension rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

namespace {

// Lines of the given lengths (cycled until the text holds at least size
// bytes), of letters, each ended by end.
std::string LinesOf(std::initializer_list<std::size_t> lengths, std::size_t size, const std::string& end) {
  std::string text;
  for (std::size_t i = 0; text.size() < size; ++i) {
    const std::size_t n = lengths.begin()[i % lengths.size()];
    for (std::size_t k = 0; k < n; ++k) text += static_cast<char>('a' + (i + k) % 26);
    text += end;
  }
  return text;
}

// The text of a line as GetLine gives it as a C string: up to its first NUL.
std::string UpToNul(std::string_view line) { return std::string(line.substr(0, line.find('\0'))); }

}  // namespace

// Lines taken in place by PeekLine, with GetLine reading those it does not
// give (too long, or not whole in the read buffer), come out exactly as
// GetLine alone gives them: across the 64-byte blocks of the line feed map
// and the ends of the 64 KiB read buffer, with carriage returns, NULs, no
// line feed at the end, and lines of the limit and beyond.
TEST(FilePeekLine, GivesTheLinesGetLineGives) {
  struct PeekCase {
    const char* name;
    std::string bytes;
    std::size_t maxChars;
    bool peeks;  // whether PeekLine gives some of the lines
  };
  std::string withNuls = LinesOf({5, 70, 3}, 1000, "\r\n");
  for (std::size_t i = 7; i < withNuls.size(); i += 41) withNuls[i] = '\0';
  const std::string exact = LinesOf({99}, 65536, "\n").substr(0, 65535) + "\n";
  const PeekCase cases[] = {
      {"lines about the map's blocks", LinesOf({0, 1, 62, 63, 64, 65, 126, 127, 128, 129, 200}, 150000, "\n"), 4095, true},
      {"carriage return line ends", LinesOf({40, 7, 80}, 140000, "\r\n"), 4095, true},
      {"lone carriage returns", LinesOf({40, 7, 80}, 3000, "\r"), 4095, false},
      {"NULs in lines", withNuls, 4095, true},
      {"last line without a line feed", LinesOf({10, 300}, 2000, "\n") + "tail", 4095, true},
      {"lines at and past the limit", LinesOf({4094, 4095, 4096, 5000, 3, 8191}, 100000, "\n"), 4095, true},
      {"a small limit", LinesOf({0, 1, 2, 3, 4, 5, 6}, 500, "\n"), 4, true},
      {"a file of exactly one buffer", exact, 511, true},
      {"a file one byte more", exact + "x", 511, true},
      {"one line feed (the buffer is filled by GetLine)", "\n", 80, false},
  };
  for (const PeekCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "in.txt", c.bytes);
    const int n = static_cast<int>(c.maxChars) + 1;
    std::vector<char> buffer(static_cast<std::size_t>(n));
    std::vector<std::string> expected;
    File plain;
    ASSERT_EQ(plain.Open((dir / "in.txt").c_str(), kInputMode), 1);
    for (std::size_t length = 0; plain.GetLine(buffer.data(), n, &length);) expected.emplace_back(buffer.data(), length);
    std::vector<std::string> got;
    std::size_t peeked = 0;
    File f;
    ASSERT_EQ(f.Open((dir / "in.txt").c_str(), kInputMode), 1);
    for (;;) {
      std::size_t length = 0;
      if (const char* text = f.PeekLine(c.maxChars, &length)) {
        ASSERT_LT(length, c.maxChars);
        got.push_back(UpToNul(std::string_view(text, length)));
        ++peeked;
        continue;
      }
      if (!f.GetLine(buffer.data(), n, &length)) break;
      got.emplace_back(buffer.data(), length);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(peeked > 0, c.peeks);
    EXPECT_TRUE(f.AtEnd());
    std::size_t length = 0;
    EXPECT_EQ(f.PeekLine(c.maxChars, &length), nullptr);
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
