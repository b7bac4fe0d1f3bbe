// ADIF 3.1.6, the interchange format: tagged fields "<name:length>value",
// records ended by "<eor>", an optional header ended by "<eoh>". Read and
// written; the reading is in adif_reader.cpp, the writing in adif_writer.cpp,
// the names both use in adif_fields.h.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/adif/adif_fields.h"
#include "logfile/log_file.h"
#include "logfile/text.h"
#include "refdata/reference_tables.h"

namespace tarvune {

// One record's text as the writer builds it (adif_writer.cpp).
class AdifRecordText;

class AdifFile : public LogFile {
 public:
  static constexpr int kLineSize = 4096;  // a line is read in pieces of at most 4095 characters

  // The country table is loaded from the country list (LoadCountryList)
  // when the writer first needs a country (no list leaves it empty).
  AdifFile();

  // Reading: reads the header's fields up to <eoh> (a file whose first
  // character is '<' may have none; other text without <eoh> gives 0), then
  // the first record ahead: its CONTEST_ID, station call and MY_ fields
  // stand in for what the header lacks. Both directions load "stsec.dat"
  // from the working directory.
  int Open(const char* name, unsigned mode) override;
  int WriteHeader(LogHeader h) override;
  // Also notes the contest a -c option gives: an output adds its CONTEST_ID
  // to the records that name none.
  int ParseOptions(const char* options) override;
  // Every record that holds a field is delivered: one whose call, date,
  // time or band is missing or invalid (no CALL, QSO_DATE 20231399, TIME_ON
  // 2460, a date outside the record's time scale, BAND and FREQ that
  // disagree, a field of these given twice with two values) with the kind
  // marked invalid and the reason, never a value rolled over or guessed;
  // the other values the same way (QsoRecord::MarkInvalid). A last record
  // without <eor> is delivered, the end reported at the next call; empty
  // records are passed over. 0 without the end of the input only for a
  // record that cannot be read.
  int ReadQso(QsoRecord& q) override;
  // "record 2 at byte 59": the record read last, counted from 1 (empty
  // records too), and the offset of its first '<'.
  void PlaceLastRecord(ReadProblem& problem, std::string reason) const override;
  int WriteQso(const QsoRecord& q) override;
  // Every field of a record is written as its text.
  bool KeepsFieldText() const override { return true; }
  // Writes a header still waiting for the first record.
  int Close() override;

  // For the writers of logs of fields (ADX, CSV, TSV, JSON), the fields
  // this writer's text would hold, as the ADIF reader gives them back from
  // it (names and types as written), without the text: an output made
  // (PrepareFields) instead of opened, given the run's options and the
  // header (WriteHeader); then the header's fields (for a header without
  // fields: ADIF_VER and the others this program makes, and the header's
  // values), and each record's fields in turn (the record counted as
  // written). false, no fields, for a record this writer does not write
  // (one of the older formats whose call, date, time or band is invalid).
  void PrepareFields();
  void HeaderFieldsOf(FieldList& fields) const;
  bool RecordFieldsOf(const QsoRecord& q, FieldList& fields);

  std::shared_ptr<const CtyFile> countryFile;
  std::shared_ptr<const AreaFile> areaFile;

 private:
  bool countryLoaded_ = false;

  enum class FieldResult { kField, kEndOfRecord, kEndOfHeader, kEndOfInput, kReadError };

