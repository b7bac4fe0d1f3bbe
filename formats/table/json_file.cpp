#include "formats/table/json_file.h"

#include <yajl/yajl_parse.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "formats/adif/adif_record_values.h"
#include "formats/adif/utf8_text.h"
#include "logfile/read_problem.h"
#include "logfile/text.h"
#include "logfile/version.h"

namespace tarvune {

namespace {

constexpr int kReadChunk = 1 << 16;

}  // namespace

// Where the parse stands: how deep in objects and arrays, which part of the
// log, the key of the value to come, and the record being filled.
struct JsonFile::Parse {
  enum Depth { kTop = 1, kSection = 2, kRecord = 3 };
  yajl_handle handle = nullptr;
  JsonFile* file = nullptr;
  int depth = 0;
  int skipFrom = 0;  // a value passed over began at this depth (0: none)
  bool inHeader = false, inRecords = false, inRecord = false, headerDone = false;
  std::string topKey;
  // The key of the value to come: most are short and kept in place, a
  // longer one in longKey.
  struct Key {
    char text[64];
    std::size_t size = 0;
    std::string longKey;
    void Set(const char* from, std::size_t n) {
      size = n;
      if (n <= 16) CopyShort(text, from, n);
      else if (n <= sizeof text) std::memcpy(text, from, n);
      else longKey.assign(from, n);
    }
    std::string_view View() const {
      return size <= sizeof text ? std::string_view(text, size) : std::string_view(longKey);
    }
  } key;
  AdifNameMemo names;
  std::vector<int> indexes;  // the field table's index of each field of the record
  std::string error;  // a reason of our own that stopped the parse
  // The record being filled (the reader's), its offset, and whether it is
  // complete.
  QsoRecord* record = nullptr;
  uint64_t recordOffset = 0;
  bool recordDone = false;
  // The buffer read, the part of it given to the parser so far, and the
  // offset in the file of what the parser is given next.
  std::unique_ptr<unsigned char[]> buffer{new unsigned char[kReadChunk]};
  std::size_t at = 0, size = 0;
  uint64_t sliceStart = 0;
  bool failed = false, ended = false;

  ~Parse() {
    if (handle != nullptr) yajl_free(handle);
  }
  static Parse& Of(void* data) { return *static_cast<Parse*>(data); }
  int Fail(std::string why) {
    if (error.empty()) error = std::move(why);
    return 0;
  }
  bool Skipping() const { return skipFrom != 0; }
  // A value of the header or of a record, its text as it stands.
  // A key is a field's name, and its type after a ':' as ADIF tags it
  // ("APP_MONOLOG_BIRTHDAY:D", "USERDEF1:E"), in a record as in the header.
  int Value(std::string_view text) {
    const std::string_view k = key.View();
    std::size_t colon;
    if (inRecord && depth == kRecord) {
      // The key's name and its ':' are looked at when it is new at its
      // place in the records.
      indexes.push_back(names.IndexOfKey(record->fields.Size(), k, colon));
      if (colon == k.size() && colon != 0) {
        record->fields.Add(k, text);  // nearly every key: a name alone
        return 1;
      }
      if (colon == 0) return Fail("the key " + Quoted(k) + " names no field");
      record->fields.Add(k.substr(0, colon), text, k.substr(colon + 1));
      return 1;
    }
    if (!(inHeader && depth == kSection)) return 1;
    colon = std::min(k.find(':'), k.size());
    if (colon == 0) return Fail("the key " + Quoted(k) + " names no field");
    KeepAdifHeaderField(file->header, k.substr(0, colon), colon < k.size() ? k.substr(colon + 1) : std::string_view(), text);
    return 1;
  }
  // A value no field can be.
  int Refuse(const char* what) {
    if ((inRecord && depth == kRecord) || (inHeader && depth == kSection))
      return Fail("the field " + std::string(key.View()) + " holds " + what + ", not text");
    if (depth == kSection && inRecords) return Fail(std::string("a record is ") + what + ", not an object");
    if (depth == 0) return Fail(std::string("not a log: the file holds ") + what + ", not an object");
    return 1;  // the value of another key of the top object
  }

