// LogHeader: what a log says about itself, copied whole from input to output.
#pragma once

#include <cstdint>

#include "logfile/contests.h"
#include "logfile/field_list.h"

namespace tarvune {

// Entry category codes.
enum Category : uint8_t {
  kSingleOp = 0, kSingleOpAssisted = 1, kMultiSingle = 2, kMultiTwo = 3, kMultiMulti = 4,
  kSingleOpQrpPortable = 5, kCategory6 = 6, kCategory7 = 7, kRover = 8, kMultiLimited = 9,
  kSingleBand = 10,
};

// The fixed part: what every format can fill and copy.
struct LogHeaderValues {
  char call[32];
  ContestId contest;
  uint8_t category;
  uint8_t power;  // 0 unknown, 1 QRP, 2 low, 3 high
  ModeNumber mode;
  char contestName[32];
  char year[5];
  char name[32];
  char address[64];
  char city[32];
  char state[8];
  char zip[16];
  char club[64];
  uint8_t ctValue;
  char ctText[16];
  char rig[12];
  uint8_t portCodes[3];
  uint8_t zone;
  char grid[8];
  uint8_t ownPrecedence;  // SS precedence letter; FD number of transmitters
  uint8_t ownCheck;       // SS check; FD class letter
  char ownSection[8];
  uint8_t fdFlags[9];
  uint8_t fdValue;
  char textLines[3][64];
  char extraText[32];
  char extraLines[2][64];
  uint8_t ctSettings[40];
  // The operators' calls as a Cabrillo log lists them (blank-separated).
  char operators[76];
};

// A log's header: the fixed values above, and the header as a Cabrillo or
// ADIF log gave it, so that nothing it says is lost on the way to an output
// that has a place for it.
struct LogHeader : LogHeaderValues {
  // Cabrillo header tags as read, in order, one entry a line (ADDRESS and
  // SOAPBOX may come many times): the tag's name without the colon, and its
  // value without the blanks around it.
  FieldList cabrilloTags;
  // ADIF header fields as read (USERDEFn with their definitions, APP_
  // fields...), in order.
  FieldList adifFields;

  // Every fixed value 0, no tag, no field.
  void Clear();
};

}  // namespace tarvune
