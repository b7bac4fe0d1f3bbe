#include "driver/run_steps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "driver/format_selection.h"
#include "driver/format_table.h"
#include "logfile/content_detect.h"
#include "logfile/read_problem.h"
#include "logfile/standard_input.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// The run's console lines end in LF CR, as every message of the program.
void PrintLine(const std::string& text) { std::printf("%s\n\r", text.c_str()); }

const char* FormatName(int type) {
  switch (type) {
    case kTypeCt: return "CT log (before version 8)";
    case kTypeCt8: return "CT 8 log";
    case kTypeCt9: return "CT 9 log";
    case kTypeTr: return "TR listing";
    case kTypeDbase: return "dBase table";
    case kTypeNa: return "NA log";
    case kTypeWrtc: return "WRTC log";
    case kTypeDxi: return "DXI log";
    case kTypeSdf: return "SD file";
    case kTypeNa9: return "NA 9 log";
    case kTypeDxClus: return "DX-cluster log";
    case kTypeAdif: return "ADIF file";
    case kTypeArrl: return "ARRL log";
    case kTypeCabrillo:
    case kTypeCabrillo3: return "Cabrillo log";
    default: return "log";
  }
}

// What the system's error number of a failed open means for an input.
std::string InputOpenReason(int error) {
  switch (error) {
    case ENOENT: return "no such file";
    case EACCES:
    case EPERM: return "permission denied: the file cannot be read";
    case EISDIR: return "a folder, not a file";
    case ENOTDIR: return "no such file: a part of its path is no folder";
    case 0: return "the file could not be opened";
    default: return std::string("the file could not be opened: ") + std::strerror(error);
  }
}

// The first bytes of a file, for a message: whatever could be read.
std::string FirstBytes(const std::string& name) {
  if (IsStandardStream(name.c_str())) return std::string(StandardInputStart());
  File f;
  if (!f.Open(name.c_str(), kInputMode)) return {};
  char bytes[kDetectSpan];
  const int got = f.ReadUpTo(bytes, static_cast<int>(sizeof bytes));
  return std::string(bytes, got > 0 ? static_cast<std::size_t>(got) : 0);
}

// Why the input cannot be converted before any reader has looked at it: it
// cannot be opened, or it is empty (the probe has opened it and detected
// its type). Empty when neither holds.
std::string InputFileProblem(const std::string& name, const File& probe, bool opened) {
  if (IsStandardStream(name.c_str())) return StandardInputStart().empty() ? "standard input is empty" : std::string();
  if (!opened) return InputOpenReason(probe.OpenError());
  if (probe.DetectedBytes() == 0) return probe.bad() ? "the file cannot be read" : "the file is empty";
  return {};
}

// What the output's name or format word fails to name.
std::string NoOutputFormatLine(const std::string& outputName, std::string_view outputFormat) {
  constexpr const char* kKnown = "bin, dbf, dat, sdf, log, adi, adif, cab, cbr, cabrillo";
  if (!outputFormat.empty())
    return "--to=" + std::string(outputFormat) + ": no output format has that name (" + kKnown + ")";
  if (IsStandardStream(outputName.c_str()))
    return "standard output: give its format with --to=EXT, e.g. --to=adi (" + std::string(kKnown) + ")";
  const std::size_t dot = outputName.rfind('.');
  if (dot == std::string::npos)
    return outputName + ": the name has no extension to choose the format by (" + kKnown + ")";
  const std::string ext = outputName.substr(dot + 1);
  if (InputTypeOfExtension(ext) != kTypeNone || EqualsNoCase(ext, "qdf"))
    return outputName + ": " + Quoted(ext) + " is a format this program only reads (it writes " + kKnown + ")";
  return outputName + ": " + Quoted(ext) + " names no output format (" + kKnown + ")";
}

// Why an output could not be created.
std::string OutputOpenLine(const std::string& name, int error) {
  if (IsStandardStream(name.c_str())) return "standard output could not be opened";
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) return name + ": a folder of that name exists: give a file name";
  switch (error) {
    case EEXIST: return name + ": the file exists already: give another name or remove it";
    case EACCES:
    case EPERM: return name + ": no permission to create a file there";
    case ENOENT: return name + ": no such folder";
    case ENOTDIR: return name + ": a part of its path is no folder";
    case EROFS: return name + ": the folder is on a disk that cannot be written";
    case 0: return name + ": the file could not be created";
    default: return name + ": the file could not be created: " + std::strerror(error);
  }
}

}  // namespace

