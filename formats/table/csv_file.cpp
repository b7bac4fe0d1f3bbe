#include "formats/table/csv_file.h"

#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <cstring>

#include "formats/adif/adif_record_values.h"
#include "logfile/read_problem.h"
#include "logfile/temporary_file.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

constexpr int kReadChunk = 1 << 16;

}  // namespace

// ---------------------------------------------------------------- spool

void ByteSpool::Append(const void* data, std::size_t n) {
  if (failed_) return;
  size_ += n;
  if (file_ == nullptr) {
    if (memory_.size() + n <= kInMemory) {
      memory_.append(static_cast<const char*>(data), n);
      return;
    }
    // What was kept so far moves to the file, which takes every byte from now on.
    file_ = OpenUnnamedFile("tarvune-spool");
    if (file_ == nullptr || std::fwrite(memory_.data(), 1, memory_.size(), file_) != memory_.size()) {
      failed_ = true;
      return;
    }
    std::string().swap(memory_);
  }
  if (std::fwrite(data, 1, n, file_) != n) failed_ = true;
}

bool ByteSpool::Rewind() {
  if (failed_) return false;
  readAt_ = 0;
  if (file_ != nullptr && (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)) failed_ = true;
  return !failed_;
}

std::size_t ByteSpool::Take(void* to, std::size_t n) {
  if (failed_) return 0;
  if (file_ != nullptr) return std::fread(to, 1, n, file_);
  if (memory_.size() - readAt_ < n) n = memory_.size() - readAt_;
  if (n != 0) std::memcpy(to, memory_.data() + readAt_, n);
  readAt_ += n;
  return n;
}

void ByteSpool::Clear() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  std::string().swap(memory_);
  readAt_ = 0;
  size_ = 0;
  failed_ = false;
}

// ---------------------------------------------------------------- reading

CsvFile::CsvFile(char separator) : separator_(separator), tsv_(separator == '\t') {
  byteKind_[static_cast<unsigned char>(separator_)] = 1;
  byteKind_[static_cast<unsigned char>(tsv_ ? '\\' : '"')] = 2;
  byteKind_[static_cast<unsigned char>('\r')] = 2;
  byteKind_[static_cast<unsigned char>('\n')] = 2;
}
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
        // The bytes after it up to a quote or a line feed, at once.
        const std::size_t from = bufferAt_;
        while (bufferAt_ < bufferEnd_ && buffer_[bufferAt_] != '"' && buffer_[bufferAt_] != '\n') ++bufferAt_;
        row_.append(buffer_.get() + from, bufferAt_ - from);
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
        // The plain bytes after it, at once.
        const std::size_t from = bufferAt_;
        while (bufferAt_ < bufferEnd_ && IsPlainByte(buffer_[bufferAt_])) ++bufferAt_;
        row_.append(buffer_.get() + from, bufferAt_ - from);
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

namespace {

constexpr uint64_t kOnes = 0x0101010101010101u, kLow7 = 0x7F7F7F7F7F7F7F7Fu;

// The high bit of each byte of word that is c, eight bytes at once.
inline uint64_t BytesOf(uint64_t word, char c) {
  const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

}  // namespace

std::string_view CsvFile::PlainRow() {
  const char* const begin = buffer_.get() + bufferAt_;
  const std::size_t left = bufferEnd_ - bufferAt_;
  const char* const feed = left != 0 ? static_cast<const char*>(std::memchr(begin, '\n', left)) : nullptr;
  if (feed == nullptr) return {};
  const char* const end = feed > begin && feed[-1] == '\r' ? feed - 1 : feed;
  if (end == begin) return {};
  const auto size = static_cast<uint32_t>(end - begin);
  cells_.clear();
  uint32_t cellAt = 0;
  const char special = tsv_ ? '\\' : '"';
  // Eight bytes at a time: a quote, backslash or CR leaves the row to
  // ReadRow; each separator ends a cell.
  uint32_t at = 0;
  for (; at + 8 <= size; at += 8) {
    uint64_t word;
    std::memcpy(&word, begin + at, 8);
    if (BytesOf(word, special) | BytesOf(word, '\r')) return {};
    for (uint64_t seps = BytesOf(word, separator_); seps != 0; seps &= seps - 1) {
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(seps) : std::countl_zero(seps);
      const uint32_t sep = at + static_cast<uint32_t>(bit / 8);
      cells_.push_back(Cell{cellAt, sep - cellAt, false});
      cellAt = sep + 1;
    }
  }
  for (; at < size; ++at) {
    const uint8_t kind = byteKind_[static_cast<unsigned char>(begin[at])];
    if (kind == 0) continue;
    if (kind == 2) return {};
    cells_.push_back(Cell{cellAt, at - cellAt, false});
    cellAt = at + 1;
  }
  cells_.push_back(Cell{cellAt, size - cellAt, false});
  bufferAt_ = static_cast<std::size_t>(feed + 1 - buffer_.get());
  rowLine_ = line_++;
  return std::string_view(begin, size);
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
    columnFields_.push_back(AdifFieldIndex(std::string_view(row_).substr(cell.at, cell.size)));
    names_.append(row_, cell.at, cell.size);
  }
  const bool read = ReadRecord(first_.Begin());
  first_.Keep(read, rowLine_, header);
  return 1;
}

