#include "driver/conversion_run.h"

#include <cstdio>
#include <memory>

#include "driver/contest_option.h"
#include "driver/format_selection.h"
#include "driver/format_table.h"
#include "driver/run_steps.h"
#include "driver/zone_fill.h"
#include "logfile/log_file.h"

namespace tarvune {

int RunConversion(const std::string& inputName, const std::string& outputName, const std::string& options,
                  const std::string& outputFormat) {
  std::unique_ptr<LogFile> input = OpenInputLog(inputName);
  if (!input) return kExitFailure;
  // A log that names no contest is a general log; a "-c" code gives it a
  // contest. Only a format whose lines need the contest refuses it (the
  // ARRL text log): say what to give.
  const bool logNamesContest = input->header.contest != kNoContest;
  if (!input->ParseOptions(options.c_str())) {
    std::printf("Error opening %s\n\r%s\n\r", inputName.c_str(), ContestNeededLine(options).c_str());
    return kExitFailure;
  }
  if (const std::string warning = logNamesContest ? UnknownContestWarning(options) : GeneralLogWarning(options);
      !warning.empty())
    std::printf("%s\n\r", warning.c_str());

  std::unique_ptr<LogFile> output = OpenOutputLog(outputName, outputFormat);
  if (!output) {
    input->Close();
    return kExitFailure;
  }
  output->ParseOptions(options.c_str());

  LogHeader headerCopy = input->header;
  if (!output->WriteHeader(headerCopy)) {
    std::printf("Contest not supported by output file\n\r%s\n\r", CodesTakenLine(*output).c_str());
    // The output was created by this run (an existing file fails to open),
    // so it is removed rather than left behind without a header.
    output->Close();
    RemoveOutput(outputName);
    return kExitFailure;
  }

  const bool verbose = options.find("-v") != std::string::npos;
  bool readError = false;
  unsigned long skipped = 0;
  ZoneFill zones(input->header.contest);
  auto record = std::make_unique<QsoRecord>();
  record->Clear();
  // The first read is checked like every other: a first record the input
  // refuses must stop the run, not reach the output half filled.
  if (!input->ReadQso(*record) && !input->AtEnd()) {
    std::fputs("Error reading input file\n\r", stdout);
    PrintReadProblem(*input, inputName);
    readError = true;
  }
  while (!readError && !input->AtEnd()) {
    if (verbose) std::printf("Converting QSO #%u\r\n", static_cast<unsigned>(input->qsoCount));
    zones.Apply(*record);
    if (!output->WriteQso(*record)) ++skipped;
    if (!input->ReadQso(*record) && !input->AtEnd()) {
      std::fputs("Error reading input file\n\r", stdout);
      PrintReadProblem(*input, inputName);
      readError = true;
      break;
    }
  }
  input->Close();
  output->Close();
  // A run stopped before it wrote any QSO leaves no output behind.
  if (readError && input->qsoCount <= skipped) RemoveOutput(outputName);

  std::printf("Conversion Complete!\n\rProcessed %u QSO's\n\r", static_cast<unsigned>(input->qsoCount));
  int status = readError ? kExitFailure : kExitSuccess;
  if (skipped != 0) {
    std::printf("Skipped %lu QSO's not supported by output file\n\r", skipped);
    status = kExitFailure;
  }
  // What the output had no place for, or changed to fit (records read from
  // ADIF or Cabrillo): one line, which alone does not fail the run.
  if (const std::string lost = output->fieldReport.Line(OutputFormatName(OutputTypeFor(outputName.c_str(), outputFormat))); !lost.empty())
    std::printf("%s\n\r", lost.c_str());
  // A console that could not take the messages (a closed pipe) fails the
  // run as the output would.
  std::fflush(stdout);
  if (output->WriteFailed() || std::ferror(stdout)) {
    std::fputs("Error writing output file\n\r", stdout);
    status = kExitFailure;
  }
  return status;
}

}  // namespace tarvune
