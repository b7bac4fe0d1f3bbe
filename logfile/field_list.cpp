#include "logfile/field_list.h"

#include <algorithm>
#include <cstring>

#include "logfile/text.h"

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

FieldList::Entry FieldList::Append(std::string_view name, std::string_view value, std::string_view type) {
  // Names and types longer than their counts hold are cut: no log has them,
  // and a value of any length is kept whole.
  if (name.size() > UINT16_MAX) name = name.substr(0, UINT16_MAX);
  if (type.size() > UINT8_MAX) type = type.substr(0, UINT8_MAX);
  if (value.size() > UINT32_MAX) value = value.substr(0, UINT32_MAX);
  Entry e;
  const std::size_t at = text_.size();
  e.nameAt = static_cast<uint32_t>(at);
  e.nameSize = static_cast<uint16_t>(name.size());
  e.typeSize = static_cast<uint8_t>(type.size());
  e.valueAt = static_cast<uint32_t>(at + name.size() + type.size());
  e.valueSize = static_cast<uint32_t>(value.size());
  const std::size_t size = at + name.size() + type.size() + value.size();
  // A name or value from this list's own text (Set) is found again after
  // the room is made, which may move the text.
  auto own = [&](std::string_view v) { return !v.empty() && v.data() >= text_.data() && v.data() < text_.data() + at; };
  if (own(name) || own(type) || own(value)) {
    const char* before = text_.data();
    auto moved = [&](std::string_view v, bool in) {
      return in ? std::string_view(text_.data() + (v.data() - before), v.size()) : v;
    };
    const bool n = own(name), t = own(type), v = own(value);
    text_.reserve(size);
    name = moved(name, n);
    type = moved(type, t);
    value = moved(value, v);
  }
  // The three texts in one step: a record's fields are added by the dozen,
  // most of them a few bytes long. The new size is returned as asked for,
  // not as the operation is told (g++ 12's library passes the grown
  // capacity there).
  auto put = [](char* to, std::string_view v) {
    if (v.size() <= 16) CopyShort(to, v.data(), v.size());
    else std::memcpy(to, v.data(), v.size());
  };
  text_.resize_and_overwrite(size, [&](char* p, std::size_t) {
    put(p + at, name);
    put(p + at + name.size(), type);
    put(p + e.valueAt, value);
    return size;
  });
  return e;
}

void FieldList::Add(std::string_view name, std::string_view value, std::string_view type) {
  entries_.push_back(Append(name, value, type));
}

void FieldList::AddAll(const Field* fields, std::size_t count) {
  const std::size_t start = text_.size();
  std::size_t size = start;
  bool small = true;
  for (std::size_t i = 0; i < count; ++i) {
    const Field& f = fields[i];
    small = small && f.name.size() <= 255 && f.type.size() <= 255 && f.value.size() <= 65535;
    size += f.name.size() + f.type.size() + f.value.size();
  }
  if (!small) {
    // Long texts the way Add bounds them.
    for (std::size_t i = 0; i < count; ++i) Add(fields[i].name, fields[i].value, fields[i].type);
    return;
  }
  const std::size_t first = entries_.size();
  entries_.resize(first + count);
  // The size is returned as asked for (see Append).
  text_.resize_and_overwrite(size, [&](char* p, std::size_t) {
    std::size_t at = start;
    Entry* e = entries_.data() + first;
    for (std::size_t i = 0; i < count; ++i, ++e) {
      const Field& f = fields[i];
      e->nameAt = static_cast<uint32_t>(at);
      e->nameSize = static_cast<uint16_t>(f.name.size());
      e->typeSize = static_cast<uint8_t>(f.type.size());
      if (f.name.size() <= 16) CopyShort(p + at, f.name.data(), f.name.size());
      else std::memcpy(p + at, f.name.data(), f.name.size());
      at += f.name.size();
      if (!f.type.empty()) std::memcpy(p + at, f.type.data(), f.type.size());
      at += f.type.size();
      e->valueAt = static_cast<uint32_t>(at);
      e->valueSize = static_cast<uint32_t>(f.value.size());
      if (f.value.size() <= 16) CopyShort(p + at, f.value.data(), f.value.size());
      else std::memcpy(p + at, f.value.data(), f.value.size());
      at += f.value.size();
    }
    return size;
  });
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
  for (std::size_t i = entries_.size(); i-- > first + 1;) {
    if (SameName(At(i).name, name)) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

std::size_t FieldList::Remove(std::string_view name) {
  const std::size_t before = entries_.size();
  std::erase_if(entries_, [&](const Entry& e) {
    return SameName(std::string_view(text_.data() + e.nameAt, e.nameSize), name);
  });
  return before - entries_.size();
}

std::size_t FieldList::Find(std::string_view name, std::size_t from) const {
  for (std::size_t i = from; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (SameName(std::string_view(text_.data() + e.nameAt, e.nameSize), name)) return i;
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
