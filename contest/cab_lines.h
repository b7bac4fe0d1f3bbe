// The check's and the score's own reading of a Cabrillo log's lines, beside
// its reader: the line numbers of its QSO lines and tags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/field_list.h"

namespace tarvune {

// A second, plain reading of a Cabrillo log beside its reader: the number
// and text of each QSO line (the reader gives only the records), the header
// tags with their lines (those after the first QSO line too, as the reader
// takes them into the header), and whether END-OF-LOG comes. Memory stays
// that of the longest line, whatever the file's size.
class CabLines {
 public:
  static constexpr std::size_t kMaxTags = 2000;  // header lines kept; a header is never longer

  CabLines() = default;
  ~CabLines() { Close(); }
  CabLines(const CabLines&) = delete;
  CabLines& operator=(const CabLines&) = delete;

  // Opens the log ("-": the copy of standard input) and reads its header:
  // the tag lines before the first QSO or X-QSO line. False when it cannot
  // be opened (no line numbers).
  bool Open(const std::string& name);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  // The next QSO or X-QSO line: its number (from 1) and its text after the
  // colon; the tag lines passed on the way join the tags. False at
  // END-OF-LOG or the end of the file.
  bool NextQso(uint64_t& line, std::string_view& text);
  // Reads on to END-OF-LOG or the end; then EndOfLogLine is known, and
  // every tag.
  void ReadToEnd();
  uint64_t EndOfLogLine() const { return endLine_; }  // 0: none

  // The log's tags (name without the colon, value trimmed), in order, with
  // the line of each: those before the first QSO line once Open is done,
  // the others as the QSO lines are read past them.
  const FieldList& Tags() const { return tags_; }
  uint64_t TagLine(std::size_t index) const { return index < tagLines_.size() ? tagLines_[index] : 0; }
  // The line of the first tag of the name, 0 when there is none.
  uint64_t LineOfTag(std::string_view name) const;
  int Version() const { return version_; }

 private:
  bool NextLine(std::string_view& text);
  // What a line holds: a QSO line (text set to what follows the colon),
  // END-OF-LOG, or another line.
  enum class Kind { kQso, kEnd, kOther };
  Kind Classify(std::string_view line, std::string_view& rest) const;
  // A line of another kind: its tag and value added when it is a tag line.
  void AddTag(std::string_view line);

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
  uint64_t lineNumber_ = 0;
  uint64_t endLine_ = 0;
  bool ended_ = false;
  // The first QSO line, read with the header.
  bool hasPending_ = false;
  uint64_t pendingLine_ = 0;
  std::string pending_;
  FieldList tags_;
  std::vector<uint64_t> tagLines_;
  int version_ = 3;
};

}  // namespace tarvune
