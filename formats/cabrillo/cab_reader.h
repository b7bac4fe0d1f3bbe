// Cabrillo logs read (versions 2.0 and 3.0): the header tags into the log's
// header, each "QSO:" line into a record by the contest's layout
// (formats/cabrillo/cab_template.h), "X-QSO:" lines into records marked unscored.
// A contest the layouts do not know is read as a report and an exchange on
// each half of the line, parted at the worked call (the first word shaped
// as a call after the sent one where the middle word is none). Where a
// layout lets a station leave columns out (an island's IOTA reference, a
// DX station's state), the received half begins at the word shaped as a
// call after one of the sent half's possible lengths, and each side's
// words stand in the columns it sends (CabSentHalf, the check's parting).
//
// Beside the typed values the older formats take, each tag goes into the
// header's cabrilloTags as read (a 2.0 CATEGORY line as the 3.0 tags), and
// each QSO line's columns into the record's fields under ADIF names, text
// as written: QSO_DATE, TIME_ON, FREQ (the kHz column in MHz, every digit
// kept) or BAND alone for a band code, MODE (DG as DATA), STATION_CALLSIGN,
// CALL, each exchange column in the field of the layout (RST_SENT, STX,
// MY_CQ_ZONE, CQZ, STX_STRING...), APP_TARVUNE_TX for the transmitter
// column, APP_TARVUNE_XQSO "Y" for an X-QSO line, and CONTEST_ID.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "formats/cabrillo/cab_template.h"
#include "logfile/log_file.h"
#include "logfile/text.h"

namespace tarvune {

// Each field's entry, its name placed in kCabFieldNameBlock (the record's
// outer names: no record copies them): the value's place is all a field
// adds.
struct CabNameEntries {
  FieldList::TextEntry e[kCabFieldCount];
  constexpr CabNameEntries() : e{} {
    for (std::size_t i = 0; i < kCabFieldCount; ++i)
      e[i] = {kCabFieldNameBlock.at[i], static_cast<uint16_t>(kCabFieldNames[i].size()), 0, FieldList::kNameOutside,
              0, 0};
  }
};
inline constexpr CabNameEntries kCabNameEntries{};

class CabReader : public LogFile {
 public:
  // Longest line read; a longer QSO line is an error, a longer tag is cut.
  static constexpr int kLineSize = 512;

  CabReader() = default;

  // The date of the last QSO line and its first second, so that a date is
  // worked out once a day.
  struct DateCache {
    char date[10] = {};
    int64_t dayStart = -1;
  };

  // Reads the header tags, up to and with the first QSO line: the sent
  // exchange of that line completes the header (the zone, the section...).
  int Open(const char* name, unsigned mode) override;
  int WriteHeader(LogHeader h) override;
  // 0 at the end of the log, and 0 without the end for a QSO line that is
  // not one (too few columns, a mode it cannot be). A line whose values are
  // invalid (a date, time or frequency that is none, a zone of 256) is
  // delivered with their kinds marked (QsoValues::invalid) and its columns
  // as written (a frequency that is none in APP_TARVUNE_CAB_FREQ, without
  // FREQ or BAND); the frequency's, date's or time's reason is the record's.
  int ReadQso(QsoRecord& q) override;
  // The line of the QSO line read last.
  uint64_t LineOfLastRecord() const override { return lineNumber_; }
  int WriteQso(const QsoRecord& q) override;
  // Read in one pass (a file, onePass asked): no tag after the first QSO
  // line was read at Open, and ReadQso notes every tag line it meets.
  bool HeaderMayGrow() const override { return oneLook_; }
  bool HeaderGrew() const override { return tagAfterQsos_; }

