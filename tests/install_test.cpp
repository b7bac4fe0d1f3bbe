// The program as a Unix tool: its version in one place, --help and
// --version, the manual page against the program's own tables, and the
// installed layout (cmake --install) finding its reference files.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ct8_builder.h"
#include "driver/command_line.h"
#include "logfile/contests.h"
#include "logfile/option_words.h"
#include "logfile/version.h"
#include "test_util.h"

using namespace testutil;
namespace fs = std::filesystem;

namespace {

const fs::path kManPage = fs::path(TEST_DATA_DIR) / ".." / ".." / "man" / "dtarvune.1";

// The manual page's lines between ".SH <section>" and the next ".SH", with
// the roff escapes for '-' and quotes turned into the characters.
std::vector<std::string> ManSection(const std::string& section) {
  std::istringstream page(ReadFile(kManPage.string()));
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(page, line);) {
    if (line.starts_with(".SH ")) {
      inside = line == ".SH " + section;
      continue;
    }
    if (!inside) continue;
    for (const auto& [escape, plain] : {std::pair{"\\-", "-"}, {"\\(dq", "\""}, {"\\(aq", "'"}})
      for (std::size_t at; (at = line.find(escape)) != std::string::npos;) line.replace(at, std::strlen(escape), plain);
    lines.push_back(line);
  }
  return lines;
}

// The words the section sets as item headings (".B word" or ".BI word ...").
std::vector<std::string> ItemWords(const std::vector<std::string>& lines) {
  std::vector<std::string> words;
  const std::regex item(R"(^\.BI? "?([^ "]+).*)");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::smatch m;
    if (lines[i - 1].starts_with(".TP") && std::regex_match(lines[i], m, item)) words.push_back(m[1]);
  }
  return words;
}

}  // namespace

TEST(Version, OneVersionInTheBuildTheProgramAndTheManualPage) {
  EXPECT_STREQ(tarvune::kProgramVersion, TARVUNE_PROJECT_VERSION);
  TempDir dir;
  RunResult run = RunTarvune(dir, {"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, std::string("dtarvune ") + TARVUNE_PROJECT_VERSION + "\n");
  const std::string page = ReadFile(kManPage.string());
  EXPECT_NE(page.find(std::string("\"") + tarvune::kProgramName + " " + TARVUNE_PROJECT_VERSION + "\""),
            std::string::npos);
}

// --help prints the help text that -h prints after the banner, in lines
// ended by "\n" alone, with status 0 where -h gives 1; either word with
// anything after it is a file name again.
TEST(Help, LongHelpIsTheHelpTextWithStatusZero) {
  TempDir dir;
  RunResult longHelp = RunTarvune(dir, {"--help"});
  EXPECT_EQ(longHelp.status, 0);
  EXPECT_EQ(longHelp.output, tarvune::HelpText());
  std::string console;
  for (char c : longHelp.output) console += c == '\n' ? std::string("\n\r") : std::string(1, c);
  RunResult shortHelp = RunTarvune(dir, {"-h"});
  EXPECT_EQ(shortHelp.status, 1);
  EXPECT_EQ(shortHelp.output, kBanner + console);
  for (std::string_view word : tarvune::kOptionWords) {
    if (word.starts_with("--")) continue;  // the help text lists the conversion's options and -h
    EXPECT_NE(longHelp.output.find(word), std::string::npos) << word;
  }
  for (const char* word : {"--help", "--version"}) {
    RunResult run = RunTarvune(dir, {word, "out.adi"});
    EXPECT_EQ(run.status, 2) << word;
    EXPECT_FALSE(Exists(dir / "out.adi")) << word;
  }
}

// Every option word and every contest code the program knows is an item of
// its section of the manual page, and the page lists no code the program
// does not know.
TEST(ManualPage, ListsEveryOptionAndContestCodeOfTheProgram) {
  const std::vector<std::string> options = ItemWords(ManSection("OPTIONS"));
  for (std::string_view word : tarvune::kOptionWords) {
    const bool listed = std::any_of(options.begin(), options.end(), [&](const std::string& item) {
      return item == word;
    });
    EXPECT_TRUE(listed) << word;
  }
  const std::vector<std::string> codes = ItemWords(ManSection("CONTEST CODES"));
  std::vector<std::string> known;
  for (const tarvune::ContestEntry& c : tarvune::kContests)
    if (!c.code.empty()) known.emplace_back(c.code);
  EXPECT_EQ(codes, known);  // in the order they are tried
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "FORMATS", "REFERENCE FILES", "EXIT STATUS",
                              "EXAMPLES"})
    EXPECT_FALSE(ManSection(section).empty()) << section;
}