std::unique_ptr<LogFile> OpenInputLog(const std::string& inputName, bool onePass) {
  const std::string_view shown = MessageName(inputName);
  // A file that cannot be opened or holds nothing: the name alone says
  // which message, as it always has (a ".bin" or ".adi" name is typed).
  // One look at the file: whether it opens, its first bytes, its type.
  File probe;
  const bool stdIn = IsStandardStream(inputName.c_str());
  const bool opened = stdIn || probe.Open(inputName.c_str(), kInputMode) != 0;
  const int inputType = stdIn ? InputTypeFor(inputName.c_str()) : opened ? probe.DetectType() : kTypeNone;
  if (const std::string why = InputFileProblem(inputName, probe, opened); !why.empty()) {
    const std::size_t dot = inputName.rfind('.');
    const int named = dot == std::string::npos ? kTypeNone : InputTypeOfExtension(std::string_view(inputName).substr(dot + 1));
    if (named == kTypeNone || IsStandardStream(inputName.c_str())) std::fputs("File type or contest not implemented!\n\r", stdout);
    else std::printf("Error opening %s\n\r", inputName.c_str());
    PrintLine(IsStandardStream(inputName.c_str()) ? why : std::string(shown) + ": " + why);
    return nullptr;
  }
  probe.Close();
  std::unique_ptr<LogFile> input = NewInputFormat(inputType);
  if (!input) {
    std::fputs("File type or contest not implemented!\n\r", stdout);
    std::string start = FirstBytes(inputName);
    start = start.substr(TextStart(start));
    PrintLine(std::string(shown) + ": its first bytes fit no log format this program reads (they begin " +
              Quoted(start.substr(0, 24)) + ")");
    return nullptr;
  }
  input->onePass = onePass;
  if (!input->Open(inputName.c_str(), kInputMode)) {
    std::printf("Error opening %s\n\r", inputName.c_str());
    if (input->problem.IsSet()) PrintLine(input->problem.Line(inputName));
    else if (input->OpenError() != 0) PrintLine(std::string(shown) + ": " + InputOpenReason(input->OpenError()));
    else PrintLine(std::string(shown) + ": the " + FormatName(inputType) + " reader refused its first bytes");
    return nullptr;
  }
  return input;
}

std::unique_ptr<LogFile> OpenOutputLog(const std::string& outputName, std::string_view outputFormat, bool quiet) {
  auto refuse = [quiet](const char* message, const std::string& why) {
    if (!quiet) {
      std::fputs(message, stdout);
      PrintLine(why);
    }
    return nullptr;
  };
  const int outputType = OutputTypeFor(outputName.c_str(), outputFormat);
  std::unique_ptr<LogFile> output = NewOutputFormat(outputType);
  if (!output) return refuse("File type not implemented!\n\r", NoOutputFormatLine(outputName, outputFormat));
  // A dBase table's header is written again at the end, with a seek back,
  // which a pipe cannot take.
  if (outputType == kTypeDbase && IsStandardStream(outputName.c_str()))
    return refuse("Output file could not be opened\n\r",
                  "standard output: a dBase table is finished by a seek back to its header: give a file name");
  if (!output->Open(outputName.c_str(), kOutputMode))
    return refuse("Output file could not be opened\n\r", OutputOpenLine(outputName, output->OpenError()));
  return output;
}

void PrintReadProblem(const LogFile& input, const std::string& inputName) {
  if (input.problem.IsSet()) {
    PrintLine(input.problem.Line(inputName));
    return;
  }
  if (input.bad()) {
    PrintLine(std::string(MessageName(inputName)) + ": the system could not read the file");
    return;
  }
  PrintLine(std::string(MessageName(inputName)) + ": the record after QSO " + std::to_string(input.qsoCount) +
            " could not be read");
}

void RemoveOutput(const std::string& outputName) {
  if (IsStandardStream(outputName.c_str())) return;
  std::remove(outputName.c_str());
}

void SendConsoleToStandardError() {
  std::fflush(stdout);
#if defined(__GLIBC__)
  // The C library of this system keeps the console streams in variables a
  // program may set: every message printed to stdout now goes to stderr,
  // and the output file opens the real standard output by its own name.
  stdout = stderr;
#endif
}

}  // namespace tarvune
