#include "formats/table/csv_file.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "formats/adif/adif_record_values.h"
#include "logfile/read_problem.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

constexpr int kReadChunk = 1 << 16;

// A spool file that is gone once closed: made in TMPDIR when it names a
// folder (as Unix programs do), else where the C library puts temporary
// files.
std::FILE* OpenSpoolFile() {
  const char* folder = std::getenv("TMPDIR");
  if (folder != nullptr && folder[0] != '\0') {
    std::string path = std::string(folder) + "/tarvune-spool-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd >= 0) {
      ::unlink(path.c_str());
      if (std::FILE* f = ::fdopen(fd, "w+b")) return f;
      ::close(fd);
    }
  }
  return std::tmpfile();
}

}  // namespace

// ---------------------------------------------------------------- spool

void ByteSpool::Append(const void* data, std::size_t n) {
  if (failed_) return;
  if (file_ == nullptr) {
    if (memory_.size() + n <= kInMemory) {
      memory_.append(static_cast<const char*>(data), n);
      return;
    }
    // What was kept so far moves to the file, which takes every byte from now on.
    file_ = OpenSpoolFile();
    if (file_ == nullptr || std::fwrite(memory_.data(), 1, memory_.size(), file_) != memory_.size()) {
      failed_ = true;
      return;
    }
    std::string().swap(memory_);
  }
  if (std::fwrite(data, 1, n, file_) != n) failed_ = true;
}

bool ByteSpool::Rewind() {
  readAt_ = 0;
  if (file_ != nullptr && (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)) failed_ = true;
  return !failed_;
}

bool ByteSpool::Take(void* to, std::size_t n) {
  if (failed_) return false;
  if (file_ != nullptr) return n == 0 || std::fread(to, 1, n, file_) == n;
  if (memory_.size() - readAt_ < n) return false;
  if (n != 0) std::memcpy(to, memory_.data() + readAt_, n);
  readAt_ += n;
  return true;
}

void ByteSpool::Clear() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  std::string().swap(memory_);
  readAt_ = 0;
  failed_ = false;
}

// ---------------------------------------------------------------- reading

CsvFile::CsvFile(char separator) : separator_(separator), tsv_(separator == '\t') {}
CsvFile::~CsvFile() = default;

int CsvFile::NextByte() {
  if (bufferAt_ == bufferEnd_) {
    if (inputEnded_) return -1;
    const int n = ReadUpTo(buffer_.get(), kReadChunk);
    if (n <= 0) {
      inputEnded_ = true;
      return -1;
    }
    bufferAt_ = 0;
    bufferEnd_ = static_cast<std::size_t>(n);
  }
  return static_cast<unsigned char>(buffer_[bufferAt_++]);
}

bool CsvFile::ReadRow() {
  row_.clear();
  cells_.clear();
  int c = NextByte();
  // Blank lines between rows are passed over.
  while (c == '\n' || c == '\r') {
    if (c == '\n') ++line_;
    c = NextByte();
  }
  if (c < 0) return false;
  rowLine_ = line_;
  for (;;) {
    Cell cell{static_cast<uint32_t>(row_.size()), 0, false};
    if (!tsv_ && c == '"') {
      // Up to the quote that is not doubled; line ends are the value's.
      cell.quoted = true;
      for (;;) {
        c = NextByte();
        if (c < 0) {
          problem.AtLine(rowLine_, "a quoted value is not closed");
          return false;
        }
        if (c == '"') {
          c = NextByte();
          if (c != '"') break;
        } else if (c == '\n') {
          ++line_;
        }
        row_.push_back(static_cast<char>(c));
      }
      if (c >= 0 && c != separator_ && c != '\r' && c != '\n') {
        problem.AtLine(line_, "text after a quoted value");
        return false;
      }
    } else {
      while (c >= 0 && c != separator_ && c != '\n' && c != '\r') {
        if (tsv_ && c == '\\') {
          const int next = NextByte();
          switch (next) {
            case 't': c = '\t'; break;
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case '\\': c = '\\'; break;
            default:
              // Any other backslash stands as it is.
              row_.push_back('\\');
              c = next;
              continue;
          }
        }
        row_.push_back(static_cast<char>(c));
        c = NextByte();
      }
    }
    cell.size = static_cast<uint32_t>(row_.size() - cell.at);
    cells_.push_back(cell);
    if (c == separator_) {
      c = NextByte();
      continue;
    }
    // The row's end: CR LF, LF, a CR alone, or the input's end.
    if (c == '\r' && bufferAt_ < bufferEnd_ && buffer_[bufferAt_] == '\n') ++bufferAt_;
    else if (c == '\r' && bufferAt_ == bufferEnd_ && (c = NextByte()) >= 0 && c != '\n') --bufferAt_;
    if (c >= 0) ++line_;
    return true;
  }
}

