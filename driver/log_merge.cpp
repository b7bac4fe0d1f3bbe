#include "driver/log_merge.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "driver/contest_option.h"
#include "driver/conversion_run.h"
#include "driver/derived_fields.h"
#include "driver/format_selection.h"
#include "driver/format_table.h"
#include "driver/run_steps.h"
#include "driver/zone_fill.h"
#include "logfile/log_file.h"
#include "logfile/read_problem.h"
#include "logfile/record_store.h"
#include "logfile/standard_input.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

constexpr uint32_t kNoEntry = UINT32_MAX;

void Say(const std::string& text) { std::fputs(text.c_str(), stdout); }

template <std::size_t N>
std::string_view Text(const char (&member)[N]) {
  return std::string_view(member, FieldLength(member, N));
}

// ------------------------------------------------------------ the match

// Modes as LoTW groups them: QSOs match within a group.
enum ModeGroup : uint8_t { kGroupNone, kGroupCw, kGroupPhone, kGroupDigital };

ModeGroup ModeGroupOf(const QsoRecord& q) {
  if (q.invalid & kValueMode) return kGroupNone;
  if (q.modeName[0] != '\0') {
    const std::string_view name = Text(q.modeName);
    if (EqualsNoCase(name, "CW")) return kGroupCw;
    static constexpr std::string_view kPhone[] = {"SSB", "USB", "LSB", "AM", "FM", "PHONE", "DIGITALVOICE"};
    for (const std::string_view p : kPhone)
      if (EqualsNoCase(name, p)) return kGroupPhone;
    return kGroupDigital;
  }
  switch (q.mode) {
    case kNoMode: return kGroupNone;
    case kCW: return kGroupCw;
    case kSSB:
    case kAM:
    case kFM: return kGroupPhone;
    default: return kGroupDigital;
  }
}

// The call in capitals, hashed (FNV-1a): records match by it, and calls
// found alike are compared again when their records are read.
uint64_t CallHash(const QsoRecord& q) {
  uint64_t h = 14695981039346656037ull;
  for (const char c : Text(q.call)) {
    h ^= static_cast<unsigned char>(UpperAscii(c));
    h *= 1099511628211ull;
  }
  return h;
}

// A record as the first pass keeps it.
struct Entry {
  uint64_t callHash;
  uint32_t time;    // seconds since 1970, where kTimed
  uint32_t record;  // its place among its input's records, from 0
  uint16_t input;   // its input's place; the --new-since log comes last
  uint8_t band;
  uint8_t mode;     // ModeGroup
  uint8_t flags;
};
enum EntryFlag : uint8_t {
  kTimed = 1,      // date and time valid
  kMatchable = 2,  // call, band, date and time valid: it can be the QSO of another record
  kHeld = 4,       // the --new-since log holds it
};

// Sorts v, whose elements stand in runs (runOf gives an element's), one
// run after the other: where each run is in order already (the records of
// each log, as the logs mostly are), the runs are merged.
template <class T, class Less, class RunOf>
void SortRuns(std::vector<T>& v, Less less, RunOf runOf) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (runOf(v[i]) != runOf(v[i - 1])) starts.push_back(i);
    else if (less(v[i], v[i - 1])) return std::sort(v.begin(), v.end(), less);
  }
  starts.push_back(v.size());
  for (std::size_t r = 2; r < starts.size(); ++r)
    std::inplace_merge(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(starts[r - 1]),
                       v.begin() + static_cast<std::ptrdiff_t>(starts[r]), less);
}

// Sorts v by a 32-bit key of each element, stably: three passes of 11 bits.
template <class T, class Key>
void RadixSort32(std::vector<T>& v, Key key) {
  std::vector<T> sorted(v.size());
  for (int shift = 0; shift < 32; shift += 11) {
    std::array<std::size_t, 2048> start{};
    for (const T& x : v) ++start[(key(x) >> shift) & 2047];
    std::size_t sum = 0;
    for (std::size_t& s : start) sum += std::exchange(s, sum);
    for (const T& x : v) sorted[start[(key(x) >> shift) & 2047]++] = x;
    v.swap(sorted);
  }
}

