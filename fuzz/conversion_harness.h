// The conversion as the fuzz targets and the fuzz regression tests run it:
// one input class chosen by its type number reads a file, and every writer
// that exists gets the whole conversion of it, step for step as the program's
// conversion run does it. Header only, so that the test suite and the fuzz
// build share it without a library of their own.
//
// A reader input is two selector bytes followed by the file's bytes: the
// first byte chooses the "-c" contest code, the second the option words
// (OptionText). Files are made in the current directory, where
// the reference files "cqww.cty" and "stsec.dat" are expected.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "contest/html_report.h"
#include "contest/log_check.h"
#include "contest/log_summary.h"
#include "driver/format_selection.h"
#include "driver/format_table.h"
#include "driver/log_open.h"
#include "logfile/content_detect.h"
#include "logfile/contests.h"
#include "logfile/file.h"
#include "logfile/log_file.h"
#include "logfile/qso_record.h"

namespace tarvune::fuzzing {

struct ReaderTarget {
  int type;               // input type number
  std::string_view name;  // target name: fuzz_read_<name>
  std::string_view extension;
};

// Every input type that the conversion run knows, with the extension its
// files carry. A type whose class is not built yet reads nothing.
inline constexpr std::array<ReaderTarget, 16> kReaderTargets{{
    {kTypeCt, "ct", "bin"},
    {kTypeCt8, "ct8", "bin"},
    {kTypeCt9, "ct9", "bin"},
    {kTypeTr, "tr", "dat"},
    {kTypeNa, "na", "qdf"},
    {kTypeWrtc, "wrtc", "log"},
    {kTypeDxi, "dxi", "dat"},
    {kTypeNa9, "na9", "qdf"},
    {kTypeDxClus, "dxclus", "dat"},
    {kTypeAdif, "adif", "adi"},
    {kTypeArrl, "arrl", "log"},
    {kTypeCabrillo, "cab", "cab"},
    {kTypeAdx, "adx", "adx"},
    {kTypeCsv, "csv", "csv"},
    {kTypeTsv, "tsv", "tsv"},
    {kTypeJson, "json", "json"},
}};

struct WriterTarget {
  int type;
  std::string_view extension;
};

// Every output type that the conversion run knows.
inline constexpr std::array<WriterTarget, 12> kWriterTargets{{
    {kTypeCt8, "bin"},
    {kTypeTr, "dat"},
    {kTypeDbase, "dbf"},
    {kTypeSdf, "sdf"},
    {kTypeAdif, "adi"},
    {kTypeArrl, "log"},
    {kTypeCabrillo, "cab"},
    {kTypeCabrillo3, "cbr"},
    {kTypeAdx, "adx"},
    {kTypeCsv, "csv"},
    {kTypeTsv, "tsv"},
    {kTypeJson, "json"},
}};

inline const ReaderTarget* FindReaderTarget(std::string_view name) {
  for (const ReaderTarget& t : kReaderTargets)
    if (t.name == name) return &t;
  return nullptr;
}

inline const ReaderTarget* FindReaderTarget(int type) {
  for (const ReaderTarget& t : kReaderTargets)
    if (t.type == type) return &t;
  return nullptr;
}

// Number of leading bytes of a reader input that select the options.
constexpr std::size_t kSelectorBytes = 2;

// Option bits of the second selector byte.
enum OptionBit : uint8_t {
  kOptApproach = 0x01,
  kOptNumeric = 0x02,
  kOptFrequency = 0x04,
  kOptQsoNumber = 0x08,
  kOptComment = 0x10,
  kOptVerbose = 0x20,
  // Not an option word: the read targets take an input with this bit clear
  // through --check and --summary as well (CheckAndSummarize), one with it
  // set through the conversion only.
  kConvertOnly = 0x40,
};

// The option text of a reader input. Contest selector values 1 to 33 give
// that contest's "-c" code; every other value gives none, so the contest is
// the one the input's header names.
inline std::string OptionText(uint8_t contest, uint8_t bits) {
  std::string text;
  if (contest >= 1 && contest <= kContestCount) {
    text += "-c";
    text += kContests[contest].code;
    text += ' ';
  }
  if (bits & kOptApproach) text += "-tApproach ";
  if (bits & kOptNumeric) text += "-bNumeric ";
  if (bits & kOptFrequency) text += "-freq ";
  if (bits & kOptQsoNumber) text += "-qsonum ";
  // Longer than the comment field, so that every writer meets the cut text.
  if (bits & kOptComment) text += "-n \"Worked from the club station on the hill, all bands\" ";
  if (bits & kOptVerbose) text += "-v ";
  return text;
}

enum class Outcome {
  kConverted,    // every writer got the whole conversion (or refused the header)
  kNoInput,      // no reading class for the type, or the input refused to open
  kNoProgress,   // the reader delivered more records than its file has bytes
  kWriteFailed,  // a writer's output failed although the disk did not
};

inline const char* OutcomeText(Outcome o) {
  switch (o) {
    case Outcome::kConverted: return "converted";
    case Outcome::kNoInput: return "no input";
    case Outcome::kNoProgress: return "reader makes no progress";
    case Outcome::kWriteFailed: return "write failed";
  }
  return "?";
}

// What the readers delivered in one conversion into every writer.
struct ConversionStats {
  std::size_t records = 0;  // records written, over all writers
  bool readError = false;   // a read failed before the end of the input
};

// Where the writers of ConvertIntoEveryWriter write.
inline constexpr const char* kOutputSink = "/dev/null";

// Converts inputName, read as input type `type`, into every writer at once,
// each with the conversion run's sequence of calls: input Open and
// ParseOptions, output Open and ParseOptions, WriteHeader with a copy of the
// input's header, then ReadQso / WriteQso until the input is at its end, and
// both Closes. The input is read once and every record it delivers goes to
// each writer that took the header, as eight runs of the program would give
// it (a writer gets the record const and cannot change what the reader sees
// next). The writers write to /dev/null (kOutputSink): their code runs as
// in the program, and no file is made and removed for each of them on every
// input, which took most of a run's time; the exclusive creation of a real
// output is the part of the options target and of the tests. The fuzz build
// does not even open /dev/null (TARVUNE_FUZZ_NULL_SINK): each writer's bytes
// fill its stream buffer and are dropped where they would be written, so that
// an input costs no system call for its eight outputs. inputSize
// bounds the records a reader may deliver: every record takes at least one
// byte.
inline Outcome ConvertIntoEveryWriter(int type, const std::string& inputName, const std::string& options,
                                      std::size_t inputSize, ConversionStats* stats = nullptr) {
  std::unique_ptr<LogFile> input = NewInputFormat(type);
  if (!input) return Outcome::kNoInput;
  if (!input->Open(inputName.c_str(), kInputMode) || !input->ParseOptions(options.c_str())) return Outcome::kNoInput;

  std::array<std::unique_ptr<LogFile>, kWriterTargets.size()> outputs;
  std::size_t open = 0;
  auto closeAll = [&] {
    input->Close();
    bool failed = false;
    for (std::size_t k = 0; k < open; ++k) {
      outputs[k]->Close();
      failed = failed || outputs[k]->WriteFailed();
    }
    return failed;
  };
  for (const WriterTarget& writer : kWriterTargets) {
    std::unique_ptr<LogFile> output = NewOutputFormat(writer.type);
    if (!output) continue;
    if (!output->Open(kOutputSink, kModeOut | kModeBinary)) {
      closeAll();
      return Outcome::kWriteFailed;
    }
    output->ParseOptions(options.c_str());
    // WriteHeader takes its header by value: each writer gets a copy of the
    // input's, made once (a copy made first and then copied again cost every
    // input two copies of the header's tag and field lists for each writer).
    if (!output->WriteHeader(input->header)) {
      output->Close();
      continue;
    }
    outputs[open++] = std::move(output);
  }

  std::size_t delivered = 0;
  bool progress = true;
  // One record for every input of the process, as the conversion run has one
  // for every record of its log: Clear (and every ReadQso) empties it and
  // keeps the room its field list grew to, so that an input does not pay
  // again for the allocations of the fields the inputs before it held.
  static QsoRecord kept;
  QsoRecord* const record = &kept;
  record->Clear();
  input->ReadQso(*record);
  while (!input->AtEnd()) {
    if (++delivered > inputSize + 1) {
      progress = false;
      break;
    }
    for (std::size_t k = 0; k < open; ++k) outputs[k]->WriteQso(*record);
    if (stats) stats->records += open;
    if (!input->ReadQso(*record) && !input->AtEnd()) {
      if (stats) stats->readError = true;
      break;
    }
  }
  const bool failed = closeAll();
  if (!progress) return Outcome::kNoProgress;
  if (failed) return Outcome::kWriteFailed;
  return Outcome::kConverted;
}

// Makes the file hold exactly the bytes. A file that is there already is
// written over in place and then cut to their length (cheaper than making it
// anew, and than emptying it first, which gives up its pages only to take
// them again).
inline bool WriteInputFile(const std::string& name, const uint8_t* data, std::size_t size) {
  {
    std::ofstream file(name, std::ios::binary | std::ios::in | std::ios::out);
    if (!file.is_open()) file.open(name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file) return false;
  }
  std::error_code ec;
  std::filesystem::resize_file(name, size, ec);
  return !ec;
}

// Runs one reader input (selector bytes, then the file) as the program reads
// it: writes the file as "fuzz-in.<extension>", finds its format from the
// content as the conversion run does (the target's extension breaking ties)
// and converts it with that reading class. Bytes that fit no format at all
// go to the target's own reader, so that every reader still meets inputs
// that are broken from their first byte.
// The file stays, to be overwritten by the next input; the directory it is
// in goes at the end.
inline Outcome RunReaderInput(const ReaderTarget& target, const uint8_t* data, std::size_t size,
                              ConversionStats* stats = nullptr) {
  const uint8_t contest = size > 0 ? data[0] : 0;
  const uint8_t bits = size > 1 ? data[1] : 0;
  const std::size_t skip = size < kSelectorBytes ? size : kSelectorBytes;
  const std::string inputName = "fuzz-in." + std::string(target.extension);
  if (!WriteInputFile(inputName, data + skip, size - skip)) return Outcome::kNoInput;
  // The type InputTypeFor finds in the file, found in the bytes it was just
  // given (its first kDetectSpan bytes and its extension, as File::DetectType
  // reads them), without opening and reading it once more.
  const std::size_t probed = size - skip < kDetectSpan ? size - skip : kDetectSpan;
  int type = DetectInputType(std::string_view(reinterpret_cast<const char*>(data + skip), probed), target.extension);
  if (type == kTypeNone) type = target.type;
  return ConvertIntoEveryWriter(type, inputName, OptionText(contest, bits), size - skip, stats);
}

// The same input file through --check and --summary (and the report's
// page) as they read it: the format found from the content, every problem
// line, every summary line. The country and state tables of the current
// directory are loaded on the first call and kept for the calls after it
// (the readers' own loads are left as they are); no MASTER.SCP or cty.csv.
// Returns the bytes made, so that nothing is left unused. The text is made
// in one string kept for every call, which keeps the room it grew to.
inline std::size_t CheckAndSummarize(const ReaderTarget& target, const uint8_t* data, std::size_t size) {
  static const std::shared_ptr<const LogReference> reference = [] {
    auto ref = std::make_shared<LogReference>();
    ref->countries = std::make_shared<const CtyFile>(CountryList{});
    ref->areas = std::make_shared<const AreaFile>("stsec.dat");
    return std::shared_ptr<const LogReference>(ref);
  }();
  static LogChecker checker(reference, OpenLogQuietly);
  static LogSummarizer summarizer(reference, OpenLogQuietly);
  const uint8_t contest = size > 0 ? data[0] : 0;
  const uint8_t bits = size > 1 ? data[1] : 0;
  const std::string inputName = "fuzz-in." + std::string(target.extension);
  const std::string options = OptionText(contest, bits);
  static std::string out;
  out.clear();
  checker.Check(inputName, options, out);
  LogSummary summary;
  summarizer.Summarize(inputName, options, summary);
  out += SummaryText(summary);
  out += HtmlReportSection(summary);
  return out.size();
}

}  // namespace tarvune::fuzzing