  static int OnNull(void* data) {
    Parse& p = Of(data);
    if (p.depth == kSection && p.inRecords) return p.Refuse("null");
    return 1;  // a field not given
  }
  static int OnBoolean(void* data, int) {
    Parse& p = Of(data);
    return p.Skipping() ? 1 : p.Refuse("true or false");
  }
  static int OnNumber(void* data, const char* text, std::size_t n) {
    Parse& p = Of(data);
    if (p.Skipping()) return 1;
    if (p.depth == 0 || (p.depth == kSection && p.inRecords)) return p.Refuse("a number");
    return p.Value(std::string_view(text, n));
  }
  static int OnString(void* data, const unsigned char* text, std::size_t n) {
    Parse& p = Of(data);
    if (p.Skipping()) return 1;
    if (p.depth == 0 || (p.depth == kSection && p.inRecords)) return p.Refuse("a string");
    return p.Value(std::string_view(reinterpret_cast<const char*>(text), n));
  }
  static int OnKey(void* data, const unsigned char* text, std::size_t n) {
    Parse& p = Of(data);
    if (p.Skipping()) return 1;
    if (p.depth == kTop) p.topKey.assign(reinterpret_cast<const char*>(text), n);
    else p.key.Set(reinterpret_cast<const char*>(text), n);
    return 1;
  }
  static int OnStartMap(void* data) {
    Parse& p = Of(data);
    ++p.depth;
    if (p.Skipping() || p.depth == kTop) return 1;
    if (p.depth == kSection) {
      if (p.topKey == "HEADER") p.inHeader = true;
      else if (p.topKey == "RECORDS") return p.Fail("RECORDS holds an object, not an array of records");
      else p.skipFrom = p.depth;
      return 1;
    }
    if (p.depth == kRecord && p.inRecords) {
      p.record->Clear();
      p.indexes.clear();
      p.names.BeginRecord();
      // The offset of its '{': the parser stands just after it.
      p.recordOffset = p.sliceStart + yajl_get_bytes_consumed(p.handle) - 1;
      p.inRecord = true;
      return 1;
    }
    --p.depth;
    const int refused = p.Refuse("an object");
    ++p.depth;
    return refused;
  }
  static int OnEndMap(void* data) {
    Parse& p = Of(data);
    const int depth = p.depth--;
    if (p.Skipping()) {
      if (depth == p.skipFrom) p.skipFrom = 0;
      return 1;
    }
    if (depth == kRecord && p.inRecord) {
      p.inRecord = false;
      SetRecordValues(*p.record, p.file->header.contest, &p.names, p.indexes.data());
      p.record->fields.SetOrder(p.names.OrderOf(p.record->fields.Size()));
      p.recordDone = true;
    } else if (depth == kSection && p.inHeader) {
      p.inHeader = false;
      p.headerDone = true;
    }
    return 1;
  }
  static int OnStartArray(void* data) {
    Parse& p = Of(data);
    ++p.depth;
    if (p.Skipping()) return 1;
    if (p.depth == kSection && p.topKey == "RECORDS") {
      p.inRecords = true;
      p.headerDone = true;  // what comes before the records is the header
      return 1;
    }
    if (p.depth == kSection) {
      if (p.topKey == "HEADER") return p.Fail("HEADER holds an array, not an object");
      p.skipFrom = p.depth;
      return 1;
    }
    --p.depth;
    const int refused = p.Refuse("an array");
    ++p.depth;
    return refused;
  }
  static int OnEndArray(void* data) {
    Parse& p = Of(data);
    const int depth = p.depth--;
    if (p.Skipping()) {
      if (depth == p.skipFrom) p.skipFrom = 0;
      return 1;
    }
    if (depth == kSection) p.inRecords = false;
    return 1;
  }
};

namespace {

constexpr yajl_callbacks kCallbacks = {
    &JsonFile::Parse::OnNull,     &JsonFile::Parse::OnBoolean,  nullptr,
    nullptr,                      &JsonFile::Parse::OnNumber,   &JsonFile::Parse::OnString,
    &JsonFile::Parse::OnStartMap, &JsonFile::Parse::OnKey,      &JsonFile::Parse::OnEndMap,
    &JsonFile::Parse::OnStartArray, &JsonFile::Parse::OnEndArray,
};

}  // namespace

JsonFile::JsonFile() = default;
JsonFile::~JsonFile() = default;

int JsonFile::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  writing_ = IsOutput(mode);
  if (writing_) return 1;
  parse_ = std::make_unique<Parse>();
  Parse& p = *parse_;
  p.file = this;
  p.handle = yajl_alloc(&kCallbacks, nullptr, &p);
  if (p.handle == nullptr) return 0;
  // The header, up to the records (or the end of a log without any), and
  // the first record, read ahead.
  p.record = &first_.Begin();
  while (!p.headerDone && !p.recordDone && ParseMore()) {
  }
  if (p.failed && !p.recordDone) return 0;
  while (!p.recordDone && ParseMore()) {
  }
  first_.Keep(p.recordDone, p.recordOffset, header);
  return 1;
}