  // Finds and parses the next field, reading further lines as needed.
  // kField leaves the field's index in the name table (-1 for a name not in
  // it), its name and type as written (fieldName_, fieldType_; fieldIsReal_
  // false for a stray '<' or a tag cut off by its line), the value
  // (value_, NUL-terminated, of any length) and its length: the tag's
  // length, or the length of the value when the tag gives none.
  FieldResult ReadField(int& index, int& length);
  bool NextLine();
  // NextLine without the search for a NUL in a line read in place
  // (lineNulUnseen_ then says that it is still to be done).
  bool NextLineAsItLies();
  // false when the value stopped short of its length (the input ended, or
  // a tag it would have swallowed).
  bool ReadValueWithLength(long length);
  void ReadValueToNextTag();
  bool TagStartsAt(std::size_t pos) const;
  // The bytes of the line after `at` that a value with a multi-byte UTF-8
  // character also takes, when its tag's length counts characters.
  std::size_t Utf8Extension(std::size_t at, std::string_view value, long length) const;
  void ApplyField(QsoRecord& q, int index);
  void FieldSwitch(QsoRecord& q, int index, const char* v, std::string_view value);
  FieldResult ReadPlainFields(QsoRecord& q);
  // Reads the header's fields up to <eoh>; false when a record's end or the
  // input's end comes first.
  bool ReadHeaderFields();
  // Reads one record's fields as they stand; kEndOfRecord, or kEndOfInput
  // after a record cut off by the end, or kReadError.
  FieldResult ReadRecord(QsoRecord& q);
  // Turns what ReadRecord gathered into the record: its time, mode, band
  // and exchange, and what is missing or invalid marked.
  void FinishRecord(QsoRecord& q);
  // A second QSO_DATE, TIME_ON, BAND, FREQ, CALL or STATION_CALLSIGN of the
  // record (bit: its kOnce... bit): the same value again is nothing; another
  // one makes the value invalid, as neither can be chosen.
  void RepeatedField(QsoRecord& q, int index, std::string_view value);
  // The band of BAND and FREQ together, at the record's end.
  void SettleBand(QsoRecord& q);
  // The header field just read: into header.adifFields as it stands (an
  // APP_TARVUNE_CAB_ field into header.cabrilloTags), and the header's
  // values it gives (KeepAdifHeaderField).
  void KeepHeaderField();

  // The fields of a record of the older formats (its typed values) into
  // sink, the general ones into placed (for the ADI text, placed on lines
  // of at most 80 characters).
  template <class Sink, class Placed>
  void MakeRecordFields(const QsoRecord& q, Sink& sink, Placed& placed);
  template <class Sink>
  void WriteContestFields(Sink& sink, const QsoRecord& q, const CountryEntry* country);
  template <class Sink>
  void WriteGeneralFields(Sink& sink, const QsoRecord& q);
  // A record that carries its fields: each written as read, MODE, SUBMODE,
  // BAND, CONTEST_ID and the header's tags as they need.
  int WriteFieldRecord(const QsoRecord& q);
  // Which names of the record ADIF cannot carry (IsAdifFieldName), for
  // the names of the record written last: such a field is not written and
  // named in the run's loss line.
  void CheckFieldNames(const FieldList& fields);
  NameOrder checkedNames_;
  std::vector<uint8_t> notWrittenNames_;
  bool anyNotWrittenName_ = false;
  template <class Sink>
  void FieldRecordText(const QsoRecord& q, Sink& sink);
  // The text of a record with names ADIF cannot carry, out of the line of
  // WriteFieldRecord (such records are rare).
  void NotWrittenRecordText(const QsoRecord& q);
  void FieldRecordFields(const QsoRecord& q, FieldList& fields);
  // The header's values as APP_TARVUNE_ fields, for a log of the older
  // formats (its header carries no fields).
  void WriteHeaderValues();
  template <class Sink>
  void HeaderValues(Sink& sink) const;
  // Ends the header (with the header's values when values is true) and
  // writes it.
  void FlushHeader(bool values);

  int16_t needLine = 1;  // the next field search starts on a fresh line
  // Bytes of the input read before the current line, and before the next
  // one: the byte offset a message gives for a record it refuses.
  uint64_t lineStart_ = 0;
  uint64_t nextLineStart_ = 0;
  // Where the record being read began: after the record before it (the
  // line's start and the cursor in it), and the records begun so far.
  uint64_t recordLineStart_ = 0;
  std::size_t recordCursor_ = 0;
  uint64_t recordsBegun_ = 0;
  // The fields a header search read before it met a record's end, kept
  // while the first character was '<': on an input that cannot go back
  // (standard input) they are the first record's.
  struct SeenField {
    int index;
    std::string name, type, value;
  };
  std::vector<SeenField> seenFields_;
  bool keepSeen_ = false;
  FieldResult headerEnd_ = FieldResult::kEndOfInput;
  // Builds the first record from seenFields_.
  FieldResult RecordFromSeenFields(QsoRecord& q);
  // Sets the problem for the record being read (its number and the offset
  // of its first '<').
  void RefuseRecord(std::string reason);
  // The byte offset of the first '<' of the record read last (or being read).
  uint64_t RecordOffset() const;
  // Room for a piece of a line and the start of a tag the piece before it
  // cut off.
  static constexpr int kCarrySize = 128;
  char lineBuffer[kLineSize + kCarrySize];
  // The current line: where it lies in the stream's buffer, or copied into
  // lineBuffer.
  const char* line_ = lineBuffer;
  std::size_t lineLength = 0;
  std::size_t cursor = 0;
  bool lineEndsWithFeed = false;  // false when the line was cut at kLineSize-1 characters
  bool lineNulUnseen_ = false;    // the line may hold a NUL that ends it