// The records of one chain (Match), and the QSOs they make: each record's
// first and next record of its QSO by place in the chain, in the order of
// the entries (the first input's first).
struct ChainRecord {
  uint32_t entry, time;
  std::size_t input;
  uint32_t first, next;
  bool held = false;  // the --new-since log holds it
};
constexpr uint32_t kChainEnd = UINT32_MAX;

// Whether the QSOs of a and b hold a record of one input.
bool SameInputs(const std::vector<ChainRecord>& c, uint32_t a, uint32_t b) {
  for (uint32_t x = c[a].first; x != kChainEnd; x = c[x].next)
    for (uint32_t y = c[b].first; y != kChainEnd; y = c[y].next)
      if (c[x].input == c[y].input) return true;
  return false;
}

// One QSO of those of a and b.
void Join(std::vector<ChainRecord>& c, uint32_t a, uint32_t b) {
  uint32_t x = c[a].first, y = c[b].first;
  const uint32_t first = c[x].entry < c[y].entry ? x : y;
  uint32_t head = kChainEnd, *link = &head;
  while (x != kChainEnd || y != kChainEnd) {
    uint32_t& take = (y == kChainEnd || (x != kChainEnd && c[x].entry < c[y].entry)) ? x : y;
    *link = take;
    link = &c[take].next;
    c[take].first = first;
    take = c[take].next;
  }
  *link = kChainEnd;
}

// ------------------------------------------------------------ the run

class MergeRun {
 public:
  MergeRun(const MergeRequest& request, RecordChoices& choices, ConversionRules& rules)
      : req_(request), choices_(choices), rules_(rules) {}
  int Run();

 private:
  struct Reader {
    std::string name, path;  // as given; as opened (standard input's copy)
    std::unique_ptr<LogFile> log;
    std::unique_ptr<ZoneFill> zones;
    std::unique_ptr<DerivedFields> derive;
    std::unique_ptr<QsoRecord> record;
    uint32_t nextRecord = 0;  // the record the reader gives next
    uint32_t nextEntry = 0, endEntry = 0;  // the entries of its records not read yet
  };

  bool OpenInput(Reader& r, bool quiet);
  // Reads the next record into r.record: 1 one, 0 the end, -1 an error
  // (said).
  int ReadNext(Reader& r);
  bool IndexInput(std::size_t input, const std::string& name);
  void Match();
  void MatchChain(std::vector<ChainRecord>& chain);
  void Order();
  QsoRecord* Fetch(uint32_t e);
  bool WriteAll();
  void NoteConflict(std::string_view name);
  void MergeInto(QsoRecord& into, const QsoRecord& from);
  void CompareValues(const QsoRecord& first, const DerivedFields& firstFields, const QsoRecord& other,
                     const DerivedFields& otherFields);
  void Emit(QsoRecord& q, const DerivedFields& derive);
  int Finish(int status);
  bool Sorted() const { return !choices_.sort.Empty(); }
  // The input an entry is of (entries lie by input).
  std::size_t InputOf(uint32_t e) const {
    std::size_t i = 0;
    while (e >= readers_[i].endEntry) ++i;
    return i;
  }
  bool Matching() const { return req_.dedupe || !req_.newSince.empty(); }

  const MergeRequest& req_;
  RecordChoices& choices_;
  ConversionRules& rules_;
  // The first input's first record, as read (before the zones are filled
  // in): a Cabrillo 3.0 output takes its contest's rules from it, as a
  // conversion's does (GiveContestRules).
  std::unique_ptr<QsoRecord> first_;
  std::unique_ptr<LogFile> output_;
  std::vector<Reader> readers_;          // the inputs, then the --new-since log
  std::vector<Entry> entries_;           // by input, then by record
  std::vector<uint64_t> readCount_;
  std::string keys_;                     // the --sort keys one after another
  std::vector<std::size_t> keyAt_;       // entry -> where its key starts; one more at the end
  std::vector<uint32_t> root_, next_;    // the records of one QSO: the first, and each one's next
  std::vector<uint32_t> order_;          // the records to write, in order
  // The pairs of a chain's records within the window (MatchChain).
  struct PairOf {
    uint32_t apart, a, b;
  };
  std::vector<PairOf> pairs_;
  RecordStore store_;
  std::vector<std::pair<std::string, uint64_t>> conflicts_;
  std::vector<std::string> counted_;  // the fields whose conflict the record being merged has counted
  uint64_t written_ = 0, merged_ = 0, held_ = 0, leftOut_ = 0, skipped_ = 0, invalid_ = 0;
  bool readFailed_ = false;
};

