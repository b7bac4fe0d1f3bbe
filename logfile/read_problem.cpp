/*
 * Holds one refusal and turns it into the line the run prints. The setters each clear first, so a
 * line and a record are never held together and a later refusal replaces an earlier one; Line then
 * picks the form by which number is not 0.
 */
#include "logfile/read_problem.h"

#include <cstdio>

namespace tarvune {

void ReadProblem::Clear() {
  reason_.clear();
  line_ = 0;
  record_ = 0;
  offset_ = 0;
}

void ReadProblem::AtLine(uint64_t line, std::string reason) {
  Clear();
  reason_ = std::move(reason);
  line_ = line;
}

void ReadProblem::AtRecord(uint64_t record, uint64_t offset, std::string reason) {
  Clear();
  reason_ = std::move(reason);
  record_ = record;
  offset_ = offset;
}

void ReadProblem::InFile(std::string reason) {
  Clear();
  reason_ = std::move(reason);
}

std::string ReadProblem::Line(std::string_view fileName) const {
  std::string text(MessageName(fileName));
  if (line_ != 0) {
    text += ':';
    text += std::to_string(line_);
    text += ": ";
  } else if (record_ != 0) {
    text += ": record ";
    text += std::to_string(record_);
    if (offset_ != kNoOffset) {
      text += " at byte ";
      text += std::to_string(offset_);
    }
    text += ": ";
  } else {
    text += ": ";
  }
  text += reason_;
  return text;
}

std::string Quoted(std::string_view text) {
  // Counts bytes of the input, not of the result: 40 unprintable bytes come out as 160 characters.
  constexpr std::size_t kMaxShown = 40;
  std::string out = "\"";
  const std::size_t shown = text.size() > kMaxShown ? kMaxShown : text.size();
  for (std::size_t i = 0; i < shown; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The quote and the backslash are escaped as well, so the closing quote is unmistakable and a
    // backslash in the result can only open an escape.
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  if (shown < text.size()) out += "...";
  out += '"';
  return out;
}

std::string_view MessageName(std::string_view fileName, bool output) {
  if (fileName == "-") return output ? "standard output" : "standard input";
  return fileName;
}

}  // namespace tarvune