// The manual page and the README's format table say alike which inputs
// need a -c code (a log that names no contest is a general log); both say
// that an unknown option word is refused.
TEST(ManualPage, AgreesWithTheReadmeOnTheInputsThatNeedAContestCode) {
  std::vector<std::string> page;
  const std::vector<std::string> formats = ManSection("FORMATS");
  for (std::size_t i = 0; i + 1 < formats.size(); ++i) {
    if (!formats[i].starts_with(".TP")) continue;
    std::string item;
    for (std::size_t j = i + 2; j < formats.size() && !formats[j].starts_with(".TP") && !formats[j].starts_with(".PP"); ++j)
      item += formats[j] + " ";
    if (item.find("needs") != std::string::npos) page.push_back(formats[i + 1].substr(5, formats[i + 1].find('"', 5) - 5));
  }
  const std::string readmeText = ReadFile((kManPage.parent_path() / ".." / "README.md").string());
  std::vector<std::string> readme;
  std::istringstream text(readmeText);
  for (std::string line; std::getline(text, line);)
    if (line.starts_with("| ") && line.find("needs `-c`") != std::string::npos && line.find(" | `.") != std::string::npos)
      readme.push_back(line.substr(2, line.find(" | ") - 2));
  EXPECT_EQ(page, readme);
  EXPECT_EQ(page, std::vector<std::string>{"ARRL text log"});
  std::string options;
  for (const std::string& line : ManSection("OPTIONS")) options += line + "\n";
  EXPECT_NE(options.find("Unknown option"), std::string::npos);
  const std::size_t section = readmeText.find("\n## Options\n");
  ASSERT_NE(section, std::string::npos);
  EXPECT_NE(readmeText.substr(section, readmeText.find("\n## ", section + 1) - section).find("Unknown option"),
            std::string::npos);
}

// The page renders without a warning where the formatter is installed.
TEST(ManualPage, FormatsWithoutWarnings) {
  if (!fs::exists("/usr/bin/groff")) GTEST_SKIP() << "groff is not installed";
  TempDir dir;
  RunResult run = RunProgram(dir.path().string(), {"/usr/bin/groff", "-man", "-Tutf8", "-ww", "-z", kManPage.string()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
}

// cmake --install puts the program, its page and the reference files under
// the prefix; the installed program takes a reference file from the working
// directory first, else from the installed share folder.
TEST(Install, InstalledProgramFindsItsReferenceFiles) {
  // A system country list would come before the installed one: none here.
  struct NoSystemList {
    const char* before = std::getenv("TARVUNE_SYSTEM_CTY");
    std::string saved = before ? before : "";
    NoSystemList() { ::setenv("TARVUNE_SYSTEM_CTY", "", 1); }
    ~NoSystemList() { before ? ::setenv("TARVUNE_SYSTEM_CTY", saved.c_str(), 1) : ::unsetenv("TARVUNE_SYSTEM_CTY"); }
  } noSystemList;
  TempDir prefix;
  RunResult install =
      RunProgram(prefix.path().string(), {TARVUNE_CMAKE, "--install", TARVUNE_BUILD_DIR, "--prefix", prefix.path().string()});
  ASSERT_EQ(install.status, 0) << install.output;
  const fs::path share = prefix.path() / "share" / "tarvune";
  for (const fs::path& p : {prefix.path() / "bin" / "dtarvune", prefix.path() / "share" / "man" / "man1" / "dtarvune.1",
                            share / "cqww.cty", share / "stsec.dat"})
    EXPECT_TRUE(fs::is_regular_file(p)) << p;
  EXPECT_EQ(ReadFile((prefix.path() / "share" / "man" / "man1" / "dtarvune.1").string()), ReadFile(kManPage.string()));
  const std::string installed = (prefix.path() / "bin" / "dtarvune").string();

  // A Sweepstakes contact with a US station in Connecticut: its ADIF record
  // gets a state line only when both reference files are found.
  Ct8Header h;
  h.contestCode = 7;
  Ct8Record r;
  r.call = "W1AW";
  r.exchange = "CT";
  r.band = 2;
  r.time = Ct8Time(2024, 11, 2, 21, 5, 30);
  const std::vector<uint8_t> log = BuildCt8Log(h, {r});
  auto convert = [&](const std::string& program, const std::vector<std::pair<std::string, std::string>>& files) {
    TempDir dir;
    WriteFile(dir / "log.bin", log);
    for (const auto& [name, bytes] : files) WriteFile(dir / name, bytes);
    RunResult run = RunProgram(dir.path().string(), {program, "log.bin", "out.adi"});
    EXPECT_EQ(run.status, 0) << run.output;
    return ReadFile(dir / "out.adi");
  };
  const std::vector<std::pair<std::string, std::string>> bundled{
      {"cqww.cty", ReadFile((share / "cqww.cty").string())}, {"stsec.dat", ReadFile((share / "stsec.dat").string())}};
  const std::string withFiles = convert(DTARVUNE_PATH, bundled);
  EXPECT_NE(withFiles, convert(DTARVUNE_PATH, {}));  // the files matter to this log
  EXPECT_EQ(convert(installed, {}), withFiles);

  // Files in the working directory come first: a country file that makes
  // W1AW no US station, and a state file without CT.
  const std::vector<std::pair<std::string, std::string>> local{{"cqww.cty", "Testland: 9: TL: W;\r\n"},
                                                               {"stsec.dat", "MA: MA ; Massachusetts\r\n"}};
  const std::string withLocal = convert(installed, local);
  EXPECT_EQ(withLocal, convert(DTARVUNE_PATH, local));
  EXPECT_NE(withLocal, withFiles);
}