bool MergeRun::OpenInput(Reader& r, bool quiet) {
  if (IsStandardStream(r.name.c_str())) {
    std::string problem;
    r.path = LogPath(r.name, problem);
    if (r.path.empty()) {
      Say("Error opening " + r.name + "\n\r" + problem + "\n\r");
      return false;
    }
  } else {
    r.path = r.name;
  }
  r.log = OpenInputLog(r.path);
  if (!r.log) return false;
  const bool logNamesContest = r.log->header.contest != kNoContest;
  if (!r.log->ParseOptions(req_.options.c_str())) {
    Say("Error opening " + r.name + "\n\r" + ContestNeededLine(req_.options) + "\n\r");
    return false;
  }
  if (req_.nameMode != kNoMode) r.log->header.mode = req_.nameMode;
  if (!quiet) {
    const bool toCabrillo3 = IsCabrillo3Output(req_.output, req_.outputFormat);
    const std::string warning = ContestWordWarning(req_.options, *r.log, logNamesContest, toCabrillo3, rules_);
    if (!warning.empty()) Say(warning + "\n\r");
  }
  r.zones = std::make_unique<ZoneFill>(r.log->header.contest);
  r.derive = std::make_unique<DerivedFields>(r.log->header);
  r.record = std::make_unique<QsoRecord>();
  r.record->Clear();
  r.nextRecord = 0;
  return true;
}

int MergeRun::ReadNext(Reader& r) {
  const int got = r.log->ReadQso(*r.record);
  if (r.log->AtEnd()) return 0;
  if (got == 0) {
    Say("Error reading input file\n\r");
    PrintReadProblem(*r.log, r.name);
    readFailed_ = true;
    return -1;
  }
  if (!first_ && &r == &readers_.front()) first_ = std::make_unique<QsoRecord>(*r.record);
  r.zones->Apply(*r.record);
  ++r.nextRecord;
  return 1;
}

bool MergeRun::IndexInput(std::size_t input, const std::string& name) {
  Reader& r = readers_[input];
  r.name = name;
  if (!OpenInput(r, false)) return false;
  const bool reference = input == req_.inputs.size();
  r.nextEntry = static_cast<uint32_t>(entries_.size());
  ReadProblem place;
  int got;
  while ((got = ReadNext(r)) == 1) {
    const QsoRecord& q = *r.record;
    const uint32_t number = r.nextRecord - 1;
    // A record whose date, time, call or band is invalid reaches only an
    // output that writes those values' texts as read; for another it is
    // named now.
    if (!reference && q.RecordValueInvalid() && !output_->CarriesRecordText(q)) {
      ++invalid_;
      r.log->PlaceLastRecord(place, q.invalidWhy);
      Say(place.Line(r.name) + "\n\r");
      continue;
    }
    if (entries_.size() >= kNoEntry - 1) {
      Say("Error reading input file\n\r" + r.name + ": more QSO's than one merge takes\n\r");
      return false;
    }
    Entry e{};
    e.record = number;
    e.input = static_cast<uint16_t>(input);
    if (!(q.invalid & (kValueDate | kValueTime)) && q.timeOn != 0) {
      e.flags |= kTimed;
      e.time = q.timeOn;
      if (!(q.invalid & (kValueCall | kValueBand)) && q.call[0] != '\0' && q.band != 0) {
        e.flags |= kMatchable;
        e.callHash = CallHash(q);
        e.band = q.band;
        e.mode = ModeGroupOf(q);
      }
    }
    entries_.push_back(e);
    if (Sorted()) {
      keyAt_.push_back(keys_.size());
      if (!reference) choices_.sort.Append(q, r.derive.get(), keys_);
    }
  }
  readCount_[input] = r.nextRecord;
  r.endEntry = static_cast<uint32_t>(entries_.size());
  r.log->Close();
  r.log.reset();
  return got == 0;
}

