// The typed values of a log whose records and header are ADIF fields by
// name (ADX, CSV, TSV, JSON): the readers of those formats gather each
// record's fields as they stand, then take the typed values from them here,
// every value through its strict reading (logfile/value_reading.h), so
// that a field's text is never rewritten and an invalid value is marked,
// never rolled over or guessed; what the fields give together (the
// contest's exchange, a power, a field given twice) by the rules the ADIF
// reader follows too (formats/adif/adif_values.h): a record gives the same
// values in every one of these formats and in ADIF.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/adif/adif_fields.h"
#include "formats/adif/adif_values.h"
#include "logfile/calendar.h"
#include "logfile/log_header.h"
#include "logfile/qso_record.h"
#include "logfile/text.h"

namespace tarvune {

// The field table's index of each field of the record read last, by its
// place: the records of one log name their fields alike, one after another,
// so that a field whose name stands as it stood at its place in the record
// before is looked up by one comparison of its bytes. A reader keeps one.
class AdifNameMemo {
 public:
  int IndexOf(std::size_t place, std::string_view name) {
    if (place < places_.size()) {
      const Place& p = places_[place];
      if (p.size == name.size() && SameBytes(std::string_view(names_.data() + p.at, p.size), name)) return p.index;
    } else if (place > kPlaces) {
      namesChanged_ = true;
      return AdifFieldIndex(name);
    } else {
      places_.resize(place + 1);
    }
    namesChanged_ = true;
    // A name not met at this place before: its text is kept anew (the memo
    // starts over once its text has grown to the largest it may hold).
    if (names_.size() + name.size() > kText) {
      names_.clear();
      for (Place& p : places_) p.size = UINT32_MAX;
    }
    Place& p = places_[place];
    p.at = static_cast<uint32_t>(names_.size());
    p.size = static_cast<uint32_t>(name.size());
    p.index = AdifFieldIndex(name);
    names_.append(name);
    return p.index;
  }
  // The same for a key that may give a type after its name ("NAME:T", a
  // JSON key): the index of the name before the ':', and the ':''s place in
  // colon (the key's size for none), found when the key is new at its place.
  int IndexOfKey(std::size_t place, std::string_view key, std::size_t& colon) {
    if (place < places_.size()) {
      const Place& p = places_[place];
      if (p.size == key.size() && SameBytes(std::string_view(names_.data() + p.at, p.size), key)) {
        colon = p.colon;
        return p.index;
      }
    }
    colon = std::min(key.find(':'), key.size());
    const int index = IndexOf(place, key.substr(0, colon));
    // The place keeps the whole key, and the name's index.
    if (place < places_.size()) {
      Place& p = places_[place];
      if (names_.size() + key.size() > kText) {
        names_.clear();
        for (Place& q : places_) q.size = UINT32_MAX;
      }
      p.at = static_cast<uint32_t>(names_.size());
      p.size = static_cast<uint32_t>(key.size());
      p.colon = static_cast<uint32_t>(colon);
      p.index = index;
      names_.append(key);
    }
    return index;
  }
  // The order of names (FieldList::Order) of a record whose every name was
  // looked up here since BeginRecord: the number of the record before when
  // each place named what it named there and the count is the same, else
  // a new one. The writers then know a record's names by one comparison.
  void BeginRecord() { namesChanged_ = false; }
  uint64_t OrderOf(std::size_t count) {
    if (namesChanged_ || count != orderCount_ || order_ == 0) {
      order_ = FieldList::NewOrder();
      orderCount_ = count;
    }
    return order_;
  }
  // The contest of a CONTEST_ID, and the mode of a MODE, looked up again
  // only when the text differs from the record's before.
  ContestId ContestOf(std::string_view text) {
    if (!contestKnown_ || !SameBytes(text, contestText_)) {
      contestText_.assign(text.substr(0, text.size() < kText ? text.size() : kText));
      contest_ = AdifContestOf(text).contest;
      contestKnown_ = text.size() <= kText;
    }
    return contest_;
  }
  // The start of a day (MakeUtc at 00:00:00), made again only when the
  // day differs from the record's before.
  int64_t DayStart(const CivilDate& date) {
    if (!dayKnown_ || date.year != day_.year || date.month != day_.month || date.day != day_.day) {
      day_ = date;
      dayStart_ = MakeUtc(date.year, date.month, date.day, 0, 0, 0);
      dayKnown_ = true;
    }
    return dayStart_;
  }
  AdifModeCode ModeOf(std::string_view text) {
    if (!modeKnown_ || !SameBytes(text, modeText_)) {
      modeText_.assign(text.substr(0, text.size() < kText ? text.size() : kText));
      mode_ = AdifModeOf(text);
      modeKnown_ = text.size() <= kText;
    }
    return mode_;
  }