 private:
  // The next line of the file without its line end; false at the end.
  bool NextLine(std::string& line);
  void ReadTag(std::string_view tag, std::string_view value);
  void FinishHeader();
  // A 2.0 CATEGORY line's words as the 3.0 CATEGORY- tags, into the tags.
  void AddCategoryTags(std::string_view value);
  // The date, time, frequency and mode columns into the record's fields.
  // mode: what the mode column says.
  void AddLineFields(std::string_view frequency, const CabModeWord& mode, std::string_view date,
                     std::string_view time, QsoRecord& q);
  bool ParseQso(std::string_view line, bool unscored, QsoRecord& q, bool fillHeader);
  // After the first QSO line: the rest of the file read for its tags (a
  // closing SOAPBOX, a late CONTEST), which belong to the header the output
  // is given before any QSO. A file is then read again from after that
  // line; standard input, which cannot seek, keeps the lines it read for
  // this in memory, up to kHeldBytes, and its tags beyond those are not
  // seen.
  void ReadLateTags();
  // PeekLine(kLineSize) inline, as every line of the log passes it: the
  // next line where it lies whole in the read buffer (fewer than kLineSize
  // characters), consumed; nullptr when it is not there so.
  const char* PeekInPlace(std::size_t& length) {
    const uint8_t* at = BeginRead(1);
    if (at == nullptr || eof()) return nullptr;
    const std::streamsize held = rdbuf()->in_avail();
    const std::size_t span = held < kLineSize ? static_cast<std::size_t>(held) : kLineSize;
    const char* from = reinterpret_cast<const char*>(at);
    const char* lf = static_cast<const char*>(std::memchr(from, '\n', span));
    if (lf == nullptr) return nullptr;
    length = static_cast<std::size_t>(lf - from);
    EndRead(static_cast<int>(length + 1));
    return from;
  }
  // The next line for ReadQso, without its line end: the first QSO line,
  // then the lines held, then the file. False at the end (or an error).
  bool NextQsoLine(std::string_view& text, bool& overlong);
  // NextQsoLine's every way, from the first QSO line on; NextQsoLine itself
  // takes a line that lies whole in the read buffer (once the first QSO
  // line and the lines held are read) and leaves the rest to this.
  bool NextQsoLineSlow(std::string_view& text, bool& overlong);
  // Why ParseQso refused its line, for the problem ReadQso sets.
  enum class Refusal : uint8_t { kNone, kTooFewWords, kTooManyWords, kMode, kNoCall };
  bool Refuse(Refusal why, std::string_view word = {}) {
    refusal_ = why;
    refused_ = word;
    return false;
  }
  std::string RefusalReason(std::size_t words) const;
  // A sent column: into the record, or (from the first line) into the
  // header where the tags left that empty; a value its strict reading
  // finds invalid marks its kind in the record.
  void ReadSent(CabSent source, std::string_view value, QsoRecord& q, bool fillHeader);

  DateCache dateCache_;
  // The frequency column of the last line and what it gave (most lines
  // repeat the one before).
  struct FrequencyCache {
    char text[8] = {};
    std::size_t size = 0;
    uint32_t frequency = 0;
    BandNumber band = 0;
  } frequencyCache_;
  std::string pending_;      // the first QSO line, read with the header
  std::string line_;         // a line read by NextLine
  // The fields of the line being read, added to the record at its end as
  // one text and one block of entries. The text: the rooms below, the line,
  // then the other values made apart from it; each entry points into it by
  // offsets, and at its name in kCabFieldNameBlock.
  std::unique_ptr<char[]> text_;
  std::size_t textCapacity_ = 0;
  std::size_t textSize_ = 0;
  static constexpr std::size_t kMaxFields = 48;
  // Rooms laid out tight, as every record copies them, once the header is
  // read: the values of the log (the X-QSO mark and CONTEST_ID, put there
  // once); the date; the values the frequency and mode columns make (FREQ,
  // BAND, MODE, SUBMODE), which most lines repeat and then leave where the
  // line before put them; the line after them.
  static constexpr std::size_t kLogAt = 0;
  static constexpr std::size_t kLogRoom = 64;  // a longer CONTEST_ID is made for every line
  static constexpr std::size_t kHeadRoom = 40;  // longer values: made for every line
  std::size_t dateAt_ = 0, headAt_ = 0, lineAt_ = 0;
  bool contestHeld_ = false;  // CONTEST_ID is in its room
  FieldList::TextEntry entries_[kMaxFields];
  CabField entryFields_[kMaxFields];  // the field of each entry: the names' order
  std::size_t entryCount_ = 0;
  const char* lineStart_ = nullptr;  // the line being read
 public:
  // The words of the line whose copy text_ holds (at lineAt_), by offset,
  // and the map of its blanks (a bit a byte, set for no blank, up to 512
  // bytes): a line of the same map has the same words.
  struct LastWords {
    static constexpr std::size_t kMapWords = 8;
    std::size_t count = 0;
    uint32_t start[32];
    uint32_t end[32];
    std::size_t mapWords = SIZE_MAX;  // none yet
    uint64_t map[kMapWords];
  };