void MergeRun::Match() {
  struct Item {
    uint64_t group;
    uint32_t time;
    uint32_t entry;
  };
  std::vector<Item> items;
  for (uint32_t e = 0; e < entries_.size(); ++e) {
    const Entry& en = entries_[e];
    if (en.flags & kMatchable)
      items.push_back(Item{(en.callHash & ~uint64_t{0xffff}) | uint64_t{en.band} << 8 | en.mode, en.time, e});
  }
  // In time order (each input's records merged with the others' where they
  // are in order already, as logs mostly are), then by a hash of the group
  // with a stable radix sort: each group's records in time order. Groups
  // whose hashes agree stand mixed, and are sorted apart (stably).
  SortRuns(
      items, [](const Item& a, const Item& b) { return a.time != b.time ? a.time < b.time : a.entry < b.entry; },
      [&](const Item& i) { return InputOf(i.entry); });
  const auto hash = [](const Item& i) { return static_cast<uint32_t>(i.group >> 32) ^ static_cast<uint32_t>(i.group); };
  RadixSort32(items, hash);
  for (std::size_t i = 0, run = 0; i <= items.size(); ++i) {
    if (i < items.size() && hash(items[i]) == hash(items[run])) continue;
    const auto mixed = std::find_if(items.begin() + run, items.begin() + i,
                                    [&](const Item& x) { return x.group != items[run].group; });
    if (mixed != items.begin() + i)
      std::stable_sort(items.begin() + run, items.begin() + i, [](const Item& a, const Item& b) { return a.group < b.group; });
    run = i;
  }
  root_.resize(entries_.size());
  next_.assign(entries_.size(), kNoEntry);
  for (uint32_t e = 0; e < entries_.size(); ++e) root_[e] = e;
  std::vector<ChainRecord> chain;
  for (std::size_t i = 1, from = 0; i <= items.size(); ++i) {
    if (i < items.size() && items[i].group == items[i - 1].group && items[i].time - items[i - 1].time <= req_.window)
      continue;
    if (i - from >= 2) {
      chain.clear();
      for (std::size_t x = from; x < i; ++x) {
        const uint32_t at = static_cast<uint32_t>(chain.size());
        chain.push_back(ChainRecord{items[x].entry, items[x].time, InputOf(items[x].entry), at, kChainEnd, false});
      }
      MatchChain(chain);
    }
    from = i;
  }
}

// The records of one call, band and mode group whose times follow each
// other within the window, in time order. With --dedupe, pairs of records
// of two inputs within the window, the closest first, make one QSO of
// their two, unless it would then hold two records of one input. A QSO
// one of whose records lies within the window of a record of the
// --new-since log is held by it, and not written.
void MergeRun::MatchChain(std::vector<ChainRecord>& c) {
  const std::size_t reference = req_.newSince.empty() ? SIZE_MAX : req_.inputs.size();
  // The records the --new-since log holds: each within the window of one
  // of its records.
  if (reference != SIZE_MAX) {
    for (uint32_t x = 0; x < c.size(); ++x) {
      if (c[x].input != reference) continue;
      for (uint32_t y = x; y-- > 0 && c[x].time - c[y].time <= req_.window;) c[y].held = true;
      for (uint32_t y = x + 1; y < c.size() && c[y].time - c[x].time <= req_.window; ++y) c[y].held = true;
    }
  }
  if (req_.dedupe) {
    pairs_.clear();
    for (uint32_t x = 0; x < c.size(); ++x) {
      if (c[x].input == reference) continue;
      for (uint32_t y = x + 1; y < c.size() && c[y].time - c[x].time <= req_.window; ++y)
        if (c[y].input != c[x].input && c[y].input != reference) pairs_.push_back(PairOf{c[y].time - c[x].time, x, y});
    }
    std::sort(pairs_.begin(), pairs_.end(), [&](const PairOf& p, const PairOf& q) {
      if (p.apart != q.apart) return p.apart < q.apart;
      if (c[p.a].entry != c[q.a].entry) return c[p.a].entry < c[q.a].entry;
      return c[p.b].entry < c[q.b].entry;
    });
    for (const PairOf& p : pairs_)
      if (c[p.a].first != c[p.b].first && !SameInputs(c, p.a, p.b)) Join(c, p.a, p.b);
  }
  for (uint32_t k = 0; k < c.size(); ++k) {
    if (c[k].first != k || c[k].input == reference) continue;  // not a QSO's first record
    bool held = false;
    for (uint32_t x = k; x != kChainEnd; x = c[x].next) held = held || c[x].held;
    const bool merged = c[k].next != kChainEnd;
    for (uint32_t x = k; x != kChainEnd; x = c[x].next) {
      const uint32_t e = c[x].entry;
      if (merged) {
        root_[e] = c[k].entry;
        next_[e] = c[x].next == kChainEnd ? kNoEntry : c[c[x].next].entry;
      }
      if (held) {
        entries_[e].flags |= kHeld;
        ++held_;
      }
    }
  }
}

