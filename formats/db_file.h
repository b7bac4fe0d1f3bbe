// dBase III table (written only): a 32-byte table header, one 32-byte
// descriptor per field, 0x0D, fixed-length records and the end mark 0x1A.
// The field list follows the contest and the "-qsonum", "-freq", "-bNumeric"
// and "-tApproach" options.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "logfile/log_file.h"

namespace tarvune {

class DbFile : public LogFile {
 public:
  static constexpr int kTableHeaderSize = 32;
  static constexpr int kDescriptorSize = 32;

  // What a record field holds.
  enum class Content : uint8_t {
    kCall, kQsoNumber, kDate, kTimeOn, kTimeOff, kBandText, kBandMetres, kFrequency, kMode,
    kRstSent, kRstRcvd, kExchange, kName, kSection, kQth, kSerial, kPrecedence, kCheck,
    kCqZone, kCqZoneBlank, kItuZone, kHqStation, kTransmitters, kFdClass, kTenTen, kArci,
  };

  struct Field {
    const char* name;
    char type;  // 'C' text, 'N' number as text, 'D' date as YYYYMMDD
    uint8_t length;
    uint8_t decimals;
    Content content;
  };

  DbFile() = default;

  int Close() override;
  int Open(const char* name, unsigned mode) override;
  // Accepts every contest; one without fields of its own gets generic ones.
  int WriteHeader(LogHeader h) override;
  int ReadQso(QsoRecord& q) override;
  int WriteQso(const QsoRecord& q) override;

 private:
  static constexpr int kMaxFields = 16;

  void AddField(const Field& field);
  // Appends text to the record as a field of width places: at the left,
  // blank-padded, cut to the width.
  void WriteField(std::string_view text, int width);
  // Appends a whole number right-aligned in width places; a number too wide
  // for its field fills it with '*', as dBase marks an overflow, rather than
  // being cut to a different value.
  void WriteNumber(long value, int width, bool zeroPad = false);
  void WriteContent(const Field& field, const QsoRecord& q);

  // Built by WriteHeader, counted up by WriteQso, written again by Close.
  std::array<uint8_t, kTableHeaderSize> tableHeader{};
  std::array<Field, kMaxFields> fields_{};
  int fieldCount_ = 0;
  std::string record_;
};

}  // namespace tarvune