 private:
  LastWords lastWords_;
  // The sent side of the line text_ holds, once read (layout not null):
  // what it gave the record, and its entries.
  struct SentSide {
    const CabTemplate* layout = nullptr;
    char stationCall[32];
    char sentExchange[64];
    int16_t rstSent, txPower;
    int32_t serialSent;
    uint32_t invalid;  // the kinds its values found invalid
    std::size_t count = 0;
    FieldList::TextEntry entries[8];
    CabField fields[8];
  } sentSide_;
  // A line of a layout with columns a station may leave out, when its
  // words are not the layout's own line: partedLine_ made of it, each side's
  // words in the columns they stand in and the placeholder in those left
  // out (true); false for a line read as it is.
  template <class Words>
  bool PartLine(const Words& w);
  // ParseQso of the line PartLine parts w into (true, read its result);
  // false for a line read as it is. Out of ParseQso's line.
  template <class Words>
  bool ParsePartedQso(const Words& w, bool unscored, QsoRecord& q, bool fillHeader, bool& read);
  std::string partedLine_;
  bool readingParted_ = false;  // partedLine_ being read
  // The line copied to lineAt_, its words kept for the next line.
  template <class Words>
  void StartFields(std::string_view line, const Words& words);
  [[gnu::always_inline]] void AddEntry(CabField f, std::size_t at, std::size_t size) {
    FieldList::TextEntry e = kCabNameEntries.e[static_cast<std::size_t>(f)];
    e.valueAt = static_cast<uint32_t>(at);
    e.valueSize = static_cast<uint32_t>(size);
    entries_[entryCount_] = e;
    entryFields_[entryCount_++] = f;
  }
  // A value made apart from the line (the date as ADIF writes it, a name).
  void Pend(CabField f, std::string_view value) {
    if (value.empty() || entryCount_ == kMaxFields) return;
    if (textCapacity_ - textSize_ < value.size()) GrowText(value.size());
    if (value.size() <= 16) CopyShort(text_.get() + textSize_, value.data(), value.size());
    else std::memcpy(text_.get() + textSize_, value.data(), value.size());
    AddEntry(f, textSize_, value.size());
    textSize_ += value.size();
  }
  // A value that is a word of the line, as it lies there.
  [[gnu::always_inline]] void PendWord(CabField f, std::string_view value) {
    if (!value.empty() && entryCount_ != kMaxFields)
      AddEntry(f, lineAt_ + static_cast<std::size_t>(value.data() - lineStart_), value.size());
  }
  void GrowText(std::size_t more);
  // The pending fields into the record, and its order number.
  void AddPending(QsoRecord& q);
  // The order number of a record with the pending fields' names: the one
  // given before to the same sequence of names, else a new one. The last
  // kOrders sequences are kept.
  uint64_t OrderOfPending();
  static constexpr std::size_t kOrders = 16;
  struct KnownOrder {
    CabField fields[kMaxFields];
    std::size_t count = 0;
    uint64_t order = 0;
  };
  KnownOrder orders_[kOrders];
  std::size_t orderCount_ = 0, lastOrder_ = 0, nextOrder_ = 0;
  // The mode column of the last line when it was a plain code (CW, PH, FM,
  // RY: the record's mode alone), and what it gave.
  struct ModeCache {
    char text[2] = {};
    bool set = false;
    ModeNumber mode = kNoMode;
    CabModeWord word;
  } modeCache_;
  // The date the room for it holds (none yet: empty).
  char dateHeld_[10] = {};
  // The entries of the frequency and mode columns' values as made in
  // their room for the columns frequencyCache_ and modeCache_ hold (valid
  // while both do).
  bool headValid_ = false;
  std::size_t headCount_ = 0;
  FieldList::TextEntry headEntries_[4];
  CabField headFields_[4];
  std::string sentWords_, rcvdWords_;  // exchange words joined for a field
  // The layouts of the contest, found once.
  ContestId layoutContest_ = kNoContest;
  const CabTemplate* layout_ = nullptr;
  const CabTemplate* plainLayout_ = nullptr;
  const CabTemplate* currentLayout_ = nullptr;  // the 3.0 layout of the name's mode
  Refusal refusal_ = Refusal::kNone;
  std::string_view refused_;  // the word refused, in the line being read
  std::size_t refusedWords_ = 0;
  uint64_t lineNumber_ = 0;   // of the last line read, counted from 1
  uint64_t pendingLine_ = 0;  // the first QSO line's number
  static constexpr std::size_t kHeldBytes = 1 << 20;
  std::string held_;          // standard input's lines after the first QSO line, each ended by '\n'
  std::size_t heldAt_ = 0;
  std::vector<uint64_t> heldOverlong_;  // the held lines that were longer than kLineSize
  bool hasPending_ = false;
  bool pendingOverlong_ = false;
  bool overlong_ = false;    // the last line read was longer than kLineSize
  bool ended_ = false;       // END-OF-LOG seen
  bool oneLook_ = false;       // read in one pass: the tags after the first QSO line not read at Open
  bool tagAfterQsos_ = false;  // so read, a tag line met after the first QSO line
  int version_ = 3;
  // Category tags, combined into the header's codes once all are read.
  std::string contest_;
  std::string operator_, power_, assisted_, band_, categoryMode_, station_, transmitter_, category2_;
  bool categoryModeSeen_ = false;
  bool categorySeen_ = false;
  bool locationDx_ = false;
  ModeNumber nameMode_ = kNoMode;
  int addressLines_ = 0;
};

}  // namespace tarvune