  // The field ReadField read last: value (capacity kept between fields),
  // name and type as written.
  std::string value_;
  std::size_t valueLength_ = 0;
  std::string fieldName_, fieldType_;
  bool fieldIsReal_ = false;
  // Why the record being read is refused, where its text says so (a
  // field without a name).
  std::string recordFault_;

  // Date and time parts of the record being read.
  struct WorkTime {
    int year, month, day, hour, minute, second;
  };
  // Values of the exchange fields, kept until the record's end decides
  // which of them is the contest's exchange.
  enum Slot : uint8_t {
    kSlotState, kSlotVeProv, kSlotArrlSect, kSlotQth, kSlotSrxString, kSlotGrid, kSlotIota, kSlotPrefecture,
    kSlotRxPwr, kSlotComment, kSlotSrx, kSlotRcv, kSlotCount
  };
  // The slot of each field that may give a contest's exchange
  // (kAdifExchangeSources); -1 for any other field.
  static constexpr int SlotOfSource(AdifField field) {
    switch (field) {
      case kState: return kSlotState;
      case kVeProv: return kSlotVeProv;
      case kArrlSect: return kSlotArrlSect;
      case kQth: return kSlotQth;
      case kSrxString: return kSlotSrxString;
      case kGridsquare: return kSlotGrid;
      case kIota: return kSlotIota;
      case kPrefecture: return kSlotPrefecture;
      case kRxPwr: return kSlotRxPwr;
      case kComment: return kSlotComment;
      case kSrx: return kSlotSrx;
      default: return -1;
    }
  }
  struct RecordParse {
    WorkTime start{}, end{};
    // A valid QSO_DATE, TIME_ON and TIME_OFF were read (an invalid one
    // marks the record instead).
    bool haveDate = false, haveTimeOn = false, haveTimeOff = false, haveMode = false;
    // A BAND, a FREQ or a STATION_CALLSIGN was given, valid or not.
    bool bandGiven = false, freqGiven = false, stationGiven = false;
    // An RX_PWR that is no ADIF Number was given.
    bool rxPwrNoNumber = false;
    uint16_t modeCode = 0;
    ModeNumber contestMode = kNoMode;
    // The fields that a record gives once (kOnce... bits) that were met.
    uint8_t seen = 0;
    uint32_t fields = 0;  // fields of any name seen
    char operatorCall[32] = {};
    // Why the FREQ is invalid, for the band it leaves unknown.
    std::string freqWhy;
    // As long as the exchange they may become.
    static constexpr std::size_t kSlotSize = sizeof QsoRecord::exchange;
    uint16_t slotSize[kSlotCount] = {};
    char slot[kSlotCount][kSlotSize];
    void Reset() {
      start = {};
      end = {};
      haveDate = haveTimeOn = haveTimeOff = haveMode = false;
      bandGiven = freqGiven = stationGiven = rxPwrNoNumber = false;
      modeCode = 0;
      contestMode = kNoMode;
      seen = 0;
      fields = 0;
      operatorCall[0] = '\0';
      if (!freqWhy.empty()) freqWhy.clear();
      std::memset(slotSize, 0, sizeof slotSize);
    }
    void Keep(Slot s, std::string_view v) {
      const std::size_t n = v.size() < sizeof slot[0] - 1 ? v.size() : sizeof slot[0] - 1;
      std::memcpy(slot[s], v.data(), n);
      slot[s][n] = '\0';
      slotSize[s] = static_cast<uint16_t>(n);
    }
  };
  RecordParse rec_;
  // The first record, read ahead when the file is opened (it may name the
  // contest and the station), with what its reading gathered.
  std::unique_ptr<QsoRecord> pending_;
  std::unique_ptr<RecordParse> pendingParse_;
  FieldResult pendingResult_ = FieldResult::kEndOfInput;
  bool inputDone_ = false;  // the input ended with the record delivered last
  // The field (index in the name table) read last in the fast path, and for
  // each field the one that followed it last time; -1 for none yet.
  int8_t previousField_ = 0;

