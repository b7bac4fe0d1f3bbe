// A log of ADIF fields as a table, read and written: a heading row of field
// names, then one row a record, one column per field name the records hold
// (a record that holds a name twice has a second column of that name).
//
// CSV (RFC 4180): cells separated by commas, rows ended by CR LF; a cell
// that holds a comma, a double quote, a CR or a line feed is quoted, its
// double quotes doubled. An empty cell is a field the record does not hold;
// a field given with no text is written as "" (quoted and empty) and read
// back so.
//
// TSV: cells separated by tabs, rows ended by CR LF, nothing quoted. A tab,
// line end or backslash in a value is written as \t, \n, \r or \\, and read
// back so (another backslash stands as it is). An empty cell is a field not
// held; a field with no text has no cell of its own and is named in the
// run's loss line.
//
// Neither holds the header's fields (ADIF_VER, USERDEF definitions with
// their ranges and enumerations, APP_ fields, Cabrillo tags) nor data type
// indicators: the header's fields are named in the loss line, and so is an
// APP_ field whose type was dropped (changed to fit).
//
// The writer cannot know every column before the last record: each row is
// made as it comes, for the columns known then, and goes to a spool
// (memory up to kInMemory bytes, then a temporary file that is gone once
// closed); at Close the heading is written, then the rows, copied as they
// are from the last new column on, and the rows before it given an empty
// cell for each column that came after them. Memory stays bounded for any
// length of log. Reading streams, a row at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "formats/adif/adif_field_writer.h"
#include "formats/adif/adif_record_values.h"
#include "logfile/field_report.h"
#include "logfile/log_file.h"

namespace tarvune {

// Bytes kept in order, in memory up to kInMemory and beyond that in a
// temporary file, then read back once.
class ByteSpool {
 public:
  static constexpr std::size_t kInMemory = 1 << 20;
  ByteSpool() = default;
  ByteSpool(const ByteSpool&) = delete;
  ByteSpool& operator=(const ByteSpool&) = delete;
  ~ByteSpool() { Clear(); }
  void Append(const void* data, std::size_t n);
  // Starts reading the bytes back from the first; false when they were not
  // all kept (the file could not be made or written).
  bool Rewind();
  // The next bytes, up to n, into to: how many (0 at the end or when they
  // cannot be read).
  std::size_t Take(void* to, std::size_t n);
  // The bytes appended since the spool was made or cleared.
  uint64_t Size() const { return size_; }
  bool Failed() const { return failed_; }
  void Clear();

 private:
  std::string memory_;
  std::size_t readAt_ = 0;
  uint64_t size_ = 0;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

class CsvFile : public AdifFieldWriter {
 public:
  explicit CsvFile(char separator = ',');
  ~CsvFile() override;

  // Reading: the heading row names the columns (a log without one, an
  // empty file, has no records), and the first record is read ahead: its
  // contest and station stand for the log's.
  int Open(const char* name, unsigned mode) override;
  // A row with more cells than the heading names, or a CSV quote left
  // open, gives 0 without the end (the row's line in problem).
  int ReadQso(QsoRecord& q) override;
  uint64_t LineOfLastRecord() const override { return rowLine_; }

 private:
  // Reads the next row's cells into row_ and cells_; false at the end of
  // the input or on an error (problem set).
  bool ReadRow();
  // The next row where it lies whole in the buffer, ends there in a line
  // feed and has no quote, backslash or CR of its own (nearly every row):
  // its cells into cells_, by their offsets in the text it gives, the
  // buffer passed over it. Empty, nothing read, for any other row (or a
  // blank line), which ReadRow then reads.
  std::string_view PlainRow();
  // The next record, its values taken from its fields; false at the end or
  // on an error (problem set).
  bool ReadRecord(QsoRecord& q);
  int NextByte();
  // A byte of an unquoted cell that ends nothing and stands for itself.
  bool IsPlainByte(char c) const { return c != separator_ && c != '\n' && c != '\r' && !(tsv_ && c == '\\'); }
  void BeginLog() override;
  void WriteRecord(const FieldList& fields) override;
  void EndLog() override;
  // The column of each field of the record (made when its names differ
  // from the record's before).
  void MapColumns(const FieldList& fields);
  void AppendCell(std::string& out, std::string_view value) const;
  // Writes the spooled rows from where the spool stands up to the byte
  // `end`, each given the empty cells of the columns that came after it.
  bool WriteEarlyRows(uint64_t end);

  const char separator_;
  const bool tsv_;

  // Reading.
  std::unique_ptr<char[]> buffer_;
  std::size_t bufferAt_ = 0, bufferEnd_ = 0;
  bool inputEnded_ = false;
  uint64_t line_ = 1, rowLine_ = 0;
  struct Cell {
    uint32_t at, size;
    bool quoted;
  };
  std::string row_;
  std::vector<Cell> cells_;
  std::string names_;              // the heading's names one after another
  std::vector<Cell> columnNames_;  // each column's name in names_
  std::vector<int> columnFields_;  // each column's index in the field table (AdifFieldIndex)
  std::vector<int> fieldIndexes_;  // the index of each field of the record being read
  // The columns the row being read fills, those of the row before, and the
  // order of names (FieldList::Order) of that row.
  std::vector<uint32_t> rowColumns_, lastRowColumns_;
  uint64_t rowOrder_ = 0;
  // What each byte is in a row that PlainRow reads: 0 a byte of a cell, 1
  // the separator, 2 a byte it leaves to ReadRow.
  uint8_t byteKind_[256] = {};
  AdifNameMemo nameMemo_;
  ReadAheadRecord first_;

  // Writing.
  struct Column {
    std::string name;
    uint32_t occurrence;  // 0 for the first field of the name in a record, 1 for a second...
  };
  std::vector<Column> columns_;
  std::vector<uint32_t> order_;  // the columns, by their number, in the order written
  std::vector<uint32_t> place_;  // each column's place in order_
  // A column that came after rows were spooled: the spool's size then (the
  // rows before it lack the column) and the column's place in the order.
  struct NewColumn {
    uint64_t spooled;
    uint32_t at;
  };
  std::vector<NewColumn> newColumns_;
  std::vector<uint32_t> fieldColumns_;
  std::vector<int32_t> cellField_;  // the field of each place in a row, -1 for none
  NameOrder lastNames_;
  ByteSpool spool_;
  std::string out_;
};

// The same table separated by tabs.
class TsvFile : public CsvFile {
 public:
  TsvFile() : CsvFile('\t') {}
};

}  // namespace tarvune