void MergeRun::Order() {
  const std::size_t inputs = req_.inputs.size();
  auto written = [&](uint32_t e) {
    const Entry& en = entries_[e];
    return en.input < inputs && !(en.flags & kHeld) && (root_.empty() || root_[e] == e);
  };
  if (!Sorted()) {
    // By time; records without one after the others; then by input and
    // place.
    struct Item {
      uint64_t key;
      uint32_t entry;
    };
    std::vector<Item> items;
    items.reserve(entries_.size());
    for (uint32_t e = 0; e < entries_.size(); ++e)
      if (written(e))
        items.push_back(Item{(entries_[e].flags & kTimed) ? entries_[e].time : uint64_t{1} << 32, e});
    SortRuns(
        items, [](const Item& a, const Item& b) { return a.key != b.key ? a.key < b.key : a.entry < b.entry; },
        [&](const Item& i) { return InputOf(i.entry); });
    order_.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) order_[i] = items[i].entry;
    return;
  }
  // By the --sort key: a merged record's from its records' keys.
  keyAt_.push_back(keys_.size());
  std::string composed;
  struct Item {
    std::size_t at, size;
    uint32_t entry;
  };
  std::vector<Item> items;
  std::vector<std::string_view> memberKeys;
  auto keyOf = [&](uint32_t e) { return std::string_view(keys_).substr(keyAt_[e], keyAt_[e + 1] - keyAt_[e]); };
  for (uint32_t e = 0; e < entries_.size(); ++e) {
    if (!written(e)) continue;
    if (next_.empty() || next_[e] == kNoEntry) {
      items.push_back(Item{keyAt_[e], keyAt_[e + 1] - keyAt_[e], e});
      continue;
    }
    memberKeys.clear();
    for (uint32_t x = e; x != kNoEntry; x = next_[x]) memberKeys.push_back(keyOf(x));
    const std::size_t at = composed.size();
    SortKey::Compose(memberKeys, composed);
    items.push_back(Item{keys_.size() + at, composed.size() - at, e});
  }
  keys_ += composed;
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    const int c = SortKey::Compare(std::string_view(keys_).substr(a.at, a.size), std::string_view(keys_).substr(b.at, b.size));
    return c != 0 ? c < 0 : a.entry < b.entry;
  });
  order_.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) order_[i] = items[i].entry;
}

QsoRecord* MergeRun::Fetch(uint32_t e) {
  const Entry& en = entries_[e];
  Reader& r = readers_[en.input];
  if (en.record < r.nextRecord) {
    if (store_.Take(e, *r.record)) return r.record.get();
    Say("Error reading input file\n\r" + std::string(MessageName(r.name)) +
        ": a QSO kept for later could not be read back from the temporary file (see TMPDIR)\n\r");
    readFailed_ = true;
    return nullptr;
  }
  while (true) {
    const int got = ReadNext(r);
    if (got <= 0) {
      if (got == 0) {
        Say("Error reading input file\n\r" + std::string(MessageName(r.name)) + ": it ends before QSO " +
            std::to_string(en.record + 1) + ", which it held when it was read first\n\r");
        readFailed_ = true;
      }
      return nullptr;
    }
    const uint32_t number = r.nextRecord - 1;
    if (r.nextEntry >= r.endEntry || entries_[r.nextEntry].record != number) continue;  // named, not written
    const uint32_t id = r.nextEntry++;
    if (id == e) return r.record.get();
    if (!store_.Put(id, *r.record)) {
      Say("Error reading input file\n\r" + std::string(MessageName(r.name)) +
          ": a QSO to be written later could not be kept in a temporary file (see TMPDIR)\n\r");
      readFailed_ = true;
      return nullptr;
    }
  }
}

// The date and the time, which the match takes to differ within the
// window, are no conflict.
bool ConflictCounts(std::string_view name) {
  return !EqualsNoCase(name, "QSO_DATE") && !EqualsNoCase(name, "TIME_ON");
}

