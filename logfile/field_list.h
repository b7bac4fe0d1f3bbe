// FieldList: the fields of a contact or of a log's header as the log gave
// them, in the order read: each a name, an optional ADIF data type letter and
// a value of any length (bytes as read, NUL included).
//
// All text lives in one buffer and the entries point into it, so one list
// reused for every record costs no allocation once it has held the largest
// record: Clear keeps the capacity. Names compare without regard to case
// (ADIF's and Cabrillo's names are case-insensitive) and are kept as given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace tarvune {

class FieldList {
 public:
  struct Field {
    std::string_view name;
    std::string_view type;  // the ADIF data type indicator ("N", "S"...), "" when none was given
    std::string_view value;
  };

  class Iterator {
   public:
    Iterator(const FieldList* list, std::size_t i) : list_(list), i_(i) {}
    Field operator*() const { return list_->At(i_); }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const Iterator& o) const { return i_ != o.i_; }
    bool operator==(const Iterator& o) const { return i_ == o.i_; }

   private:
    const FieldList* list_;
    std::size_t i_;
  };

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  FieldList() = default;
  FieldList(const FieldList& o) { *this = o; }
  FieldList(FieldList&& o) noexcept { *this = std::move(o); }
  FieldList& operator=(const FieldList& o);
  FieldList& operator=(FieldList&& o) noexcept;

  void Clear() noexcept {
    textSize_ = 0;
    count_ = 0;
    order_ = 0;
  }
  bool Empty() const { return count_ == 0; }
  std::size_t Size() const { return count_; }
  Field At(std::size_t i) const {
    const Entry& e = entries_[i];
    const char* base = text_.get();
    // The type's text ends where the value starts, or one character before
    // it (the '>' of a tag) for a field in a reader's text.
    return Field{std::string_view(NameBase(e) + e.nameAt, e.nameSize),
                 std::string_view(base + e.valueAt - e.typeSize - (e.flags & kTypeBeforeTagEnd), e.typeSize),
                 std::string_view(base + e.valueAt, e.valueSize)};
  }
  // At(i).value alone.
  std::string_view ValueAt(std::size_t i) const {
    const Entry& e = entries_[i];
    return std::string_view(text_.get() + e.valueAt, e.valueSize);
  }
  // At(i).name alone.
  std::string_view Name(std::size_t i) const {
    const Entry& e = entries_[i];
    return std::string_view(NameBase(e) + e.nameAt, e.nameSize);
  }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, count_); }

  // Appends a field, whether or not one of the name is there already.
  void Add(std::string_view name, std::string_view value, std::string_view type = {});
  // Gives the first field of the name this value (and type), adding it when
  // there is none; later fields of the same name are removed.
  void Set(std::string_view name, std::string_view value, std::string_view type = {});
  // For a reader whose fields lie in one run of text: appends the text once
  // and gives where it starts; AddInText then appends a field (without a
  // type) whose name and value lie in text appended so, by their offsets.
  std::size_t AppendText(std::string_view text) {
    const std::size_t at = textSize_;
    if (textCapacity_ - at < text.size()) GrowText(text.size());
    if (!text.empty()) std::memcpy(text_.get() + at, text.data(), text.size());
    textSize_ = at + text.size();
    return at;
  }
  void AddInText(std::size_t nameAt, std::size_t nameSize, std::size_t valueAt, std::size_t valueSize) {
    Push(Entry{static_cast<uint32_t>(nameAt), static_cast<uint16_t>(nameSize), 0, 0, static_cast<uint32_t>(valueAt),
               static_cast<uint32_t>(valueSize)});
  }
  // AddInText for n fields at once, room made once: field(i) gives the
  // i-th as {nameAt, nameSize, valueAt, valueSize}, offsets in text
  // appended so.
  template <class Field4>
  void AddManyInText(std::size_t n, Field4 field) {
    if (entryCapacity_ - count_ < n) GrowEntries(n);
    Entry* to = entries_.get() + count_;
    for (std::size_t i = 0; i < n; ++i) {
      const auto [nameAt, nameSize, valueAt, valueSize] = field(i);
      to[i] = Entry{static_cast<uint32_t>(nameAt), static_cast<uint16_t>(nameSize), 0, 0,
                    static_cast<uint32_t>(valueAt), static_cast<uint32_t>(valueSize)};
    }
    count_ += n;
    order_ = 0;
  }
  // A field's place in the list's text, for a reader that lays out a
  // record's entries itself (name and value by offset and size, no type).
  struct TextEntry {
    uint32_t nameAt;
    uint16_t nameSize;
    uint8_t typeSize;
    uint8_t flags;
    uint32_t valueAt;
    uint32_t valueSize;
  };
  // An entry's flag saying that its name lies in the list's outer names
  // (SetOuterNames), at nameAt, not in its text.
  static constexpr uint8_t kNameOutside = 4;
  // The names of a reader that names its fields from one fixed table: the
  // table, of static storage (it outlives every list and copy), that the
  // entries marked kNameOutside point into, so that no record copies them.
  void SetOuterNames(const char* names) { outerNames_ = names; }
  // Appends n such entries at once, their offsets counted from base (what
  // AppendText gave for their text; names outside it stay where they are):
  // one copy when base is 0, the text of a list that was empty.
  void AddTextEntries(const TextEntry* from, std::size_t n, std::size_t base) {
    if (entryCapacity_ - count_ < n) GrowEntries(n);
    Entry* to = entries_.get() + count_;
    if (base == 0) {
      if (n != 0) std::memcpy(to, from, n * sizeof(Entry));
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        to[i] = from[i];
        if (!(to[i].flags & kNameOutside)) to[i].nameAt += static_cast<uint32_t>(base);
        to[i].valueAt += static_cast<uint32_t>(base);
      }
    }
    count_ += n;
    order_ = 0;
  }
  // An ADIF field in text appended so, "<name:length>value" or
  // "<name:length:type>value" from tagAt (its '<') on: the type, if any,
  // ends at the '>' before the value. written says that the text is the
  // field exactly as a writer writes it (the length the value's in plain
  // decimal, a type not empty), so that Tag can give it whole.
  void AddTagInText(std::size_t tagAt, std::size_t nameSize, std::size_t typeSize, std::size_t valueAt,
                    std::size_t valueSize, bool written) {
    Push(Entry{static_cast<uint32_t>(tagAt + 1), static_cast<uint16_t>(nameSize), static_cast<uint8_t>(typeSize),
               static_cast<uint8_t>((typeSize != 0 ? kTypeBeforeTagEnd : 0) | (written ? kWrittenTag : 0)),
               static_cast<uint32_t>(valueAt), static_cast<uint32_t>(valueSize)});
  }
  // The sizes and flags AddTagInText gives a field, made once for a tag
  // that a reader meets again and again.
  struct TagShape {
    uint16_t nameSize;
    uint8_t typeSize;
    uint8_t flags;
  };
  static constexpr TagShape ShapeOf(std::size_t nameSize, std::size_t typeSize, bool written) {
    return TagShape{static_cast<uint16_t>(nameSize), static_cast<uint8_t>(typeSize),
                    static_cast<uint8_t>((typeSize != 0 ? kTypeBeforeTagEnd : 0) | (written ? kWrittenTag : 0))};
  }
  // AddTagInText with the shape made so (nameSize at most UINT16_MAX,
  // typeSize at most UINT8_MAX).
  void AddTagInText(std::size_t tagAt, TagShape shape, std::size_t valueAt, std::size_t valueSize) {
    if (count_ == entryCapacity_) GrowEntries(1);
    Entry& e = entries_[count_++];
    e.nameAt = static_cast<uint32_t>(tagAt + 1);
    e.nameSize = shape.nameSize;
    e.typeSize = shape.typeSize;
    e.flags = shape.flags;
    e.valueAt = static_cast<uint32_t>(valueAt);
    e.valueSize = static_cast<uint32_t>(valueSize);
    order_ = 0;
  }
  // The field's whole ADIF tag and value as AddTagInText was told it is
  // written, "" for any other field.
  std::string_view Tag(std::size_t i) const {
    const Entry& e = entries_[i];
    if (!(e.flags & kWrittenTag)) return {};
    return std::string_view(text_.get() + e.nameAt - 1, e.valueAt + e.valueSize - (e.nameAt - 1));
  }
  // Removes every field of the name; the count removed.
  std::size_t Remove(std::string_view name);

  // Index of the first field of the name at or after `from`, npos if none.
  std::size_t Find(std::string_view name, std::size_t from = 0) const;
  bool Has(std::string_view name) const { return Find(name) != npos; }
  // The value of the first field of the name, "" when there is none.
  std::string_view Value(std::string_view name) const;

  // The order of names: a reader that builds its records' fields knows
  // when a record has, position by position, the names (as bytes) of
  // another it built, and says so by giving both the same number, made
  // once by NewOrder for each order of names it meets. Adding or removing
  // a field after that forgets it (0: not known); a copy keeps it. Whoever
  // compares records' names (the loss report, a writer laying out columns)
  // then compares two numbers.
  void SetOrder(uint64_t order) { order_ = order; }
  uint64_t Order() const { return order_; }
  // A number no list of this process was given before (never 0).
  static uint64_t NewOrder();

  // Bytes of text held, for the memory a record takes.
  std::size_t TextSize() const { return textSize_; }

  bool operator==(const FieldList& o) const;

  // ASCII comparison of names without regard to case.
  static bool SameName(std::string_view a, std::string_view b);
  // One of 64 bits for a name, by its length and its first and last
  // letters: the same for names SameName takes as one, so that a search
  // compares only the names whose bit matches.
  static unsigned NameBit(std::string_view name) {
    if (name.empty()) return 0;
    auto upper = [](char c) {
      return static_cast<unsigned>(static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    };
    return static_cast<unsigned>(name.size() * 31u + upper(name.front()) * 7u + upper(name.back())) & 63u;
  }

 private:
  static constexpr uint8_t kTypeBeforeTagEnd = 1;  // the type ends one character before the value
  static constexpr uint8_t kWrittenTag = 2;        // Tag gives the field's text
  // typeSize: the type's text ends where the value starts (or one before,
  // kTypeBeforeTagEnd).
  using Entry = TextEntry;
  static_assert(sizeof(Entry) == 16);
  const char* NameBase(const Entry& e) const { return (e.flags & kNameOutside) ? outerNames_ : text_.get(); }
  Entry Append(std::string_view name, std::string_view value, std::string_view type);
  void Push(const Entry& e) {
    if (count_ == entryCapacity_) GrowEntries(1);
    entries_[count_++] = e;
    order_ = 0;
  }
  void GrowText(std::size_t more);
  void GrowEntries(std::size_t more);

  std::unique_ptr<char[]> text_;
  std::size_t textSize_ = 0, textCapacity_ = 0;
  std::unique_ptr<Entry[]> entries_;
  std::size_t count_ = 0, entryCapacity_ = 0;
  uint64_t order_ = 0;
  const char* outerNames_ = nullptr;
};

}  // namespace tarvune