int CsvFile::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  writing_ = IsOutput(mode);
  if (writing_) return 1;
  buffer_ = std::make_unique<char[]>(kReadChunk);
  // A UTF-8 byte order mark, which spreadsheets write, is passed over.
  const int first = NextByte();
  if (first == 0xEF && bufferEnd_ >= 3 && buffer_[1] == '\xBB' && buffer_[2] == '\xBF') bufferAt_ = 3;
  else if (first >= 0) --bufferAt_;
  // The heading: the columns' names.
  if (!ReadRow()) return !problem.IsSet();
  for (const Cell& cell : cells_) {
    if (cell.size == 0) {
      problem.AtLine(rowLine_, "column " + std::to_string(columnNames_.size() + 1) + " of the heading has no name");
      return 0;
    }
    columnNames_.push_back(Cell{static_cast<uint32_t>(names_.size()), cell.size, false});
    names_.append(row_, cell.at, cell.size);
  }
  pending_ = std::make_unique<QsoRecord>();
  pendingRead_ = ReadRecord(*pending_);
  pendingLine_ = rowLine_;
  if (pendingRead_) TakeHeaderFromFirstRecord(header, *pending_);
  pendingContest_ = header.contest;
  return 1;
}

int CsvFile::ReadQso(QsoRecord& q) {
  bool read;
  if (pending_) {
    std::swap(q, *pending_);
    pending_.reset();
    read = pendingRead_;
    rowLine_ = pendingLine_;
    // Its values again where the log's contest came after it (-c).
    if (read && header.contest != pendingContest_) RetakeRecordValues(q, header.contest);
  } else {
    read = ReadRecord(q);
  }
  if (!read) {
    if (problem.IsSet()) {
      if (!bad()) clear();
      endOfInput = 0;
    } else {
      endOfInput = 1;
    }
    return 0;
  }
  ++qsoCount;
  return 1;
}

bool CsvFile::ReadRecord(QsoRecord& q) {
  if (columnNames_.empty() || !ReadRow()) return false;
  q.Clear();
  const std::size_t namesAt = q.fields.AppendText(names_);
  const std::size_t rowAt = q.fields.AppendText(row_);
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const Cell& cell = cells_[i];
    // An empty cell is a field the record does not hold.
    if (cell.size == 0 && !cell.quoted) continue;
    if (i >= columnNames_.size()) {
      problem.AtLine(rowLine_, "the row has " + std::to_string(cells_.size()) + " cells, the heading names " +
                                   std::to_string(columnNames_.size()));
      return false;
    }
    q.fields.AddInText(namesAt + columnNames_[i].at, columnNames_[i].size, rowAt + cell.at, cell.size);
  }
  SetRecordValues(q, header.contest);
  return true;
}

// ---------------------------------------------------------------- writing

void CsvFile::BeginLog() {
  // The table has no place for the header's fields.
  for (const FieldList::Field f : header.adifFields)
    if (!IsOwnHeaderField(f.name)) fieldReport.NotWritten(f.name);
  std::string name;
  for (const FieldList::Field f : header.cabrilloTags) fieldReport.NotWritten(name.assign("APP_TARVUNE_CAB_").append(f.name));
}