// One conflict of the field for the record being merged, counted once a
// record.
void MergeRun::NoteConflict(std::string_view name) {
  for (const std::string& c : counted_)
    if (EqualsNoCase(c, name)) return;
  counted_.emplace_back(name);
  std::string upper(name);
  for (char& c : upper) c = UpperAscii(c);
  auto it = std::find_if(conflicts_.begin(), conflicts_.end(), [&](const auto& t) { return t.first == upper; });
  if (it == conflicts_.end()) conflicts_.emplace_back(std::move(upper), 1);
  else ++it->second;
}

// The merged record's fields: those of the first record, then each field
// of another that it lacks. A field both hold with two values keeps the
// first's and counts one conflict of its name for the record.
void MergeRun::MergeInto(QsoRecord& into, const QsoRecord& from) {
  for (const FieldList::Field f : from.fields) {
    const std::size_t at = into.fields.Find(f.name);
    if (at == FieldList::npos) into.fields.Add(f.name, f.value, f.type);
    else if (!SameFieldValue(f.name, into.fields.ValueAt(at), f.value) && ConflictCounts(f.name)) NoteConflict(f.name);
  }
}

// Records of the older formats alone (no fields) stay the first's as it
// is, written from its typed values as it would be unmerged; their fields
// as the typed values give them are compared for the conflicts.
void MergeRun::CompareValues(const QsoRecord& first, const DerivedFields& firstFields, const QsoRecord& other,
                             const DerivedFields& otherFields) {
  std::string a, b;
  for (const std::string_view name : DerivedFields::Names())
    if (firstFields.Derive(first, name, a) && otherFields.Derive(other, name, b) && !SameFieldValue(name, a, b) &&
        ConflictCounts(name))
      NoteConflict(name);
}

void MergeRun::Emit(QsoRecord& q, const DerivedFields& derive) {
  if (!choices_.Keep(q, &derive)) {
    ++leftOut_;
    return;
  }
  if (output_->WriteQso(q)) ++written_;
  else ++skipped_;
}

bool MergeRun::WriteAll() {
  std::vector<uint32_t> members, apart;
  for (const uint32_t e : order_) {
    QsoRecord* first = Fetch(e);
    if (first == nullptr) return false;
    Reader& own = readers_[entries_[e].input];
    if (next_.empty() || next_[e] == kNoEntry) {
      Emit(*first, *own.derive);
      continue;
    }
    members.clear();
    apart.clear();
    counted_.clear();
    bool fields = !first->fields.Empty();
    for (uint32_t x = next_[e]; x != kNoEntry; x = next_[x]) {
      const QsoRecord* other = Fetch(x);
      if (other == nullptr) return false;
      // Calls whose hashes alone agreed are not one QSO's.
      if (!EqualsNoCase(Text(first->call), Text(other->call))) {
        apart.push_back(x);
        continue;
      }
      members.push_back(x);
      fields = fields || !other->fields.Empty();
    }
    // Where one of them holds fields, the merged record holds every field
    // of each: those of a record of the older formats made from its values.
    if (fields && first->fields.Empty()) own.derive->AddAll(*first);
    for (const uint32_t x : members) {
      Reader& r = readers_[entries_[x].input];
      if (!fields) {
        CompareValues(*first, *own.derive, *r.record, *r.derive);
      } else {
        if (r.record->fields.Empty()) r.derive->AddAll(*r.record);
        MergeInto(*first, *r.record);
      }
      ++merged_;
    }
    Emit(*first, *own.derive);
    for (const uint32_t x : apart) Emit(*readers_[entries_[x].input].record, *readers_[entries_[x].input].derive);
  }
  return true;
}