bool JsonFile::ParseMore() {
  Parse& p = *parse_;
  if (p.failed || p.ended) return false;
  int n = 0;
  if (p.at == p.size) {
    n = ReadUpTo(p.buffer.get(), kReadChunk);
    if (n == 0 && bad()) {
      p.failed = true;
      problem.InFile("the system could not read the file");
      return false;
    }
    p.at = 0;
    p.size = static_cast<std::size_t>(n);
  }
  // The parser is given the buffer up to the next '}' at a time: a slice
  // completes at most one record, which is filled where the reader wants
  // it, and the strings the parser gives stand in the buffer, not copied.
  const unsigned char* const slice = p.buffer.get() + p.at;
  std::size_t sliceSize = p.size - p.at;
  if (const void* end = std::memchr(slice, '}', sliceSize); end != nullptr)
    sliceSize = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - slice) + 1;
  yajl_status status;
  if (sliceSize == 0) {
    p.ended = true;
    status = yajl_complete_parse(p.handle);
  } else {
    status = yajl_parse(p.handle, slice, sliceSize);
  }
  if (status != yajl_status_ok) {
    p.failed = true;
    std::string why = p.error;
    if (why.empty()) {
      unsigned char* text = yajl_get_error(p.handle, 0, slice, sliceSize);
      why.assign("JSON: ").append(reinterpret_cast<const char*>(text));
      yajl_free_error(p.handle, text);
      while (!why.empty() && (static_cast<unsigned char>(why.back()) <= ' ' || why.back() == '.')) why.pop_back();
    }
    // The record being read: those delivered, and this one.
    problem.AtRecord(qsoCount + 1, p.sliceStart + yajl_get_bytes_consumed(p.handle), std::move(why));
    return false;
  }
  p.at += sliceSize;
  p.sliceStart += sliceSize;
  return !p.ended;
}

int JsonFile::ReadQso(QsoRecord& q) {
  bool read;
  if (first_.Waiting()) {
    read = first_.Deliver(q, header.contest, lastRecordOffset_);
  } else if (!parse_) {
    endOfInput = 1;
    return 0;
  } else {
    Parse& p = *parse_;
    p.record = &q;
    p.recordDone = false;
    while (!p.recordDone && ParseMore()) {
    }
    read = p.recordDone;
    lastRecordOffset_ = p.recordOffset;
  }
  if (read) {
    ++qsoCount;
    return 1;
  }
  if (parse_ && parse_->failed) {
    if (!bad()) clear();
    endOfInput = 0;
    return 0;
  }
  endOfInput = 1;
  return 0;
}

void JsonFile::PlaceLastRecord(ReadProblem& where, std::string reason) const {
  where.AtRecord(qsoCount, lastRecordOffset_, std::move(reason));
}

// ---------------------------------------------------------------- writing

namespace {

// Appends text as a JSON string; false, appending nothing, when it is not
// UTF-8.
constexpr ByteSet kJsonLookAt = BytesToLookAt("\"\\");

bool AppendString(std::string& out, std::string_view text) {
  if (!HasAnyOf(text, kJsonLookAt)) {
    const std::size_t at = out.size();
    out.resize(at + text.size() + 2);
    char* to = out.data() + at;
    to[0] = '"';
    if (!text.empty()) std::memcpy(to + 1, text.data(), text.size());
    to[text.size() + 1] = '"';
    return true;
  }
  if (HasHighByte(text) && !IsUtf8(text)) return false;
  out.push_back('"');
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + from, i - from);
    from = i + 1;
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        out.append(escape, 6);
      }
    }
  }
  out.append(text.data() + from, text.size() - from);
  out.push_back('"');
  return true;
}

