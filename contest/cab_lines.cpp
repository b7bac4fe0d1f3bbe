/*
 * Walks a Cabrillo log once, front to back, through a single buffer, numbering lines as it goes.
 * Open reads the header and holds back the first QSO line, which NextQso hands out before reading
 * on and collecting the tag lines it passes. Both draw on NextLine, whose views point into the
 * buffer and last only until the next read.
 */
#include "contest/cab_lines.h"

#include <cstring>

#include "logfile/standard_input.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

constexpr std::size_t kLineBuffer = 1 << 16;

}  // namespace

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
    // A UTF-8 byte order mark would otherwise become part of the first tag's name, and
    // START-OF-LOG would not be found.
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
  // Only a leading number of 2 gives version 2; another value or a missing tag gives 3.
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
  // Grows in step with tags_, so one index serves both the tag and its line.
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
      // For "QSO: x\r\n" the length is 7: begin_ moves on by 8, and the text loses its \r to
      // become 6 characters.
      begin_ += length + 1;
      ++lineNumber_;
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      return true;
    }
    // A last line without a line end still counts as a line.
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
    // Moves the unfinished line to the front to make room behind it. The full-buffer case is
    // handled above, so fread asks for at least one byte and a result of 0 means no more input.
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
  // Catches spellings the exact test above misses, such as "qso:" or "QSO :".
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
  // Nothing after END-OF-LOG is read, so later lines give neither QSOs nor tags.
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

// Uses up the remaining QSO lines, so NextQso returns false afterwards.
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