int MergeRun::Run() {
  const std::size_t inputs = req_.inputs.size();
  if (inputs + 1 >= UINT16_MAX) {
    Say("--merge: at most " + std::to_string(UINT16_MAX - 2) + " logs at once\n\r");
    return kExitUsage;
  }
  output_ = OpenOutputLog(req_.output, req_.outputFormat);
  if (!output_) return kExitFailure;
  output_->ParseOptions(req_.options.c_str());
  readers_.resize(inputs + (req_.newSince.empty() ? 0 : 1));
  readCount_.assign(readers_.size(), 0);
  auto fail = [&] {
    output_->Close();
    RemoveOutput(req_.output);
    return kExitFailure;
  };
  for (std::size_t i = 0; i < inputs; ++i)
    if (!IndexInput(i, req_.inputs[i])) return fail();
  if (!req_.newSince.empty() && !IndexInput(inputs, req_.newSince)) return fail();
  if (Matching()) Match();
  Order();
  root_.clear();
  root_.shrink_to_fit();

  // The second pass: every input again, from its start.
  for (std::size_t i = 0; i < inputs; ++i) {
    Reader& r = readers_[i];
    const uint32_t from = r.nextEntry, to = r.endEntry;
    if (!OpenInput(r, true)) return fail();
    r.nextEntry = from;
    r.endEntry = to;
  }
  LogHeader headerCopy = readers_[0].log->header;
  if (IsCabrillo3Output(req_.output, req_.outputFormat)) {
    if (!first_) {
      first_ = std::make_unique<QsoRecord>();
      first_->Clear();
    }
    GiveContestRules(*output_, headerCopy, *first_, req_.options, rules_);
  }
  if (!output_->WriteHeader(headerCopy)) {
    Say("Contest not supported by output file\n\r" + CodesTakenLine(*output_) + "\n\r");
    return fail();
  }
  const bool done = WriteAll();
  for (std::size_t i = 0; i < inputs; ++i) readers_[i].log->Close();
  output_->Close();
  // A run stopped before it wrote any QSO leaves no output behind.
  if (!done && written_ == 0) RemoveOutput(req_.output);
  return Finish(done ? kExitSuccess : kExitFailure);
}

int MergeRun::Finish(int status) {
  const std::size_t inputs = req_.inputs.size();
  uint64_t read = 0;
  for (std::size_t i = 0; i < inputs; ++i) read += readCount_[i];
  if (req_.conversion) {
    Say("Conversion Complete!\n\rProcessed " + std::to_string(read) + " QSO's\n\r");
  } else {
    std::string line = "Merged " + std::to_string(inputs) + (inputs == 1 ? " log: " : " logs: ");
    for (std::size_t i = 0; i < inputs; ++i)
      line += (i == 0 ? "" : ", ") + std::to_string(readCount_[i]) + " QSO's read from " +
              std::string(MessageName(req_.inputs[i]));
    line += "; " + std::to_string(written_) + " written, " + std::to_string(merged_) + " merged into them";
    if (!req_.newSince.empty())
      line += "; " + std::to_string(held_) + " held by " + std::string(MessageName(req_.newSince));
    Say(line + "\n\r");
  }
  Say(RecordCountLines(leftOut_, skipped_, invalid_));
  if (skipped_ != 0 || invalid_ != 0) status = kExitFailure;
  if (!conflicts_.empty()) {
    std::stable_sort(conflicts_.begin(), conflicts_.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string line = "Conflicts kept from the first log: ";
    for (std::size_t i = 0; i < conflicts_.size(); ++i)
      line += (i == 0 ? "" : ", ") + conflicts_[i].first + " " + std::to_string(conflicts_[i].second);
    Say(line + "\n\r");
  }
  if (const std::string lost = output_->fieldReport.Line(OutputFormatName(OutputTypeFor(req_.output.c_str(), req_.outputFormat)));
      !lost.empty())
    Say(lost + "\n\r");
  std::fflush(stdout);
  if (output_->WriteFailed() || std::ferror(stdout)) {
    Say("Error writing output file\n\r");
    return kExitFailure;
  }
  return readFailed_ ? kExitFailure : status;
}

}  // namespace

bool ReadDedupeWindow(std::string_view text, uint32_t& seconds) {
  if (text.size() < 2) return false;
  uint64_t value = 0;
  for (const char c : text.substr(0, text.size() - 1)) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) return false;
  }
  const char unit = LowerAscii(text.back());
  const uint64_t scale = unit == 's' ? 1 : unit == 'm' ? 60 : unit == 'h' ? 3600 : 0;
  if (scale == 0 || value * scale > UINT32_MAX) return false;
  seconds = static_cast<uint32_t>(value * scale);
  return true;
}

int RunMerge(const MergeRequest& request, RecordChoices& choices, ConversionRules& rules) {
  MergeRun run(request, choices, rules);
  return run.Run();
}

}  // namespace tarvune