 private:
  static constexpr std::size_t kPlaces = 256, kText = 8192;
  struct Place {
    uint32_t at = 0, size = UINT32_MAX;
    int index = -1;
    uint32_t colon = 0;  // IndexOfKey's
  };
  std::vector<Place> places_;
  std::string names_;
  bool namesChanged_ = true;
  uint64_t order_ = 0;
  std::size_t orderCount_ = 0;
  std::string contestText_, modeText_;
  bool contestKnown_ = false, modeKnown_ = false, dayKnown_ = false;
  CivilDate day_{};
  int64_t dayStart_ = 0;
  ContestId contest_ = kNoContest;
  AdifModeCode mode_;
};

// Sets q's typed values from q.fields (cleared before by the reader, the
// fields added): the call, the time from QSO_DATE and TIME_ON (TIME_OFF
// past midnight counts into the next day), the band of BAND and FREQ
// together, the mode and submode, the contest, reports, serials, zones and
// the exchange fields; the contest's exchange from the field the log's
// contest keeps it in. A value given but invalid marks its kind
// (QsoRecord::MarkInvalid); a record without CALL, QSO_DATE or TIME_ON is
// marked so too, with the reason the run prints.
// memo, when given, looks up the fields' names (the reader's own) and keeps
// what the records of a log repeat; indexes, when given, is the field
// table's index of each field, by its place (a reader whose records name
// their fields from one heading knows them once for the log).
void SetRecordValues(QsoRecord& q, ContestId logContest, AdifNameMemo* memo = nullptr, const int* indexes = nullptr);
// As SetRecordValues for a record whose typed values were taken before:
// they are cleared first, the fields kept. For a record read ahead, before
// the log's contest was known (the -c option is given after the file is
// opened; the first record may name the contest of the records after it).
void RetakeRecordValues(QsoRecord& q, ContestId logContest);

// What the log's first record gives a header without it: the contest its
// CONTEST_ID names (and the mode that name says), the station's call, and
// the own station's grid, state or section and zone (MY_GRIDSQUARE,
// MY_STATE, MY_ARRL_SECT, MY_CQ_ZONE; MY_ITU_ZONE in IARU). The first
// record's values are taken again when the log's contest so found says
// where its exchange stands.
void TakeHeaderFromFirstRecord(LogHeader& h, QsoRecord& first);

// The first record of a log of fields, read with its header in Open (its
// contest and station stand in for what the header lacks) and delivered by
// the first ReadQso: its values are taken again there where the log's
// contest changed in between (the -c option is given after Open).
class ReadAheadRecord {
 public:
  // The record to read into.
  QsoRecord& Begin() {
    record_ = std::make_unique<QsoRecord>();
    return *record_;
  }
  // The record was read (read), at place (a line or an offset): the header
  // takes what it gives.
  void Keep(bool read, uint64_t place, LogHeader& h) {
    read_ = read;
    place_ = place;
    if (read) TakeHeaderFromFirstRecord(h, *record_);
    contest_ = h.contest;
  }
  bool Waiting() const { return record_ != nullptr; }
  // Gives the record to q and its place to place; whether it was read.
  bool Deliver(QsoRecord& q, ContestId logContest, uint64_t& place) {
    std::swap(q, *record_);
    record_.reset();
    place = place_;
    if (read_ && logContest != contest_) RetakeRecordValues(q, logContest);
    return read_;
  }

 private:
  std::unique_ptr<QsoRecord> record_;
  bool read_ = false;
  uint64_t place_ = 0;
  ContestId contest_ = kNoContest;  // the contest its values were taken for
};

}  // namespace tarvune
