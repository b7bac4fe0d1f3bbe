// dBase III table (written only): a 32-byte table header, one 32-byte
// descriptor per field, 0x0D, fixed-length records and the end mark 0x1A.
// The field list follows the contest and the "-qsonum", "-freq", "-bNumeric"
// and "-tApproach" options.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "logfile/log_file.h"

namespace tarvune {

// What the fixed-width outputs (this table and the SD file) share for the
// values their columns cannot hold.
//
// Names a value of the record that the output has a column for but wrote
// as none: too wide for the column, out of its range, or found invalid by
// the reader. typed is the value as the record holds it, as text ("0" or ""
// for none). A record without fields has it named always; one with fields
// only where its fields do not count it already: a field without a place
// counts as not written, and a placed field whose check compares its text
// with the typed value and finds them different counts as changed. A field
// the record lacks is no loss of the record's.
void NameUnwritten(FieldReport& report, const FieldPlaces& places, const QsoRecord& q, std::string_view name,
                   std::string_view typed);
// Whether an FD count of transmitters (value) is none: it holds a space for
// none (a cleared record's), which is also the number 32. A record with
// fields tells by its field (name); the older logs always give the number.
bool SpaceIsNone(const QsoRecord& q, uint8_t value, std::string_view name);
// Names the values the reader found invalid (q.invalid) that the output has
// a place for: it writes each as none. (The record's date, time, call and
// band never reach such an output.)
// Names a value the output wrote changed to fit its column (a grid as its
// square of four characters): for a record with fields, only a field it has
// and that has a place (one without counts as not written).
void NameChanged(FieldReport& report, const FieldPlaces& places, const QsoRecord& q, std::string_view name);
void NameInvalidValues(FieldReport& report, const FieldPlaces& places, const QsoRecord& q);
// Whether a name of a contest's exchange (ExchangeFieldNames) is one of the
// texts a record keeps as its exchange (STATE, QTH, IOTA, SRX_STRING...),
// rather than a value it holds apart (a report, serial, zone, age, member
// number or name).
bool ExchangeTextField(std::string_view name);
// Whether the contest's exchange is (or may be) a state: STATE is among its
// names.
bool StateIsExchange(ContestId contest);
// The exchange text the record received: its exchange, else its state
// where the contest's exchange is a state (the ADIF reader keeps a STATE
// apart for some contests, Ten Ten and ARCI among them).
std::string_view ReceivedExchange(const QsoRecord& q, bool stateIsExchange);
// The name of the field an exchange text came from, to name it: the
// record's field with that text, else the contest's first text of its
// exchange, else SRX_STRING.
std::string_view ExchangeFieldName(const QsoRecord& q, ContestId contest, std::string_view exchange);
// The exchange of an IARU QSO: the ITU zone, or the society (HQ station) as
// received. A record with fields gives the society as its SRX_STRING (the
// ADIF reader takes a COMMENT for the exchange where that is missing, and a
// comment is no society); one without fields gives it as its exchange. An
// exchange of digits is the zone, where the record has none apart.
struct IaruExchange {
  long zone = 0;
  std::string_view zoneText;  // the zone as received, where the exchange gave it
  std::string_view society;
  std::string_view lost;  // digits that are no ITU zone, or another zone than the record's
};
IaruExchange IaruExchangeOf(const QsoRecord& q);

class DbFile : public LogFile {
 public:
  static constexpr int kTableHeaderSize = 32;
  static constexpr int kDescriptorSize = 32;
  static constexpr int kCallWidth = 16;

  // What a record field holds.
  enum class Content : uint8_t {
    kCall, kQsoNumber, kDate, kTimeOn, kTimeOff, kBandText, kBandMetres, kFrequency, kMode,
    kRstSent, kRstRcvd, kExchange, kName, kSection, kQth, kSerial, kPrecedence, kCheck,
    kCqZone, kCqZoneBlank, kItuZone, kHqStation, kTransmitters, kFdClass, kTenTen, kArci,
    kAge,                // the age, else an exchange of digits
    kSerialOrExchange,   // the serial, else an exchange of digits
    kExchangeNumber,     // an exchange of digits, in a number field
    kGrid,               // the exchange as a grid square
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
  // The record's fields one after another, from at_ in record_ (blank
  // before they are written).
  //
  // Puts text in as the next field, of width places, at the left; text
  // wider than the field leaves it blank (dBase's none) and gives false,
  // for the caller to name it.
  bool WriteField(std::string_view text, int width);
  void WriteBlank(int width) { at_ += static_cast<std::size_t>(width); }
  // Puts a whole number in right-aligned, zero-padded when asked; a number
  // too wide for its field leaves it blank and gives false.
  bool WriteNumber(long value, int width, bool zeroPad = false);
  // A number of the record: blank, and named, when too wide.
  void WriteValue(const QsoRecord& q, long value, int width, std::string_view name, bool zeroPad = false);
  // A number of the record whose 0 is none (a serial, a zone): blank for
  // none; blank and named when too wide.
  void WriteCount(const QsoRecord& q, long value, int width, std::string_view name, bool zeroPad = false);
  // The exchange as a number field: digits that fit, right-aligned; any
  // other exchange leaves the field blank and is named, by name where that
  // is given (the age, the serial it stands for), else by its field.
  void WriteExchangeNumber(const QsoRecord& q, int width, std::string_view name = {});
  void WriteContent(const Field& field, const QsoRecord& q);
  void Lose(const QsoRecord& q, std::string_view name, std::string_view typed) {
    NameUnwritten(fieldReport, fieldPlaces, q, name, typed);
  }

  // Built by WriteHeader, counted up by WriteQso, written again by Close.
  std::array<uint8_t, kTableHeaderSize> tableHeader{};
  std::array<Field, kMaxFields> fields_{};
  int fieldCount_ = 0;
  std::string record_;
  std::size_t at_ = 0;
  std::size_t recordLength_ = 0;
  IaruExchange iaru_;  // an IARU QSO's, found once for its two fields
  bool stateIsExchange_ = false;
};

}  // namespace tarvune
