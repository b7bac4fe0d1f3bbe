#include "driver/log_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "driver/format_table.h"
#include "logfile/content_detect.h"
#include "logfile/read_problem.h"
#include "logfile/standard_input.h"
#include "logfile/temporary_file.h"
#include "logfile/text.h"
#include "refdata/reference_tables.h"

namespace tarvune {

namespace {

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

constexpr std::size_t kLineBuffer = 1 << 16;

// The copy of standard input, made once for the run (a worker of the check
// and one of the summary may ask at once) and kept open till its end: the
// file has no name, and is opened again through the system's name for the
// open file.
struct InputCopy {
  std::mutex mutex;
  bool made = false;
  std::FILE* file = nullptr;
  std::string path;
  std::string problem;
  ~InputCopy() {
    if (file != nullptr) std::fclose(file);
  }
  void Make() {
    file = OpenUnnamedFile("tarvune-input");
    if (file == nullptr) {
      problem = "standard input could not be copied: no temporary file can be made (see TMPDIR)";
      return;
    }
    const std::string_view start = StandardInputStart();
    bool written = std::fwrite(start.data(), 1, start.size(), file) == start.size();
    std::vector<char> buffer(kLineBuffer);
    while (written) {
      const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), stdin);
      if (got == 0) break;
      written = std::fwrite(buffer.data(), 1, got, file) == got;
    }
    if (std::ferror(stdin)) {
      problem = "standard input cannot be read";
      return;
    }
    if (!written || std::fflush(file) != 0) {
      problem = "standard input could not be copied: the temporary file cannot be written (see TMPDIR)";
      return;
    }
    path = "/proc/self/fd/" + std::to_string(::fileno(file));
    if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
      std::fclose(probe);
    } else {
      problem = "standard input could not be copied: its copy cannot be opened again (" + path + ")";
      path.clear();
    }
  }
};

}  // namespace

std::string StandardInputCopy(std::string& problem) {
  static InputCopy copy;
  std::lock_guard<std::mutex> lock(copy.mutex);
  if (!copy.made) {
    copy.made = true;
    copy.Make();
  }
  problem = copy.problem;
  return copy.path;
}