void CsvFile::MapColumns(const FieldList& fields) {
  if (lastNames_.Same(fields)) return;
  const std::size_t n = fields.Size();
  fieldColumns_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view name = fields.Name(i);
    const unsigned bit = FieldList::NameBit(name);
    uint32_t occurrence = 0;
    for (std::size_t j = 0; j < i; ++j)
      if (FieldList::NameBit(fields.Name(j)) == bit && FieldList::SameName(fields.Name(j), name)) ++occurrence;
    uint32_t id = 0;
    while (id < columns_.size() &&
           !(columns_[id].occurrence == occurrence && FieldList::SameName(columns_[id].name, name)))
      ++id;
    if (id == columns_.size()) {
      // A new column stands after the column of the field before it, and
      // a second of a name after the first (a row is read back in its
      // columns' order).
      std::size_t at = 0;
      for (std::size_t k = 0; k < order_.size(); ++k) {
        const Column& c = columns_[order_[k]];
        if ((i > 0 && order_[k] == fieldColumns_[i - 1]) ||
            (occurrence > 0 && c.occurrence == occurrence - 1 && FieldList::SameName(c.name, name)))
          at = at > k + 1 ? at : k + 1;
      }
      columns_.push_back(Column{std::string(name), occurrence});
      order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(at), id);
    }
    fieldColumns_[i] = id;
  }
  lastNames_.Remember(fields);
}

void CsvFile::WriteRecord(const FieldList& fields) {
  MapColumns(fields);
  // The spool holds each record as its count of fields, then each field's
  // column, size and text.
  out_.clear();
  const std::size_t n = fields.Size();
  uint32_t kept = 0;
  out_.append(sizeof kept, '\0');
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view value = fields.ValueAt(i);
    if (tsv_ && value.empty()) {
      // A field without text has no cell of its own in TSV.
      fieldReport.NotWritten(fields.Name(i));
      continue;
    }
    const uint32_t head[2] = {fieldColumns_[i], static_cast<uint32_t>(value.size())};
    out_.append(reinterpret_cast<const char*>(head), sizeof head);
    out_.append(value);
    ++kept;
  }
  std::memcpy(out_.data(), &kept, sizeof kept);
  spool_.Append(out_.data(), out_.size());
  ++qsoCount;
}

void CsvFile::AppendCell(std::string& out, std::string_view value) const {
  if (tsv_) {
    for (char c : value) {
      switch (c) {
        case '\t': out.append("\\t"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\\': out.append("\\\\"); break;
        default: out.push_back(c);
      }
    }
    return;
  }
  bool quote = value.empty();
  for (char c : value)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') quote = true;
  if (!quote) {
    out.append(value);
    return;
  }
  out.push_back('"');
  for (char c : value) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void CsvFile::EndLog() {
  // The heading.
  out_.clear();
  for (std::size_t k = 0; k < order_.size(); ++k) {
    if (k != 0) out_.push_back(separator_);
    AppendCell(out_, columns_[order_[k]].name);
  }
  out_.append("\r\n");
  Write(out_.data(), static_cast<int>(out_.size()));
  // Each record's row: its values by the column's place.
  std::vector<uint32_t> place(columns_.size());
  for (std::size_t k = 0; k < order_.size(); ++k) place[order_[k]] = static_cast<uint32_t>(k);
  struct Slot {
    std::size_t at, size;
    bool given;
  };
  std::vector<Slot> slots(order_.size());
  std::string text;
  if (!spool_.Rewind()) return;
  for (uint32_t record = 0; record < qsoCount; ++record) {
    uint32_t count = 0;
    if (!spool_.Take(&count, sizeof count)) return;
    for (Slot& s : slots) s.given = false;
    text.clear();
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t head[2];
      if (!spool_.Take(head, sizeof head) || head[0] >= place.size()) return;
      const std::size_t at = text.size();
      text.resize(at + head[1]);
      if (!spool_.Take(text.data() + at, head[1])) return;
      slots[place[head[0]]] = Slot{at, head[1], true};
    }
    out_.clear();
    for (std::size_t k = 0; k < slots.size(); ++k) {
      if (k != 0) out_.push_back(separator_);
      if (slots[k].given) AppendCell(out_, std::string_view(text).substr(slots[k].at, slots[k].size));
    }
    out_.append("\r\n");
    Write(out_.data(), static_cast<int>(out_.size()));
  }
  spool_.Clear();
}

}  // namespace tarvune