  // The code of the last band, mode or contest name read: records of a run
  // carry the same text, which is then not looked up again.
  struct CodeCache {
    uint64_t text = 0;  // up to 8 characters as they stand, zero beyond them
    std::size_t size = 0;
    uint16_t code = 0;
    template <typename Lookup>
    uint16_t Find(const char* value, std::size_t count, const char* lineEnd, Lookup lookup) {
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
  // What the last MODE given alone made of the record.
  struct ModeMemo {
    uint16_t code = 0;
    char modeName[16] = {};
    char submode[24] = {};
    ModeNumber classic = kNoMode;
  } modeMemo_;
  int8_t nextField_[64];
  // The tag ("<name:length>", "<name:length:type>", "<eor>") each field had
  // last, as up to three words under masks: records repeat their tags, and
  // one that stands again at the line is known from one comparison, its
  // name, length and type with it.
  struct TagMemo {
    uint64_t word[3] = {0, 0, 0};  // none yet: no tag starts with a NUL
    uint64_t mask[3] = {~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}};
    uint8_t at[3] = {0, 0, 0};
    uint8_t readable = 8;  // characters that must lie on the line from the tag on
    uint8_t size = 0;      // the tag's characters, '<' to '>'
    uint8_t typeSize = 0;
    bool written = false;  // the tag as a writer writes it (FieldList::AddTagInText)
    uint16_t nameSize = 0, length = 0;
    FieldList::TagShape shape{};
    bool Matches(const char* tag, const char* lineEnd) const {
      if (lineEnd - tag < readable) return false;
      uint64_t a, b, c;
      std::memcpy(&a, tag + at[0], 8);
      std::memcpy(&b, tag + at[1], 8);
      std::memcpy(&c, tag + at[2], 8);
      return (((a & mask[0]) ^ word[0]) | ((b & mask[1]) ^ word[1]) | ((c & mask[2]) ^ word[2])) == 0;
    }
    // Keeps the tag of tagSize characters at tag; one longer than three
    // words is not kept.
    void Keep(const char* tag, std::size_t tagSize, long tagLength, std::size_t names, std::size_t types, bool asWritten) {
      if (tagSize > 24 || names > UINT16_MAX || types > UINT8_MAX || tagLength > UINT16_MAX) {
        *this = TagMemo();
        return;
      }
      const std::size_t from[3] = {0, tagSize <= 8 ? 0 : tagSize <= 16 ? tagSize - 8 : 8,
                                   tagSize <= 16 ? 0 : tagSize - 8};
      if (tagSize >= 8) {
        // Three words within the tag, compared whole.
        for (int w = 0; w < 3; ++w) {
          std::memcpy(&word[w], tag + from[w], 8);
          mask[w] = ~uint64_t{0};
          at[w] = static_cast<uint8_t>(from[w]);
        }
      } else {
        unsigned char bytes[8] = {}, ones[8] = {};
        for (std::size_t i = 0; i < tagSize; ++i) {
          bytes[i] = static_cast<unsigned char>(tag[i]);
          ones[i] = 0xff;
        }
        for (int w = 0; w < 3; ++w) {
          std::memcpy(&word[w], bytes, 8);
          std::memcpy(&mask[w], ones, 8);
          at[w] = 0;
        }
      }
      readable = static_cast<uint8_t>(tagSize < 8 ? 8 : tagSize);
      size = static_cast<uint8_t>(tagSize);
      typeSize = static_cast<uint8_t>(types);
      written = asWritten;
      nameSize = static_cast<uint16_t>(names);
      length = static_cast<uint16_t>(tagLength);
      shape = FieldList::ShapeOf(names, types, asWritten);
    }
  };
  TagMemo tagMemo_[64];
  // The order of names (FieldList::SetOrder). Each field of the record
  // being read leaves a mark at its place, equal marks for equal name
  // bytes; a record with the previous record's count of fields and its
  // marks, place by place, gets that record's number, any other a new one.
  // A field of the name table is marked by its spelling: each new spelling
  // (letter case) of a name gets a number of its own, and the tag memo of
  // the field then holds that spelling (a tag that matches it has the
  // name's bytes). Other names are compared as text, by place.
  //
  // Most records need no marks at all. A record whose fields each came as
  // the field predicted (nextField_ from the end of the record before, as
  // its tag memo or by its name in the spelling it had) follows the chain
  // of predictions from kEor to kEor. When the record before it did the
  // same and changed nothing that predicts (no name found otherwise, no new
  // spelling, no field read by ReadField), both followed one chain: the
  // same names. So a record is marked only from the first field that
  // leaves the chain (Deviate) on, or whole when the record before it left
  // it; the marks then still hold the names of the record before.
  bool marking_ = true;        // this record's fields are marked
  bool changed_ = false;       // this record left the chain of predictions
  bool startedAtEor_ = false;  // this record's first prediction followed kEor
  bool lastPredicted_ = false; // the record before began at kEor and kept to the chain
  void Deviate() {
    marking_ = true;
    changed_ = true;
  }
  void BeginNames();
  static constexpr uint64_t kOtherNameMark = ~uint64_t{0};
  uint64_t spelling_[64] = {};  // 0: no spelling yet
  char spellingText_[64][24] = {};
  uint8_t spellingSize_[64] = {};
  bool tableSpelling_[64] = {};  // the spelling is the name table's own (lower case)
  uint64_t spellings_ = 0;
  // The spellings each name had, with their numbers, so that one met
  // again has its number again (a record may hold "call" and "CALL"); a
  // name spelled in more ways gets new numbers for the oldest of them.
  struct KnownSpellings {
    static constexpr int kCount = 4;
    char text[kCount][24];
    uint8_t size[kCount];
    uint64_t number[kCount];
    uint8_t count = 0, next = 0;
  };
  std::unique_ptr<KnownSpellings[]> knownSpellings_;
  std::unique_ptr<uint64_t[]> nameMarks_;
  std::size_t nameMarkRoom_ = 0;
  std::vector<std::string> otherNames_;
  uint32_t previousFieldCount_ = 0;
  uint64_t previousOrder_ = 0;
  bool sameNames_ = true;
  // The mark of the field at place pos.
  void MarkName(std::size_t pos, uint64_t mark) {
    if (pos >= nameMarkRoom_) GrowNameMarks(pos);
    sameNames_ &= nameMarks_[pos] == mark;
    nameMarks_[pos] = mark;
  }
  void GrowNameMarks(std::size_t pos);
  // The mark of a field of the name table (index) spelled so (size at
  // most 24, as every name of the table is).
  uint64_t SpellingMark(int index, const char* name, std::size_t size);
  // Marks the field at place pos, of any name (index in the name table or -1).
  void MarkAnyName(std::size_t pos, int index, std::string_view name);
  // Gives the record read its order number, after its last field.
  void SetRecordOrder(QsoRecord& q);
  // The last record's day: whether it is one (dayValid_) and its start
  // (MakeUtc of its date at 00:00:00).
  bool dayKnown_ = false, dayValid_ = false;
  int dayYear_ = 0, dayMonth_ = 0, dayDay_ = 0;
  int64_t dayStart_ = 0;

