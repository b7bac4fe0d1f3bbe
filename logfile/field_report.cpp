/*
 * Helps an output account for record fields it drops or alters, at little cost per record.
 * NameOrder recognises a record whose field names repeat those of the one remembered, so that a
 * writer can reuse what it worked out. FieldPlaces is a fixed hash table from a field name to its
 * place and check, with a generation number that tells holders of earlier answers to look again.
 * FieldReport counts the losses by name and turns them into one line of text. Names are matched
 * without regard to case, except in NameOrder, which compares bytes.
 */
#include "logfile/field_report.h"

#include <cstring>

#include "logfile/field_list.h"
#include "logfile/text.h"

namespace tarvune {

namespace {
// Folds ASCII letters only, as FieldList::SameName does, so names that match also hash alike. The
// unsigned result keeps bytes above 127 from making the hash sum negative.
unsigned char UpperOf(char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

}  // namespace

// Same calls this only when the sizes agree, the list is not empty and no order number was
// remembered; the saved arrays then have one element for each field.
bool NameOrder::SameNames(const FieldList& fields) const {
  const std::size_t n = fields.Size();
  const std::string_view first = fields.Name(0);
  // Distances are taken between addresses as integers, because a list's names may lie in its outer
  // table as well as in its own text, and subtracting pointers into different buffers is
  // undefined.
  const uintptr_t base = reinterpret_cast<uintptr_t>(first.data());
  if (!span_.empty()) {
    // Every name where it was from the first: then the names' bytes lie in
    // one stretch of the record's text, compared at once. (Sizes and
    // places are gathered without a branch per name.)
    const uint32_t* sizes = sizes_.data();
    const std::ptrdiff_t* offsets = offsets_.data();
    // The first name's distance is 0 by definition, so only its size needs checking.
    unsigned placed = first.size() == sizes[0];
    for (std::size_t i = 1; i < n; ++i) {
      const std::string_view name = fields.Name(i);
      placed &= static_cast<unsigned>(name.size() == sizes[i]) &
                static_cast<unsigned>(static_cast<std::ptrdiff_t>(reinterpret_cast<uintptr_t>(name.data()) - base) ==
                                      offsets[i]);
    }
    // (The stretch can hold values between the names: when those differ,
    // the names are compared one by one.)
    if (placed && std::memcmp(reinterpret_cast<const char*>(base + static_cast<uintptr_t>(spanFrom_)), span_.data(),
                              span_.size()) == 0)
      return true;
  }
  // Names that have moved can still be the same names, so a failed comparison above does not
  // settle the answer.
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view name = fields.Name(i);
    if (!SameBytes(std::string_view(names_.data() + starts_[i], sizes_[i]), name)) return false;
  }
  return true;
}

void NameOrder::Remember(const FieldList& fields) {
  const std::size_t n = fields.Size();
  count_ = n;
  order_ = fields.Order();
  // The arrays may still describe an older record after this return; Same does not read them while
  // order_ is not 0.
  if (order_ != 0) return;  // known by its number
  offsets_.resize(n);
  sizes_.resize(n);
  starts_.resize(n);
  names_.clear();
  // An empty span_ makes SameNames go straight to comparing name by name.
  span_.clear();
  if (n == 0) return;
  const uintptr_t base = reinterpret_cast<uintptr_t>(fields.Name(0).data());
  // With CALL at address 101 and MODE at 112, the distances are 0 and 11, low stays 0 and high
  // becomes 15. low goes negative when a later field's name lies before the first one's.
  std::ptrdiff_t low = 0, high = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view name = fields.Name(i);
    offsets_[i] = static_cast<std::ptrdiff_t>(reinterpret_cast<uintptr_t>(name.data()) - base);
    sizes_[i] = static_cast<uint32_t>(name.size());
    starts_[i] = static_cast<uint32_t>(names_.size());
    names_.append(name);
    if (offsets_[i] < low) low = offsets_[i];
    if (offsets_[i] + static_cast<std::ptrdiff_t>(name.size()) > high) high = offsets_[i] + static_cast<std::ptrdiff_t>(name.size());
  }
  // The record's text is one buffer: the stretch from the lowest name to
  // the end of the highest lies in it.
  if (high - low <= static_cast<std::ptrdiff_t>(kMaxSpan) && high > low) {
    // low is 0 or negative here; cast to unsigned and added to base, a negative one wraps round to
    // the right lower address.
    spanFrom_ = low;
    span_.assign(reinterpret_cast<const char*>(base + static_cast<uintptr_t>(low)), static_cast<std::size_t>(high - low));
  }
}

void FieldPlaces::Clear() {
  ++generation_;
  // Freeing the slots is enough: old entries in names_ and checks_ can no longer be found and are
  // overwritten by later calls of Add.
  slots_.fill(0);
  count_ = 0;
}

// For "CALL" the sum is 4*31 + 67*7 + 76 = 669, which gives slot 29 of 128; "call" gives the same.
// Names alike in length and end letters collide and are told apart by probing.
std::size_t FieldPlaces::Slot(std::string_view name) {
  if (name.empty()) return 0;
  return (name.size() * 31u + UpperOf(name.front()) * 7u + UpperOf(name.back())) % kSlots;
}

void FieldPlaces::Add(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) Add(name);
}

void FieldPlaces::Add(std::span<const std::string_view> names) {
  for (std::string_view name : names) Add(name);
}

