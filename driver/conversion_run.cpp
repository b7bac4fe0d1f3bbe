#include "driver/conversion_run.h"

#include <cstdio>
#include <memory>

#include "driver/contest_option.h"
#include "driver/format_selection.h"
#include "driver/format_table.h"
#include "driver/zone_fill.h"
#include "logfile/log_file.h"

namespace tarvune {

int RunConversion(const std::string& inputName, const std::string& outputName, const std::string& options) {
  const int inputType = InputTypeFor(inputName.c_str());
  std::unique_ptr<LogFile> input = NewInputFormat(inputType);
  if (!input) {
    std::fputs("File type or contest not implemented!\n\r", stdout);
    return kExitFailure;
  }
  if (!input->Open(inputName.c_str(), kInputMode)) {
    std::printf("Error opening %s\n\r", inputName.c_str());
    return kExitFailure;
  }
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

  const int outputType = OutputTypeFor(outputName.c_str());
  std::unique_ptr<LogFile> output = NewOutputFormat(outputType);
  if (!output) {
    std::fputs("File type not implemented!\n\r", stdout);
    return kExitFailure;
  }
  if (!output->Open(outputName.c_str(), kOutputMode)) {
    std::fputs("Output file could not be opened\n\r", stdout);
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
    std::remove(outputName.c_str());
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
    readError = true;
  }
  while (!readError && !input->AtEnd()) {
    if (verbose) std::printf("Converting QSO #%u\r\n", static_cast<unsigned>(input->qsoCount));
    zones.Apply(*record);
    if (!output->WriteQso(*record)) ++skipped;
    if (!input->ReadQso(*record) && !input->AtEnd()) {
      std::fputs("Error reading input file\n\r", stdout);
      readError = true;
      break;
    }
  }
  input->Close();
  output->Close();

  std::printf("Conversion Complete!\n\rProcessed %u QSO's\n\r", static_cast<unsigned>(input->qsoCount));
  int status = readError ? kExitFailure : kExitSuccess;
  if (skipped != 0) {
    std::printf("Skipped %lu QSO's not supported by output file\n\r", skipped);
    status = kExitFailure;
  }
  // What the output had no place for, or changed to fit (records read from
  // ADIF or Cabrillo): one line, which alone does not fail the run.
  if (const std::string lost = output->fieldReport.Line(OutputFormatName(outputType)); !lost.empty())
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