  // Writing: the CONTEST_ID of the log's records (by their mode), found once.
  char contestNames_[kModeCount + 1][40] = {};
  std::size_t contestNameSize_[kModeCount + 1] = {};
  bool contestNameKnown_[kModeCount + 1] = {};
  uint64_t written_ = 0;  // the fields of the record being written (bits by AdifField)
  // The header's call is a call (the text logs that name no station say
  // NOCALL): records without a station call of their own are given it.
  bool headerNamesStation_ = false;
  uint32_t dateDay_ = UINT32_MAX;  // the day (since 1970) of the date text below
  char dateText_[8] = {};          // "YYYYMMDD"

  TextLine out_;  // the header, written with one Write
  // A header without fields waits for the first record: the values of a
  // log of the older formats go in it, but not those an ADIF log without a
  // header took from its first record.
  bool headerPending_ = false;
  // A record with fields, built whole and written with one Write; its room
  // is kept for the next.
  struct RecordBuffer {
    std::unique_ptr<char[]> data;
    std::size_t size = 0, capacity = 0;
    // Room for n more characters after size (the caller adds them to size).
    char* Room(std::size_t n) {
      if (capacity - size < n) {
        std::size_t grown = capacity < 4096 ? 4096 : capacity * 2;
        while (grown - size < n) grown *= 2;
        std::unique_ptr<char[]> bigger(new char[grown]);
        if (size != 0) std::memcpy(bigger.get(), data.get(), size);
        data = std::move(bigger);
        capacity = grown;
      }
      return data.get() + size;
    }
  };
  RecordBuffer record_;
  // The contest a -c option gave the output (kNoContest for none).
  ContestId optionContest_ = kNoContest;
  // The MODE value written last and what it stands for (records of a log
  // repeat their mode).
  std::string lastModeText_;
  uint16_t lastModeCode_ = 0;  // AdifModeCode, packed
  bool lastModeKnown_ = false;
  // Record fields made from the log's Cabrillo header tags, added to each
  // record that lacks them.
  FieldList tagFields_;
};

}  // namespace tarvune
