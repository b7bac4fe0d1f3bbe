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
#include <string>
#include <string_view>
#include <vector>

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

  void Clear() noexcept {
    text_.clear();
    entries_.clear();
  }
  bool Empty() const { return entries_.empty(); }
  std::size_t Size() const { return entries_.size(); }
  Field At(std::size_t i) const {
    const Entry& e = entries_[i];
    const char* base = text_.data();
    return Field{std::string_view(base + e.nameAt, e.nameSize), std::string_view(base + e.nameAt + e.nameSize, e.typeSize),
                 std::string_view(base + e.valueAt, e.valueSize)};
  }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, entries_.size()); }

  // Appends a field, whether or not one of the name is there already.
  void Add(std::string_view name, std::string_view value, std::string_view type = {});
  // Appends the fields in order, as Add does each, in one step (a reader's
  // record at once). None of their texts may lie in this list's own text.
  void AddAll(const Field* fields, std::size_t count);
  // Gives the first field of the name this value (and type), adding it when
  // there is none; later fields of the same name are removed.
  void Set(std::string_view name, std::string_view value, std::string_view type = {});
  // For a reader whose fields lie in one run of text: appends the text once
  // and gives where it starts; AddInText then appends a field (without a
  // type) whose name and value lie in text appended so, by their offsets.
  std::size_t AppendText(std::string_view text) {
    const std::size_t at = text_.size();
    text_.append(text);
    return at;
  }
  void AddInText(std::size_t nameAt, std::size_t nameSize, std::size_t valueAt, std::size_t valueSize) {
    entries_.push_back(Entry{static_cast<uint32_t>(nameAt), static_cast<uint16_t>(nameSize), 0,
                             static_cast<uint32_t>(valueAt), static_cast<uint32_t>(valueSize)});
  }
  // Removes every field of the name; the count removed.
  std::size_t Remove(std::string_view name);

  // Index of the first field of the name at or after `from`, npos if none.
  std::size_t Find(std::string_view name, std::size_t from = 0) const;
  bool Has(std::string_view name) const { return Find(name) != npos; }
  // The value of the first field of the name, "" when there is none.
  std::string_view Value(std::string_view name) const;

  // Bytes of text held, for the memory a record takes.
  std::size_t TextSize() const { return text_.size(); }

  bool operator==(const FieldList& o) const;

  // ASCII comparison of names without regard to case.
  static bool SameName(std::string_view a, std::string_view b);

 private:
  struct Entry {
    uint32_t nameAt;
    uint16_t nameSize;
    uint8_t typeSize;  // the type's text follows the name's
    uint32_t valueAt;
    uint32_t valueSize;
  };
  Entry Append(std::string_view name, std::string_view value, std::string_view type);

  std::string text_;
  std::vector<Entry> entries_;
};

}  // namespace tarvune