// These names need their checks given outright, since DefaultCheck would answer kAsIs for each of
// them.
void FieldPlaces::AddOwnExchange(bool grid, bool sweepstakes) {
  Add("MY_CQ_ZONE", FieldCheck::kOwnZone);
  Add("MY_ITU_ZONE", FieldCheck::kOwnZone);
  Add("MY_ARRL_SECT", FieldCheck::kOwnSection);
  if (grid) Add("MY_GRIDSQUARE", FieldCheck::kOwnGrid);
  if (sweepstakes) {
    Add("APP_TARVUNE_MY_PRECEDENCE", FieldCheck::kOwnPrecedence);
    Add("APP_TARVUNE_MY_CHECK", FieldCheck::kOwnCheck);
  }
}

void FieldPlaces::Add(std::string_view name, FieldCheck check) {
  ++generation_;
  // A known name keeps its index and changes only its check. Looking it up before the limit is
  // tested lets this work in a full table too.
  if (const int at = Find(name); at >= 0) {
    checks_[static_cast<std::size_t>(at)] = check;
    return;
  }
  if (count_ == kMaxPlaces) return;
  std::size_t slot = Slot(name);
  while (slots_[slot] != 0) slot = (slot + 1) % kSlots;
  names_[count_] = name;
  checks_[count_] = check;
  // Stores the index plus one, as 0 marks a free slot: the first name gets index 0 and slot value
  // 1.
  slots_[slot] = static_cast<uint8_t>(++count_);
}

int FieldPlaces::Find(std::string_view name) const {
  // At most half the slots are used: every probe ends at a free one.
  for (std::size_t slot = Slot(name); slots_[slot] != 0; slot = (slot + 1) % kSlots)
    if (FieldList::SameName(names_[slots_[slot] - 1u], name)) return slots_[slot] - 1;
  // A free slot proves the name absent because names leave only all together, in Clear. Removing a
  // single name by freeing its slot would cut off names placed beyond it.
  return -1;
}

FieldCheck FieldPlaces::DefaultCheck(std::string_view name) {
  // By length first: every writer asks for each of its names when it
  // writes a header.
  using enum FieldCheck;
  auto is = [name](std::string_view known) { return FieldList::SameName(known, name); };
  // A name is compared only under the case of its own length, so a new one must be added there:
  // RST_SENT has 8 characters and would never match under another case.
  switch (name.size()) {
    case 3: return is("CQZ") ? kCqZone : is("STX") ? kSerialSent : is("SRX") ? kSerialRcvd : is("AGE") ? kAge : kAsIs;
    case 4:
      return is("CALL") ? kCall : is("MODE") ? kMode : is("FREQ") ? kFrequency : is("NAME") ? kName
             : is("ITUZ") ? kItuZone : kAsIs;
    case 5: return is("CHECK") ? kCheck : kAsIs;
    case 7: return is("TEN_TEN") ? kTenTen : kAsIs;
    case 8: return is("RST_SENT") ? kRstSent : is("RST_RCVD") ? kRstRcvd : is("ARCI_NUM") ? kArci : kAsIs;
    case 10: return is("CONTEST_ID") ? kContest : kAsIs;
    case 16: return is("STATION_CALLSIGN") ? kStationCall : kAsIs;
    default: return kAsIs;
  }
}

std::size_t FieldReport::TallyOf(std::vector<Tally>& tallies, LastOfBit& last, std::string_view name) {
  // Only the tallies of the name's bit, the last one met first.
  const unsigned bit = FieldList::NameBit(name);
  for (int32_t i = last[bit]; i >= 0; i = tallies[static_cast<std::size_t>(i)].before)
    if (FieldList::SameName(tallies[static_cast<std::size_t>(i)].name, name)) return static_cast<std::size_t>(i);
  // The tally owns its copy of the name, so the caller's text may change afterwards.
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The new tally links to the previous head of its bit's chain, so last[bit] must be read here
  // before the next line replaces it. If tallies 0 and 3 share a bit, last holds 3, tally 3 holds
  // 0 and tally 0 holds -1. Links are indexes because the vector may move its elements as it
  // grows.
  tallies.push_back(Tally{std::move(upper), 0, last[bit]});
  last[bit] = static_cast<int32_t>(tallies.size() - 1);
  return tallies.size() - 1;
}

// Searches from the front without the bit chains and makes no tally for a name not met.
uint64_t FieldReport::CountOf(const std::vector<Tally>& tallies, std::string_view name) {
  for (const Tally& t : tallies)
    if (FieldList::SameName(t.name, name)) return t.count;
  return 0;
}

std::string FieldReport::Line(std::string_view formatName) const {
  if (Empty()) return {};
  auto list = [](const std::vector<Tally>& tallies) {
    std::string s;
    for (const Tally& t : tallies) {
      if (!s.empty()) s += ", ";
      s += t.name;
      s += ' ';
      s += std::to_string(t.count);
    }
    return s;
  };
  std::string line;
  if (!notWritten_.empty()) {
    line = "Not written to ";
    line += formatName;
    line += ": ";
    line += list(notWritten_);
  }
  if (!changed_.empty()) {
    // An empty line means that no first part has named the format yet, so this part must. After a
    // first part it follows a semicolon, in lower case and without the format's name.
    if (line.empty()) {
      line = "Changed to fit ";
      line += formatName;
      line += ": ";
    } else {
      line += "; changed to fit: ";
    }
    line += list(changed_);
  }
  return line;
}

}  // namespace tarvune
