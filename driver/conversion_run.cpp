#include "driver/conversion_run.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "driver/contest_option.h"
#include "driver/derived_fields.h"
#include "driver/format_selection.h"
#include "driver/format_table.h"
#include "driver/log_merge.h"
#include "driver/run_steps.h"
#include "driver/zone_fill.h"
#include "logfile/log_file.h"
#include "logfile/standard_input.h"

namespace tarvune {

namespace {

// One conversion of the log. A trial (onePass: the input read once, when
// its reader would otherwise read it twice) says nothing on the console: it
// keeps its messages and gives std::nullopt, its output removed, wherever
// the run that reads the header whole first could differ from it (a header
// line after the first record, or a run that fails); the caller prints
// them when it returns a status. finished: the run came to its end, where
// the output's writes and the console are checked (writeFailed).
struct RunEnd {
  bool finished = false;
  bool writeFailed = false;
};
// nameMode: the mode a "-c" name of a contest says ("-cCQ-WW-SSB", given
// to the run as "-cCQWW"), kNoMode for none; rules: the contests' rules
// files, read when the run needs them.
std::optional<int> Convert(const std::string& inputName, const std::string& outputName, const std::string& options,
                           const std::string& outputFormat, RecordChoices* choices, bool onePass, std::string& said,
                           RunEnd& end, ModeNumber nameMode, ConversionRules& rules) {
  // Opening the input fails or not, and says so, the same either way.
  std::unique_ptr<LogFile> input = OpenInputLog(inputName, onePass);
  if (!input) return kExitFailure;
  const bool trial = input->HeaderMayGrow();
  auto say = [&](const std::string& text) {
    if (trial) said += text;
    else std::fputs(text.c_str(), stdout);
  };
  // A log that names no contest is a general log; a "-c" code gives it a
  // contest. Only a format whose lines need the contest refuses it (the
  // ARRL text log): say what to give.
  const bool logNamesContest = input->header.contest != kNoContest;
  if (!input->ParseOptions(options.c_str())) {
    if (trial) return std::nullopt;
    std::printf("Error opening %s\n\r%s\n\r", inputName.c_str(), ContestNeededLine(options).c_str());
    return kExitFailure;
  }
  if (nameMode != kNoMode) input->header.mode = nameMode;
  // A "-c" name of a contest the rules files know is what a Cabrillo 3.0
  // output writes (of a log that is no Cabrillo log, whose CONTEST stays);
  // other outputs convert the log as if it had none.
  const bool toCabrillo3 = IsCabrillo3Output(outputName, outputFormat);
  if (const std::string warning = ContestWordWarning(options, *input, logNamesContest, toCabrillo3, rules); !warning.empty())
    say(warning + "\n\r");

  std::unique_ptr<LogFile> output = OpenOutputLog(outputName, outputFormat, trial);
  if (!output) {
    input->Close();
    if (trial) return std::nullopt;
    return kExitFailure;
  }
  output->ParseOptions(options.c_str());

  LogHeader headerCopy = input->header;
  ZoneFill zones(input->header.contest);
  // --where and --fields read the records of the older formats by the
  // fields their values give; a run without them makes nothing of it.
  std::optional<DerivedFields> derive;
  if (choices != nullptr) derive.emplace(input->header);
  auto record = std::make_unique<QsoRecord>();
  record->Clear();
  // A Cabrillo 3.0 output may take its contest's rules from the first
  // record (its CONTEST_ID, its station's call): that record is read before
  // the header is written, and a read that fails is told after it, as for
  // any other record.
  bool firstFailed = false;
  if (toCabrillo3) {
    firstFailed = !input->ReadQso(*record) && !input->AtEnd();
    GiveContestRules(*output, headerCopy, *record, options, rules);
  }
  if (!output->WriteHeader(headerCopy)) {
    if (!trial) std::printf("Contest not supported by output file\n\r%s\n\r", CodesTakenLine(*output).c_str());
    // The output was created by this run (an existing file fails to open),
    // so it is removed rather than left behind without a header.
    output->Close();
    RemoveOutput(outputName);
    if (trial) return std::nullopt;
    return kExitFailure;
  }

  const bool verbose = options.find("-v") != std::string::npos;
  bool readError = false;
  unsigned long skipped = 0;
  // Records whose date, time, call or band is invalid: an output that
  // cannot write one with those values' texts as read is not given it; each
  // such is named with its place, and the run goes on.
  unsigned long invalid = 0;
  ReadProblem invalidPlace;
  unsigned long leftOut = 0;
  auto readFailed = [&] {
    readError = true;
    if (trial) return;
    std::fputs("Error reading input file\n\r", stdout);
    PrintReadProblem(*input, inputName);
  };
  // The first read is checked like every other: a first record the input
  // refuses must stop the run, not reach the output half filled.
  if (toCabrillo3 ? firstFailed : !input->ReadQso(*record) && !input->AtEnd()) readFailed();
  while (!readError && !input->AtEnd()) {
    if (verbose) std::printf("Converting QSO #%u\r\n", static_cast<unsigned>(input->qsoCount));
    zones.Apply(*record);
    if (choices != nullptr && !choices->Keep(*record, &*derive)) {
      ++leftOut;
    } else if (record->RecordValueInvalid() && !output->CarriesRecordText(*record)) {
      ++invalid;
      input->PlaceLastRecord(invalidPlace, record->invalidWhy);
      say(invalidPlace.Line(inputName) + "\n\r");
    } else if (!output->WriteQso(*record)) {
      ++skipped;
    }
    if (!input->ReadQso(*record) && !input->AtEnd()) readFailed();
  }
  input->Close();
  output->Close();
  if (trial && (readError || skipped != 0 || invalid != 0 || output->WriteFailed() || input->HeaderGrew())) {
    RemoveOutput(outputName);
    return std::nullopt;
  }
  // A run stopped before it wrote any QSO leaves no output behind.
  if (readError && input->qsoCount <= skipped + invalid + leftOut) RemoveOutput(outputName);

  say("Conversion Complete!\n\rProcessed " + std::to_string(static_cast<unsigned>(input->qsoCount)) + " QSO's\n\r");
  say(RecordCountLines(leftOut, skipped, invalid));
  const int status = readError || skipped != 0 || invalid != 0 ? kExitFailure : kExitSuccess;
  // What the output had no place for, or changed to fit (records read from
  // ADIF or Cabrillo): one line, which alone does not fail the run.
  if (const std::string lost = output->fieldReport.Line(OutputFormatName(OutputTypeFor(outputName.c_str(), outputFormat))); !lost.empty())
    say(lost + "\n\r");
  end.finished = true;
  end.writeFailed = output->WriteFailed();
  return status;
}

}  // namespace

std::string RecordCountLines(uint64_t leftOut, uint64_t skipped, uint64_t invalid) {
  std::string lines;
  if (leftOut != 0) lines += "Left out by --where: " + std::to_string(leftOut) + " QSO's\n\r";
  if (skipped != 0) lines += "Skipped " + std::to_string(skipped) + " QSO's not supported by output file\n\r";
  if (invalid != 0)
    lines += "Not written: " + std::to_string(invalid) + " QSO's whose date, time, call or band is invalid\n\r";
  return lines;
}

int RunConversion(const std::string& inputName, const std::string& outputName, const std::string& givenOptions,
                  const std::string& outputFormat, RecordChoices* choices, const std::string& rulesFolder) {
  // A contest named by its Cabrillo or ADIF name is the run's as its code.
  ConversionRules rules(rulesFolder);
  ModeNumber nameMode = kNoMode;
  const std::string options = WithContestCode(givenOptions, nameMode, rules);
  // A --sort needs every record before the first is written: the run of a
  // merge of the one log does that.
  if (choices != nullptr && !choices->sort.Empty()) {
    MergeRequest request;
    request.inputs = {inputName};
    request.output = outputName;
    request.outputFormat = outputFormat;
    request.options = options;
    request.nameMode = nameMode;
    request.conversion = true;
    return RunMerge(request, *choices, rules);
  }
  // A log is converted reading it once where that can be: a trial that
  // holds its messages, kept unless it could differ from the run that reads
  // the header whole first (a Cabrillo tag after the QSO lines), which is
  // then done and alone heard. Standard input and output, which cannot be
  // read or written again, and -v, which prints as it goes, take that run
  // at once.
  std::string said;
  RunEnd end;
  std::optional<int> status;
  if (!IsStandardStream(inputName.c_str()) && !IsStandardStream(outputName.c_str()) &&
      options.find("-v") == std::string::npos)
    status = Convert(inputName, outputName, options, outputFormat, choices, true, said, end, nameMode, rules);
  if (!status) {
    said.clear();
    end = RunEnd{};
    status = Convert(inputName, outputName, options, outputFormat, choices, false, said, end, nameMode, rules);
  }
  std::fputs(said.c_str(), stdout);
  if (!end.finished) return *status;
  // A console that could not take the messages (a closed pipe) fails the
  // run as the output would.
  std::fflush(stdout);
  if (end.writeFailed || std::ferror(stdout)) {
    std::fputs("Error writing output file\n\r", stdout);
    return kExitFailure;
  }
  return *status;
}

}  // namespace tarvune