std::string LogPath(const std::string& name, std::string& problem) {
  return IsStandardStream(name.c_str()) ? StandardInputCopy(problem) : name;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

OpenedLog OpenLogQuietly(const std::string& name, const std::string& options) {
  OpenedLog opened;
  const bool stdIn = IsStandardStream(name.c_str());
  if (stdIn && StandardInputStart().empty()) {
    opened.problem = "standard input is empty";
    return opened;
  }
  const std::string path = LogPath(name, opened.problem);
  if (path.empty()) return opened;
  {
    File probe;
    if (probe.Open(path.c_str(), kInputMode) == 0) {
      opened.problem = OpenReason(probe.OpenError());
      return opened;
    }
    opened.type = probe.DetectType();
    if (probe.DetectedBytes() == 0) {
      opened.problem = probe.bad() ? "the file cannot be read" : "the file is empty";
      return opened;
    }
  }
  std::unique_ptr<LogFile> log = NewInputFormat(opened.type);
  if (!log) {
    opened.problem = "its first bytes fit no log format this program reads";
    return opened;
  }
  if (!log->Open(path.c_str(), kInputMode)) {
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

std::shared_ptr<const LogReference> LogReference::Load() {
  KeepReferenceTablesLoaded();
  auto ref = std::make_shared<LogReference>();
  ref->countries = LoadCountryTable();
  ref->areas = LoadAreaTable("stsec.dat");
  if (const std::string scp = MasterScpPath(); !scp.empty()) ref->masterScp.Load(scp);
  if (const std::string csv = CtyCsvPath(); !csv.empty()) ref->dxcc.Load(csv);
  return ref;
}

bool CabLines::Open(const std::string& name) {
  Close();
  begin_ = end_ = 0;
  eof_ = ended_ = hasPending_ = false;
  lineNumber_ = endLine_ = 0;
  tags_.Clear();
  tagLines_.clear();
  version_ = 3;
  std::string problem;
  const std::string path = LogPath(name, problem);
  if (path.empty()) return false;
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  buffer_.resize(kLineBuffer);
  std::string_view line;
  bool first = true;
  while (NextLine(line)) {
    if (first && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    first = false;
    std::string_view rest;
    const Kind kind = Classify(line, rest);
    if (kind == Kind::kQso) {
      pending_.assign(rest);
      pendingLine_ = lineNumber_;
      hasPending_ = true;
      break;
    }
    if (kind == Kind::kEnd) {
      ended_ = true;
      endLine_ = lineNumber_;
      break;
    }
    AddTag(line);
  }
  if (const std::size_t i = tags_.Find("START-OF-LOG"); i != FieldList::npos)
    version_ = LeadingNumber(tags_.ValueAt(i)) == 2 ? 2 : 3;
  return true;
}

void CabLines::AddTag(std::string_view line) {
  // As the reader takes a tag line (after the QSO lines too): a name and a
  // colon, no line end inside.
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || tags_.Size() >= kMaxTags || line.find('\r') != std::string_view::npos) return;
  tags_.Add(TrimBlanks(line.substr(0, colon)), TrimBlanks(line.substr(colon + 1)));
  tagLines_.push_back(lineNumber_);
}

void CabLines::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool CabLines::NextLine(std::string_view& text) {
  for (;;) {
    const char* start = buffer_.data() + begin_;
    if (const void* nl = std::memchr(start, '\n', end_ - begin_)) {
      const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(nl) - start);
      text = std::string_view(start, length);
      begin_ += length + 1;
      ++lineNumber_;
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      return true;
    }
    if (eof_) {
      if (begin_ == end_) return false;
      text = std::string_view(start, end_ - begin_);
      begin_ = end_;
      ++lineNumber_;
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      return true;
    }
    if (begin_ == 0 && end_ == buffer_.size()) {
      // A line longer than the buffer: its first part stands for it and
      // the rest is passed over.
      text = std::string_view(buffer_.data(), end_);
      begin_ = end_ = 0;
      int c;
      while ((c = std::fgetc(file_)) != EOF && c != '\n') {
      }
      if (c == EOF) eof_ = true;
      ++lineNumber_;
      return true;
    }
    std::memmove(buffer_.data(), start, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    if (got == 0) eof_ = true;
    end_ += got;
  }
}

CabLines::Kind CabLines::Classify(std::string_view line, std::string_view& rest) const {
  if (line.size() >= 4 && std::memcmp(line.data(), "QSO:", 4) == 0) {
    rest = line.substr(4);
    return Kind::kQso;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return Kind::kOther;
  const std::string_view tag = TrimBlanks(line.substr(0, colon));
  if (EqualsNoCase(tag, "QSO") || EqualsNoCase(tag, "X-QSO")) {
    rest = line.substr(colon + 1);
    return Kind::kQso;
  }
  return EqualsNoCase(tag, "END-OF-LOG") ? Kind::kEnd : Kind::kOther;
}

bool CabLines::NextQso(uint64_t& line, std::string_view& text) {
  if (hasPending_) {
    hasPending_ = false;
    line = pendingLine_;
    text = pending_;
    return true;
  }
  if (ended_ || file_ == nullptr) return false;
  std::string_view l;
  while (NextLine(l)) {
    std::string_view rest;
    switch (Classify(l, rest)) {
      case Kind::kQso:
        line = lineNumber_;
        text = rest;
        return true;
      case Kind::kEnd:
        ended_ = true;
        endLine_ = lineNumber_;
        return false;
      case Kind::kOther: AddTag(l); break;
    }
  }
  return false;
}

void CabLines::ReadToEnd() {
  uint64_t line;
  std::string_view text;
  while (NextQso(line, text)) {
  }
}

uint64_t CabLines::LineOfTag(std::string_view name) const {
  const std::size_t i = tags_.Find(name);
  return i == FieldList::npos ? 0 : TagLine(i);
}

}  // namespace tarvune