// A field's key, its name and its type after a ':' as ADIF tags it:
// false for a name that holds a ':' itself, which would be read back as a
// name and a type.
bool MakeKey(std::string& key, std::string_view name, std::string_view type) {
  if (name.find(':') != std::string_view::npos) return false;
  key.assign(name);
  if (!type.empty()) key.append(1, ':').append(type);
  return true;
}

}  // namespace

void JsonFile::BeginLog() {
  out_.assign("{\"HEADER\": {\"ADIF_VER\": \"3.1.6\", \"CREATED_TIMESTAMP\": \"");
  AppendCreatedTimestamp(out_);
  out_.append("\", \"PROGRAMID\": \"").append(kProgramName);
  out_.append("\", \"PROGRAMVERSION\": \"").append(kProgramVersion).append("\"");
  // A header field's type (a USERDEF's, an APP field's) after its name, as
  // ADIF tags it: "USERDEF1:E".
  std::string key;
  auto field = [&](std::string_view name, std::string_view value, std::string_view type = {}) {
    const std::size_t before = out_.size();
    out_.append(", ");
    if (!MakeKey(key, name, type) || !AppendString(out_, key) || (out_.append(": "), !AppendString(out_, value))) {
      out_.resize(before);
      fieldReport.NotWritten(name);
    }
  };
  for (const FieldList::Field f : header.adifFields)
    if (!IsOwnHeaderField(f.name)) field(f.name, f.value, f.type);
  // Every Cabrillo header tag, in order, as APP_TARVUNE_CAB_<TAG>, which
  // the readers give back as the log's tags.
  std::string name;
  for (const FieldList::Field f : header.cabrilloTags) field(name.assign("APP_TARVUNE_CAB_").append(f.name), f.value);
  out_.append("},\n\"RECORDS\": [");
  Write(out_.data(), static_cast<int>(out_.size()));
  firstRecord_ = true;
}

void JsonFile::WriteRecord(const FieldList& fields) {
  const std::size_t count = fields.Size();
  if (!keyNames_.Same(fields)) {
    // Each field's key as a JSON string and ": ", made once for the names
    // of the records that follow; a size of 0 for a name JSON cannot hold.
    keys_.clear();
    keyEnds_.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t before = keys_.size();
      if (MakeKey(typedKey_, fields.Name(i), {}) && AppendString(keys_, typedKey_)) keys_.append(": ");
      else keys_.resize(before);
      keyEnds_.push_back(static_cast<uint32_t>(keys_.size()));
    }
    keyNames_.Remember(fields);
  }
  out_.assign(firstRecord_ ? "\n{" : ",\n{");
  firstRecord_ = false;
  bool first = true;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t before = out_.size();
    const uint32_t keyAt = i == 0 ? 0 : keyEnds_[i - 1];
    if (!first) out_.append(", ");
    const FieldList::Field f = fields.At(i);
    bool keyWritten;
    if (f.type.empty() || !TypeIsItsOwn(f.name)) {
      keyWritten = keyEnds_[i] != keyAt;
      if (keyWritten) out_.append(keys_, keyAt, keyEnds_[i] - keyAt);
    } else {
      // An APP_ field with its type ("APP_MONOLOG_BIRTHDAY:D"): its key
      // made here.
      keyWritten = keyEnds_[i] != keyAt && MakeKey(typedKey_, f.name, f.type) && AppendString(out_, typedKey_);
      if (keyWritten) out_.append(": ");
    }
    if (!keyWritten || !AppendString(out_, f.value)) {
      out_.resize(before);
      fieldReport.NotWritten(fields.Name(i));
      continue;
    }
    first = false;
  }
  out_.push_back('}');
  Write(out_.data(), static_cast<int>(out_.size()));
  ++qsoCount;
}

void JsonFile::EndLog() {
  static constexpr std::string_view kEnd = "\n]}\n";
  Write(kEnd.data(), static_cast<int>(kEnd.size()));
}

}  // namespace tarvune
