#include "logfile/field_list.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace tarvune {

namespace {
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

bool FieldList::SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

uint64_t FieldList::NewOrder() {
  // Logs are read on several threads at once (-j): one count for all.
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

FieldList& FieldList::operator=(const FieldList& o) {
  if (this == &o) return *this;
  // The room this list has is kept when it holds the other's.
  if (textCapacity_ < o.textSize_) {
    text_.reset(new char[o.textSize_]);
    textCapacity_ = o.textSize_;
  }
  if (o.textSize_ != 0) std::memcpy(text_.get(), o.text_.get(), o.textSize_);
  textSize_ = o.textSize_;
  if (entryCapacity_ < o.count_) {
    entries_.reset(new Entry[o.count_]);
    entryCapacity_ = o.count_;
  }
  if (o.count_ != 0) std::memcpy(entries_.get(), o.entries_.get(), o.count_ * sizeof(Entry));
  count_ = o.count_;
  order_ = o.order_;
  outerNames_ = o.outerNames_;
  return *this;
}

FieldList& FieldList::operator=(FieldList&& o) noexcept {
  if (this == &o) return *this;
  text_ = std::move(o.text_);
  textSize_ = std::exchange(o.textSize_, 0);
  textCapacity_ = std::exchange(o.textCapacity_, 0);
  entries_ = std::move(o.entries_);
  count_ = std::exchange(o.count_, 0);
  entryCapacity_ = std::exchange(o.entryCapacity_, 0);
  order_ = std::exchange(o.order_, 0);
  outerNames_ = o.outerNames_;
  return *this;
}

void FieldList::GrowText(std::size_t more) {
  std::size_t grown = textCapacity_ < 256 ? 256 : textCapacity_ * 2;
  while (grown - textSize_ < more) grown *= 2;
  std::unique_ptr<char[]> bigger(new char[grown]);
  if (textSize_ != 0) std::memcpy(bigger.get(), text_.get(), textSize_);
  text_ = std::move(bigger);
  textCapacity_ = grown;
}

void FieldList::GrowEntries(std::size_t more) {
  std::size_t grown = entryCapacity_ < 16 ? 16 : entryCapacity_ * 2;
  while (grown - count_ < more) grown *= 2;
  std::unique_ptr<Entry[]> bigger(new Entry[grown]);
  if (count_ != 0) std::memcpy(bigger.get(), entries_.get(), count_ * sizeof(Entry));
  entries_ = std::move(bigger);
  entryCapacity_ = grown;
}

FieldList::Entry FieldList::Append(std::string_view name, std::string_view value, std::string_view type) {
  // Names and types longer than their counts hold are cut: no log has them,
  // and a value of any length is kept whole.
  if (name.size() > UINT16_MAX) name = name.substr(0, UINT16_MAX);
  if (type.size() > UINT8_MAX) type = type.substr(0, UINT8_MAX);
  if (value.size() > UINT32_MAX) value = value.substr(0, UINT32_MAX);
  Entry e;
  const std::size_t at = textSize_;
  e.nameAt = static_cast<uint32_t>(at);
  e.nameSize = static_cast<uint16_t>(name.size());
  e.typeSize = static_cast<uint8_t>(type.size());
  e.flags = 0;
  e.valueAt = static_cast<uint32_t>(at + name.size() + type.size());
  e.valueSize = static_cast<uint32_t>(value.size());
  const std::size_t need = name.size() + type.size() + value.size();
  // Text copied from this list itself (Set gives a field's own name) stays
  // where it is until the copies below are made.
  std::unique_ptr<char[]> old;
  if (textCapacity_ - at < need) {
    std::size_t grown = textCapacity_ < 256 ? 256 : textCapacity_ * 2;
    while (grown - at < need) grown *= 2;
    old = std::move(text_);
    text_.reset(new char[grown]);
    if (at != 0) std::memcpy(text_.get(), old.get(), at);
    textCapacity_ = grown;
  }
  char* to = text_.get() + at;
  if (!name.empty()) std::memcpy(to, name.data(), name.size());
  to += name.size();
  if (!type.empty()) std::memcpy(to, type.data(), type.size());
  to += type.size();
  if (!value.empty()) std::memcpy(to, value.data(), value.size());
  textSize_ = at + need;
  return e;
}

void FieldList::Add(std::string_view name, std::string_view value, std::string_view type) {
  Push(Append(name, value, type));
}

void FieldList::Set(std::string_view name, std::string_view value, std::string_view type) {
  const std::size_t first = Find(name);
  if (first == npos) {
    Add(name, value, type);
    return;
  }
  // The value may lie in this list's own text: append it before the entry
  // changes. The old text stays until Clear.
  const Entry e = Append(At(first).name, value, type);
  entries_[first] = e;
  std::size_t kept = first + 1;
  for (std::size_t i = first + 1; i < count_; ++i)
    if (!SameName(At(i).name, name)) entries_[kept++] = entries_[i];
  // The first field keeps its name's bytes: the order changes only when
  // later ones go.
  if (kept != count_) order_ = 0;
  count_ = kept;
}

std::size_t FieldList::Remove(std::string_view name) {
  const std::size_t before = count_;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count_; ++i)
    if (!SameName(Name(i), name))
      entries_[kept++] = entries_[i];
  count_ = kept;
  if (count_ != before) order_ = 0;
  return before - count_;
}

std::size_t FieldList::Find(std::string_view name, std::size_t from) const {
  for (std::size_t i = from; i < count_; ++i) {
    if (SameName(Name(i), name)) return i;
  }
  return npos;
}

std::string_view FieldList::Value(std::string_view name) const {
  const std::size_t i = Find(name);
  return i == npos ? std::string_view() : At(i).value;
}

bool FieldList::operator==(const FieldList& o) const {
  if (Size() != o.Size()) return false;
  for (std::size_t i = 0; i < Size(); ++i) {
    const Field a = At(i), b = o.At(i);
    if (a.name != b.name || a.type != b.type || a.value != b.value) return false;
  }
  return true;
}

}  // namespace tarvune