int CsvFile::ReadQso(QsoRecord& q) {
  bool read;
  if (first_.Waiting()) {
    read = first_.Deliver(q, header.contest, rowLine_);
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
  if (columnNames_.empty()) return false;
  std::string_view row = PlainRow();
  if (row.data() == nullptr) {
    if (!ReadRow()) return false;
    row = row_;
  }
  q.Clear();
  fieldIndexes_.clear();
  rowColumns_.clear();
  const std::size_t namesAt = q.fields.AppendText(names_);
  const std::size_t rowAt = q.fields.AppendText(row);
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
    fieldIndexes_.push_back(columnFields_[i]);
    rowColumns_.push_back(static_cast<uint32_t>(i));
  }
  SetRecordValues(q, header.contest, &nameMemo_, fieldIndexes_.data());
  // The rows that fill the same columns have one order of names, which the
  // writers compare as one number.
  if (rowOrder_ == 0 || rowColumns_ != lastRowColumns_) {
    rowOrder_ = FieldList::NewOrder();
    lastRowColumns_.swap(rowColumns_);
  }
  q.fields.SetOrder(rowOrder_);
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
      place_.resize(order_.size());
      for (std::size_t k = 0; k < order_.size(); ++k) place_[order_[k]] = static_cast<uint32_t>(k);
      if (spool_.Size() != 0) newColumns_.push_back(NewColumn{spool_.Size(), static_cast<uint32_t>(at)});
    }
    fieldColumns_[i] = id;
  }
  lastNames_.Remember(fields);
}

void CsvFile::WriteRecord(const FieldList& fields) {
  MapColumns(fields);
  // The row for the columns known now: each place's field, then the cells.
  const std::size_t n = fields.Size();
  cellField_.assign(order_.size(), -1);
  for (std::size_t i = 0; i < n; ++i) {
    const FieldList::Field f = fields.At(i);
    if (tsv_ && f.value.empty()) {
      // A field without text has no cell of its own in TSV.
      fieldReport.NotWritten(f.name);
      continue;
    }
    // The table has no place for a data type indicator: the value is
    // written without it, named where the type was the field's own.
    if (!f.type.empty() && TypeIsItsOwn(f.name)) fieldReport.Changed(f.name);
    cellField_[place_[fieldColumns_[i]]] = static_cast<int32_t>(i);
  }
  out_.clear();
  for (std::size_t k = 0; k < cellField_.size(); ++k) {
    if (k != 0) out_.push_back(separator_);
    if (cellField_[k] >= 0) AppendCell(out_, fields.ValueAt(static_cast<std::size_t>(cellField_[k])));
  }
  out_.append("\r\n");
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

bool CsvFile::WriteEarlyRows(uint64_t end) {
  // A row spooled before newColumns_[first] has the columns known then,
  // and gains an empty cell at the place of each column that came after
  // it. empties[j]: the empty cells before the row's cell j (the last, after
  // its last cell). A row's cells end at a separator and the row at CR LF
  // outside quotes: a CSV cell that holds either is quoted, a TSV cell
  // holds neither.
  std::size_t first = 0;
  bool taken = false;
  std::vector<uint32_t> empties;
  auto takeRowsAfter = [&](uint64_t at) {
    const std::size_t before = first;
    while (first < newColumns_.size() && newColumns_[first].spooled <= at) ++first;
    if (taken && first == before) return;
    taken = true;
    const std::size_t cells = order_.size() - (newColumns_.size() - first);
    std::vector<uint32_t> placeOf(cells);
    for (std::size_t j = 0; j < cells; ++j) placeOf[j] = static_cast<uint32_t>(j);
    for (std::size_t e = first; e < newColumns_.size(); ++e)
      for (uint32_t& p : placeOf)
        if (p >= newColumns_[e].at) ++p;
    empties.assign(cells + 1, 0);
    for (std::size_t j = 0; j < cells; ++j) empties[j] = placeOf[j] - (j == 0 ? 0 : placeOf[j - 1] + 1);
    empties[cells] = static_cast<uint32_t>(order_.size()) - (cells == 0 ? 0 : placeOf[cells - 1] + 1);
  };
  auto emptyCells = [&](uint32_t count) { out_.append(count, separator_); };
  takeRowsAfter(0);
  uint64_t at = 0;
  std::size_t cell = 0;
  bool quoted = false, rowStart = true;
  char chunk[1 << 14];
  out_.clear();
  while (at < end) {
    const std::size_t want = end - at < sizeof chunk ? static_cast<std::size_t>(end - at) : sizeof chunk;
    const std::size_t got = spool_.Take(chunk, want);
    if (got == 0) return false;
    for (std::size_t i = 0; i < got; ++i, ++at) {
      const char c = chunk[i];
      if (rowStart) {
        takeRowsAfter(at);
        cell = 0;
        emptyCells(empties[0]);
        rowStart = false;
      }
      if (c == '"' && !tsv_) {
        quoted = !quoted;
      } else if (!quoted && c == separator_) {
        out_.push_back(c);
        emptyCells(empties[++cell]);
        continue;
      } else if (!quoted && c == '\r') {
        emptyCells(empties[empties.size() - 1]);
      } else if (!quoted && c == '\n') {
        rowStart = true;
      }
      out_.push_back(c);
    }
    Write(out_.data(), static_cast<int>(out_.size()));
    out_.clear();
  }
  return true;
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
  // A spool that could not be kept or read back fails the run.
  if (!spool_.Rewind()) return MarkWriteFailed();
  // The rows before the last new column, given its cells; the rows after
  // it as they are.
  const uint64_t early = newColumns_.empty() ? 0 : newColumns_.back().spooled;
  if (!WriteEarlyRows(early)) return MarkWriteFailed();
  char chunk[1 << 16];
  for (uint64_t left = spool_.Size() - early; left != 0;) {
    const std::size_t got = spool_.Take(chunk, left < sizeof chunk ? static_cast<std::size_t>(left) : sizeof chunk);
    if (got == 0) return MarkWriteFailed();
    Write(chunk, static_cast<int>(got));
    left -= got;
  }
  spool_.Clear();
}

}  // namespace tarvune
