// QsoRecord: the one contact that travels from the input format to the output.
//
// A record has two sides:
// - `fields`, the contact as the log gave it: every field by its ADIF name
//   with its text as read, whatever their number and length. ADIF's reader
//   keeps each field of a record here as it stands (APP_ and USERDEF fields,
//   names this program does not know); the Cabrillo reader puts each column
//   of a QSO line here under the ADIF name of what it holds (QSO_DATE,
//   TIME_ON, FREQ, MODE, CALL, RST_SENT, STX_STRING...), the words it has no
//   ADIF field for in APP_TARVUNE_ fields. Readers of the binary and older
//   text logs leave it empty.
// - the typed values below (QsoValues), the numbers and short texts the old
//   formats store. Every reader sets them; readers that fill `fields` derive
//   them from the fields.
// A writer takes a field's own text where its format has a place for it and
// derives a value from the typed values only where the record has no such
// field. One record is reused for every contact; `fields` keeps the room of
// the largest record read, so memory is bounded by that record, never by
// the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "logfile/contests.h"
#include "logfile/field_list.h"
#include "logfile/value_reading.h"

namespace tarvune {

// The record's none for a Sweepstakes check and a Field Day class
// (QsoValues::check): no check is more than 99 and no class is this byte,
// while a blank is a check too (32, of 1932).
inline constexpr uint8_t kNoCheck = 0xFF;

struct QsoValues {
  char call[32];  // up to 31 characters
  uint32_t timeOn;   // seconds since 1970-01-01 00:00:00 UTC
  uint32_t timeOff;  // 0 when the log gives none
  BandNumber band;
  uint32_t frequency;  // units of 100 Hz; 0 unknown
  ModeNumber mode;
  ContestId contest;
  int16_t txPower;
  int32_t serialSent;
  int32_t serialRcvd;
  char name[16];
  uint8_t cqZone;
  uint8_t ituZone;
  char qth[30];  // may be filled completely, without a terminator
  char section[5];
  char state[3];  // may be filled completely, without a terminator
  int16_t rstSent;
  int16_t rstRcvd;
  int32_t tenTenNumber;
  int32_t arciNumber;
  uint8_t age;
  char exchange[400];
  uint8_t precedence;  // SS precedence letter; FD number of transmitters
  uint8_t check;       // SS check (two-digit year, 0 to 99); FD class letter; kNoCheck for none
  uint8_t points;
  uint8_t multCount;
  char mults[16];
  int16_t waeCount;
  char qslSent;
  char qslRcvd;
  uint8_t ctDigit;
  // What ADIF, Cabrillo and today's loggers say beside the classic numbers:
  // the call used on the air (the log's own call may differ per record),
  // and the mode and submode as ADIF names them ("FT8", "MFSK" + "FT4",
  // "SSB" + "USB"). modeName is empty when the log gives only `mode`; a
  // mode the classic numbering lacks leaves `mode` 0 with modeName set.
  char stationCall[32];
  char modeName[16];
  char submode[24];
  // 1 for a contact the log keeps but does not score (a Cabrillo "X-QSO:"
  // line); a Cabrillo 3.0 output writes it as X-QSO again.
  uint8_t unscored;
  // The sent exchange as a Cabrillo log of a contest without a layout here
  // gives it (the words after the sent report); "" otherwise.
  char sentExchange[64];
  // The kinds of value (ValueKind bits, logfile/value_reading.h) the log
  // gave but that are invalid: their typed members hold "none" and their
  // text stays in `fields`. A writer derives nothing from them.
  uint32_t invalid;
};

struct QsoRecord : QsoValues {
  // The contact's fields as read; see the top of this file.
  FieldList fields;
  // Why the record's date, time, call or band is invalid (the first of
  // them found), as the run names it: "QSO_DATE \"20231399\" is no date
  // (month 13)"; empty when none is.
  std::string invalidWhy;

  // Says that a value of the kind is invalid; why is kept when the kind is
  // one of the record's own (date, time, call, band) and none was before.
  void MarkInvalid(uint32_t kind, std::string why = {});
  // Whether the record's date, time, call or band is invalid.
  bool RecordValueInvalid() const { return (invalid & kRecordValueKinds) != 0; }

  // Every typed value 0 or empty (precedence a space, check kNoCheck), no field.
  void Clear();
  // Whether the record holds a check (or a Field Day class).
  bool HasCheck() const { return check != kNoCheck; }

  // Sets call to NULs, then copies the first n characters (at most 31),
  // cut at the first space.
  void SetCall(const char* text, int n);
  void SetCallText(const char* text);

  void SetName(const char* text);
  void SetQth(const char* text);
  void SetQth(const char* text, int n);
  void SetSection(const char* text);
  void SetSection(const char* text, int n);
  void SetState(const char* text, int n);
  void SetExchange(const char* text);
  void SetExchange(const char* text, int n);
  void SetStationCall(const char* text, int n);  // at most 31 characters, cut at the first space
  void SetModeName(const char* text, int n);
  void SetSubmode(const char* text, int n);

  // Number-from-text setters: the text's leading decimal number.
  void SetAge(const char* text);
  void SetArciNumber(const char* text);
  void SetCqZone(const char* text);
  void SetPrecedence(const char* text);
  void SetItuZone(const char* text);
  void SetPoints(const char* text);
  void SetRstRcvd(const char* text);
  void SetRstSent(const char* text);
  void SetSerialRcvd(const char* text);
  void SetSerialSent(const char* text);
  void SetTenTenNumber(const char* text);
  void SetTxPower(const char* text);

  void SetContest(char c) { contest = static_cast<ContestId>(c); }
  void SetQslRcvd(char c) { qslRcvd = c; }
  void SetQslSent(char c) { qslSent = c; }

  void AddMult(const char* text);

  // year - 1900, month 0 to 11, day, hour, minute; seconds 0; as UTC.
  void SetTimeOn(int yearSince1900, int month0, int day, int hour, int minute);

  std::size_t CallLength() const;
  std::size_t NameLength() const;
  std::size_t QthLength() const;
  std::size_t ExchangeLength() const;
  std::size_t SectionLength() const;
  std::size_t StateLength() const;
  // True when the log named a mode the classic numbering lacks (FT8):
  // `mode` is 0 while modeName is set. A format that stores only the
  // classic mode cannot hold such a record.
  bool ModeOnlyNamed() const { return mode == 0 && modeName[0] != '\0'; }
  // True when call holds a call sign: one word of printable characters.
  bool HasCallSign() const;
  bool ExchangeStartsWithDigit() const { return exchange[0] >= '0' && exchange[0] <= '9'; }
};

}  // namespace tarvune
