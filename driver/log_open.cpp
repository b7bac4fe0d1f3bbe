/*
 * Turns a log's name into an open reader, or into words that say why there is none. The file is
 * opened twice: a probe finds its type, then the reader made for that type opens it and takes the
 * option words. The log member is set only after every step has passed, so a result without a log
 * carries its reason in problem.
 */
#include "driver/log_open.h"

#include <cerrno>
#include <cstring>

#include "driver/format_table.h"
#include "logfile/content_detect.h"
#include "logfile/file.h"
#include "logfile/read_problem.h"
#include "logfile/standard_input.h"

namespace tarvune {

namespace {

// Error 0 is an open that failed without a system error to name.
std::string OpenReason(int error) {
  switch (error) {
    case ENOENT: return "no such file";
    case EACCES:
    case EPERM: return "permission denied: the file cannot be read";
    case EISDIR: return "a folder, not a file";
    case 0: return "the file could not be opened";
    default: return std::string("the file could not be opened: ") + std::strerror(error);
  }
}

}  // namespace

namespace {

OpenedLog OpenLog(const std::string& name, const std::string& options, bool onePass) {
  OpenedLog opened;
  const bool stdIn = IsStandardStream(name.c_str());
  if (stdIn && StandardInputStart().empty()) {
    opened.problem = "standard input is empty";
    return opened;
  }
  const std::string path = LogPath(name, opened.problem);
  if (path.empty()) return opened;
  {
    // The block ends the probe's life before the reader opens the same path.
    File probe;
    if (probe.Open(path.c_str(), kInputMode) == 0) {
      opened.problem = OpenReason(probe.OpenError());
      return opened;
    }
    opened.type = probe.DetectType();
    // No bytes can mean a failed read or an empty file; bad() tells them apart.
    if (probe.DetectedBytes() == 0) {
      opened.problem = probe.bad() ? "the file cannot be read" : "the file is empty";
      return opened;
    }
  }
  std::unique_ptr<LogFile> log = NewInputFormat(opened.type);
  if (!log) {
    opened.problem = "its first bytes fit no log format this program reads";
    opened.noFormat = true;
    return opened;
  }
  // Set before Open, so that the reader already has it while it opens the log.
  log->onePass = onePass;
  if (!log->Open(path.c_str(), kInputMode)) {
    // The most exact reason wins: the reader's own problem, then the system's error, then a
    // general sentence.
    if (log->problem.IsSet()) {
      // The problem's own line names the file; the reason alone is kept.
      opened.problem = log->problem.Reason();
      if (log->problem.LineNumber() != 0) opened.problem = "line " + std::to_string(log->problem.LineNumber()) + ": " + opened.problem;
    } else if (log->OpenError() != 0) {
      opened.problem = OpenReason(log->OpenError());
    } else {
      opened.problem = "the reader of its format refused its first bytes";
    }
    return opened;
  }
  if (!log->ParseOptions(options.c_str())) {
    opened.problem = "the log names no contest: give one with -c (e.g. -cCQWW)";
    return opened;
  }
  opened.log = std::move(log);
  return opened;
}

}  // namespace

OpenedLog OpenLogQuietly(const std::string& name, const std::string& options) { return OpenLog(name, options, false); }

OpenedLog OpenLogOnce(const std::string& name, const std::string& options) { return OpenLog(name, options, true); }

}  // namespace tarvune
