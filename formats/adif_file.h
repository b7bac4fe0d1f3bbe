// ADIF, the interchange format: tagged fields "<name:length>value", records
// ended by "<eor>", a header ended by "<eoh>". Read and written.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string_view>

#include "logfile/log_file.h"
#include "logfile/text.h"
#include "refdata/reference_tables.h"

namespace tarvune {

class AdifFile : public LogFile {
 public:
  static constexpr int kLineSize = 4096;   // a line holds at most 4095 characters
  static constexpr int kValueSize = 4096;  // a value keeps at most 4095 characters

  // The country table is loaded from the country list (LoadCountryList)
  // when the writer first needs a country (no list leaves it empty).
  AdifFile();

  // Reading: skips the header up to the end-of-header tag (0 when the file
  // has none). Both directions load "stsec.dat" from the working directory.
  int Open(const char* name, unsigned mode) override;
  int WriteHeader(LogHeader h) override;
  int ReadQso(QsoRecord& q) override;
  int WriteQso(const QsoRecord& q) override;

  std::shared_ptr<const CtyFile> countryFile;
  std::shared_ptr<const AreaFile> areaFile;

 private:
  bool countryLoaded_ = false;

 public:

 private:
  enum class FieldResult { kField, kEndOfRecord, kEndOfInput, kReadError };

  // Finds and parses the next field, reading further lines as needed.
  // kField leaves the field's index in the name table (-1 for a name not in
  // it), the value (NUL-terminated) and its length: the tag's length, or
  // the length of the value when the tag gives none.
  FieldResult ReadField(int& index, int& length);
  bool NextLine();
  void ReadValueWithLength(long length);
  void ReadValueToNextTag();
  bool TagStartsAt(std::size_t pos) const;
  void ApplyField(QsoRecord& q, int index, int length);
  FieldResult ReadPlainFields(QsoRecord& q);

  void WriteContestFields(const QsoRecord& q, const CountryEntry* country);
  void WriteGeneralFields(const QsoRecord& q);

  int16_t needLine = 1;  // the next field search starts on a fresh line
  char lineBuffer[kLineSize];
  // The current line: where it lies in the stream's buffer, or copied into
  // lineBuffer.
  const char* line_ = lineBuffer;
  std::size_t lineLength = 0;
  std::size_t cursor = 0;
  bool lineEndsWithFeed = false;  // false when the line was cut at kLineSize-1 characters

  char value_[kValueSize];
  std::size_t valueLength_ = 0;

  // Date and time parts of the record being read.
  struct WorkTime {
    int year, month, day, hour, minute, second;
  };
  WorkTime start_{}, end_{};
  bool haveDate_ = false;
  bool haveTimeOff_ = false;
  // The field (index in the name table) read last in the fast path, and for
  // each field the one that followed it last time; -1 for none yet.
  int8_t previousField_ = 0;

  // The code of the last band, mode or contest name read: records of a run
  // carry the same text, which is then not looked up again.
  struct CodeCache {
    uint64_t text = 0;  // up to 8 characters as they stand, zero beyond them
    std::size_t size = 0;
    uint8_t code = 0;
    template <typename Lookup>
    uint8_t Find(const char* value, std::size_t count, const char* lineEnd, Lookup lookup) {
      if (count > 8 || lineEnd - value < 8) return lookup(std::string_view(value, count));
      uint64_t word = 0;
      std::memcpy(&word, value, 8);
      if constexpr (std::endian::native == std::endian::little) {
        if (count < 8) word &= (uint64_t{1} << (8 * count)) - 1;
      } else {
        if (count < 8) word &= ~((~uint64_t{0}) >> (8 * count));
      }
      if (size != 0 && word == text && count == size) return code;
      code = lookup(std::string_view(value, count));
      text = word;
      size = count;
      return code;
    }
  };
  CodeCache bandCache_, modeCache_, contestCache_;
  int8_t nextField_[40];
  // The start of the last record's day (MakeUtc of its date at 00:00:00).
  bool dayKnown_ = false;
  int dayYear_ = 0, dayMonth_ = 0, dayDay_ = 0;
  int64_t dayStart_ = 0;

  TextLine out_;    // the header or one record, written with one Write
  TextLine field_;  // one general field before it is placed on a line
};

}  // namespace tarvune
