#include "formats/adif/adx_file.h"

#include <expat.h>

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
constexpr std::string_view kAppPrefix = "APP_";

// The value of an attribute of an element (expat gives name, value pairs).
std::string_view Attribute(const char** attributes, std::string_view name, bool* given = nullptr) {
  for (const char** a = attributes; a[0] != nullptr; a += 2) {
    if (std::string_view(a[0]) == name) {
      if (given) *given = true;
      return a[1];
    }
  }
  if (given) *given = false;
  return {};
}

}  // namespace

// Where the parse stands: the element depth, what the elements around it
// are, and the field being gathered.
struct AdxFile::Parse {
  enum Depth { kRoot = 1, kSection = 2, kHeaderField = 3, kRecord = 3, kRecordField = 4 };
  XML_Parser parser = nullptr;
  AdxFile* file = nullptr;
  int depth = 0;
  bool inHeader = false, inRecords = false, inRecord = false, inField = false;
  bool recordDone = false, headerDone = false;
  std::string error;  // a reason of our own that stopped the parse
  QsoRecord* record = nullptr;  // the record being filled
  uint64_t recordLine = 0;
  std::string name, type, value;
  // The field's text where it came at once from the parser's own buffer
  // (nearly every field): held there, not copied, until the field ends or
  // the buffer is to take more of the file (Materialize).
  std::string_view heldText;
  bool textHeld = false;
  // A header USERDEF's ENUM or RANGE, added to its value at its end.
  std::string userdefValues;
  AdifNameMemo names;

  ~Parse() {
    if (parser != nullptr) XML_ParserFree(parser);
  }
  void Stop(std::string why) {
    if (error.empty()) error = std::move(why);
    XML_StopParser(parser, XML_FALSE);
  }
  // The text held so far into value.
  void Materialize() {
    if (!textHeld) return;
    value.assign(heldText);
    textHeld = false;
  }
  // The field's ADIF name from the element (and its attributes).
  void BeginField(std::string_view element, const char** attributes) {
    inField = true;
    textHeld = false;
    value.clear();
    type.clear();
    userdefValues.clear();
    if (element == "APP") {
      // An APP element names its program and its field: without either it
      // is no field (it would be APP_ alone, or a name of nothing).
      const std::string_view program = Attribute(attributes, "PROGRAMID");
      const std::string_view field = Attribute(attributes, "FIELDNAME");
      if (program.empty() || field.empty())
        return Stop(std::string("an APP element without its ") + (program.empty() ? "PROGRAMID" : "FIELDNAME"));
      name.assign(kAppPrefix).append(program).append(1, '_').append(field);
      type.assign(Attribute(attributes, "TYPE"));
    } else if (element == "USERDEF") {
      if (inHeader) {
        // USERDEFn, its type, and its name with the values it may take.
        const std::string_view id = Attribute(attributes, "FIELDID");
        if (id.empty()) return Stop("a USERDEF element of the header without its FIELDID");
        name.assign("USERDEF").append(id);
        type.assign(Attribute(attributes, "TYPE"));
        bool given = false;
        std::string_view values = Attribute(attributes, "ENUM", &given);
        if (!given) values = Attribute(attributes, "RANGE", &given);
        if (given) userdefValues.assign(1, ',').append(values);
      } else {
        name.assign(Attribute(attributes, "FIELDNAME"));
        if (name.empty()) return Stop("a USERDEF element of a record without its FIELDNAME");
      }
    } else {
      name.assign(element);
    }
  }
  void EndField() {
    inField = false;
    if (inHeader) {
      Materialize();
      value.append(userdefValues);
      KeepAdifHeaderField(file->header, name, type, value);
    } else {
      record->fields.Add(name, textHeld ? heldText : std::string_view(value), type);
      textHeld = false;
    }
  }

  static void OnStart(void* data, const char* elementName, const char** attributes) {
    Parse& p = *static_cast<Parse*>(data);
    ++p.depth;
    const std::string_view element(elementName);
    if (p.inField) return p.Stop("the field " + p.name + " holds an element " + std::string(element));
    switch (p.depth) {
      case kRoot:
        if (element != "ADX")
          p.Stop("not an ADX file: its first element is " + std::string(element) + ", not ADX");
        return;
      case kSection:
        p.inHeader = element == "HEADER";
        p.inRecords = element == "RECORDS";
        if (p.inRecords) {
          // The header is complete: Open stops here.
          p.headerDone = true;
          XML_StopParser(p.parser, XML_TRUE);
        }
        return;
      default: break;
    }
    if (p.inHeader && p.depth == kHeaderField) return p.BeginField(element, attributes);
    if (p.inRecords && p.depth == kRecord && element == "RECORD") {
      p.inRecord = true;
      p.record->Clear();
      p.recordLine = XML_GetCurrentLineNumber(p.parser);
      return;
    }
    if (p.inRecord && p.depth == kRecordField) p.BeginField(element, attributes);
  }
  static void OnEnd(void* data, const char*) {
    Parse& p = *static_cast<Parse*>(data);
    const int depth = p.depth--;
    if (p.inField && (depth == kHeaderField || depth == kRecordField)) return p.EndField();
    if (p.inRecord && depth == kRecord) {
      p.inRecord = false;
      SetRecordValues(*p.record, p.file->header.contest, &p.names);
      p.recordDone = true;
      XML_StopParser(p.parser, XML_TRUE);
    } else if (depth == kSection) {
      if (p.inHeader) p.headerDone = true;
      p.inHeader = p.inRecords = false;
    }
  }
  static void OnText(void* data, const char* text, int n) {
    Parse& p = *static_cast<Parse*>(data);
    if (!p.inField) return;
    const std::size_t size = static_cast<std::size_t>(n);
    if (!p.textHeld && p.value.empty() && p.InBuffer(text, size)) {
      p.heldText = std::string_view(text, size);
      p.textHeld = true;
      return;
    }
    // A second part (a reference, a line end, the buffer's end between),
    // or a part the parser made in its own room, which the next reuses.
    p.Materialize();
    p.value.append(text, size);
  }
  // Whether text lies in the parser's buffer of the file's bytes.
  bool InBuffer(const char* text, std::size_t size) const {
    int offset = 0, bufferSize = 0;
    const char* const buffer = XML_GetInputContext(parser, &offset, &bufferSize);
    return buffer != nullptr && text >= buffer && size <= static_cast<std::size_t>(buffer + bufferSize - text);
  }
};

AdxFile::AdxFile() = default;
AdxFile::~AdxFile() = default;

int AdxFile::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  writing_ = IsOutput(mode);
  if (writing_) return 1;
  parse_ = std::make_unique<Parse>();
  Parse& p = *parse_;
  // The encoding the file declares (UTF-8 when it declares none); the text
  // the callbacks get is UTF-8.
  p.parser = XML_ParserCreate(nullptr);
  if (p.parser == nullptr) return 0;
  p.file = this;
  XML_SetUserData(p.parser, &p);
  XML_SetElementHandler(p.parser, &Parse::OnStart, &Parse::OnEnd);
  XML_SetCharacterDataHandler(p.parser, &Parse::OnText);
  p.record = &first_.Begin();
  // The header, up to the records (or the end of a log without any).
  while (!p.headerDone && ParseMore()) {
  }
  if (!p.error.empty() || problem.IsSet()) return 0;
  firstStep_ = ReadRecord(*p.record);
  first_.Keep(firstStep_ == Step::kRecord, p.recordLine, header);
  return 1;
}

bool AdxFile::ParseMore() {
  Parse& p = *parse_;
  XML_ParsingStatus status;
  XML_GetParsingStatus(p.parser, &status);
  if (status.parsing == XML_FINISHED) return false;
  XML_Status result;
  if (status.parsing == XML_SUSPENDED) {
    result = XML_ResumeParser(p.parser);
  } else {
    // The buffer may move: a field's text held in it is kept first.
    p.Materialize();
    void* buffer = XML_GetBuffer(p.parser, kReadChunk);
    if (buffer == nullptr) {
      problem.InFile("no memory for the XML parser");
      return false;
    }
    const int n = ReadUpTo(buffer, kReadChunk);
    if (n == 0 && bad()) {
      problem.InFile("the system could not read the file");
      return false;
    }
    result = XML_ParseBuffer(p.parser, n, n == 0);
  }
  if (result == XML_STATUS_ERROR) {
    const uint64_t line = XML_GetCurrentLineNumber(p.parser);
    problem.AtLine(line, !p.error.empty() ? p.error : std::string("XML: ") + XML_ErrorString(XML_GetErrorCode(p.parser)));
    return false;
  }
  return true;
}

AdxFile::Step AdxFile::ReadRecord(QsoRecord& q) {
  Parse& p = *parse_;
  p.record = &q;
  p.recordDone = false;
  while (!p.recordDone) {
    if (!ParseMore()) {
      if (!problem.IsSet()) return Step::kEnd;
      // A record broken off by bad XML is not delivered: the run says where.
      if (!bad()) clear();
      endOfInput = 0;
      return Step::kError;
    }
  }
  return Step::kRecord;
}

int AdxFile::ReadQso(QsoRecord& q) {
  Step step;
  if (first_.Waiting()) {
    first_.Deliver(q, header.contest, lastRecordLine_);
    step = firstStep_;
  } else if (!parse_) {
    endOfInput = 1;
    return 0;
  } else {
    step = ReadRecord(q);
    lastRecordLine_ = parse_->recordLine;
  }
  if (step == Step::kRecord) {
    ++qsoCount;
    return 1;
  }
  if (step == Step::kEnd) endOfInput = 1;
  else endOfInput = 0;
  return 0;
}

// ---------------------------------------------------------------- writing

namespace {

// XML 1.0 holds no control character but tab, line feed and carriage return.
bool IsXmlControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// Appends text escaped for an element's content (attribute: for an
// attribute's value in double quotes); false, appending nothing, when XML
// cannot hold it.
constexpr ByteSet kXmlLookAt = BytesToLookAt("&<>\"");

bool AppendEscaped(std::string& out, std::string_view text, bool attribute) {
  if (!HasAnyOf(text, kXmlLookAt)) {
    out.append(text);
    return true;
  }
  bool plain = true;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == '&' || c == '<' || c == '>' || c == '"') {
      if (IsXmlControl(u)) return false;
      plain = false;
    }
  }
  if (HasHighByte(text) && !IsUtf8(text, true)) return false;
  if (plain) {
    out.append(text);
    return true;
  }
  for (char c : text) {
    switch (c) {
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      // XML turns a CR (and CR LF) into a line feed as it reads: a
      // reference keeps it. In an attribute, tab and line feed would become
      // blanks.
      case '\r': out.append("&#xD;"); break;
      case '"': attribute ? out.append("&quot;") : out.append(1, c); break;
      case '\t': attribute ? out.append("&#x9;") : out.append(1, c); break;
      case '\n': attribute ? out.append("&#xA;") : out.append(1, c); break;
      default: out.append(1, c);
    }
  }
  return true;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A field name that can stand as an element's name: letters, digits, '_',
// '-' and '.', a letter or '_' first, not one of ADX's own elements.
bool IsElementName(std::string_view name) {
  if (name.empty() || !(IsAsciiLetter(name[0]) || name[0] == '_')) return false;
  for (char c : name)
    if (!(IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.')) return false;
  return !StartsWithNoCase(name, "xml") && !EqualsNoCase(name, "APP") && !EqualsNoCase(name, "USERDEF");
}

// APP_<PROGRAMID>_<FIELDNAME>, each part given: an APP element. Another
// name that begins APP_ (APP_X, APP__X) is written as a USERDEF element,
// which the reader gives back by its name.
bool IsAppName(std::string_view name) {
  if (name.size() <= kAppPrefix.size() || !StartsWithNoCase(name, kAppPrefix)) return false;
  const std::size_t cut = name.find('_', kAppPrefix.size());
  return cut != std::string_view::npos && cut > kAppPrefix.size() && cut + 1 < name.size();
}

void AppendUpper(std::string& out, std::string_view name) {
  for (char c : name) out.push_back(UpperAscii(c));
}

}  // namespace

void AdxFile::TakeHeader() {
  elementNames_.Forget();
  userdefNames_.clear();
  for (const FieldList::Field f : header.adifFields) {
    if (f.name.size() > 7 && StartsWithNoCase(f.name, "USERDEF"))
      userdefNames_.emplace_back(f.value.substr(0, f.value.find(',')));
  }
}

void AdxFile::BeginLog() {
  out_.assign("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ADX>\r\n<HEADER>\r\n<ADIF_VER>3.1.6</ADIF_VER>\r\n");
  out_.append("<CREATED_TIMESTAMP>");
  AppendCreatedTimestamp(out_);
  out_.append("</CREATED_TIMESTAMP>\r\n<PROGRAMID>").append(kProgramName).append("</PROGRAMID>\r\n");
  out_.append("<PROGRAMVERSION>").append(kProgramVersion).append("</PROGRAMVERSION>\r\n");
  WriteFields(header.adifFields, true);
  // Every Cabrillo header tag, in order, as APP_TARVUNE_CAB_<TAG>, which
  // the readers give back as the log's tags.
  FieldList tags;
  for (const FieldList::Field f : header.cabrilloTags) {
    std::string name = "APP_TARVUNE_CAB_";
    name.append(f.name);
    tags.Add(name, f.value);
  }
  WriteFields(tags, true);
  out_.append("</HEADER>\r\n<RECORDS>\r\n");
  Flush();
}

void AdxFile::Flush() {
  if (!out_.empty()) Write(out_.data(), static_cast<int>(out_.size()));
  out_.clear();
}

void AdxFile::WriteFields(const FieldList& fields, bool inHeader) {
  const std::size_t count = fields.Size();
  for (std::size_t i = 0; i < count; ++i) {
    const FieldList::Field f = fields.At(i);
    if (inHeader && IsOwnHeaderField(f.name)) continue;
    WriteField(f, inHeader);
  }
}

void AdxFile::WriteField(const FieldList::Field& f, bool inHeader) {
  {
    const std::size_t before = out_.size();
    bool kept = true;
    if (IsAppName(f.name)) {
      // APP_<PROGRAMID>_<FIELDNAME>: the program's name up to the first '_'.
      const std::string_view rest = f.name.substr(kAppPrefix.size());
      const std::size_t cut = rest.find('_');
      out_.append("<APP PROGRAMID=\"");
      kept = AppendEscaped(out_, rest.substr(0, cut), true);
      out_.append("\" FIELDNAME=\"");
      kept = kept && AppendEscaped(out_, rest.substr(cut + 1), true);
      if (!f.type.empty()) {
        out_.append("\" TYPE=\"");
        kept = kept && AppendEscaped(out_, f.type, true);
      }
      out_.append("\">");
      kept = kept && AppendEscaped(out_, f.value, false);
      out_.append("</APP>\r\n");
    } else if (inHeader && f.name.size() > 7 && StartsWithNoCase(f.name, "USERDEF")) {
      // USERDEFn: its name, and the values it may take when they follow
      // the name as {...} after a comma.
      std::string_view name = f.value, values;
      const std::size_t comma = f.value.find(',');
      if (comma != std::string_view::npos && f.value.size() > comma + 2 && f.value[comma + 1] == '{' &&
          f.value.back() == '}') {
        name = f.value.substr(0, comma);
        values = f.value.substr(comma + 1);
      }
      out_.append("<USERDEF FIELDID=\"");
      kept = AppendEscaped(out_, f.name.substr(7), true);
      if (!f.type.empty()) {
        out_.append("\" TYPE=\"");
        kept = kept && AppendEscaped(out_, f.type, true);
      }
      if (!values.empty()) {
        // {min:max} is a range, anything else ({YAGI}, {S,M,L}) the values
        // of an enumeration.
        const bool range = values.find(':') != std::string_view::npos;
        out_.append(range ? "\" RANGE=\"" : "\" ENUM=\"");
        kept = kept && AppendEscaped(out_, values, true);
      }
      out_.append("\">");
      kept = kept && AppendEscaped(out_, name, false);
      out_.append("</USERDEF>\r\n");
    } else {
      const bool userdef = IsUserdef(f.name);
      if (inHeader && !userdef && !IsOwnHeaderField(f.name)) {
        // ADIF allows no other field in a header: its value is kept as
        // APP_TARVUNE_<NAME>, as the ADIF writer keeps it.
        out_.append("<APP PROGRAMID=\"TARVUNE\" FIELDNAME=\"");
        AppendUpper(out_, f.name);
        out_.append("\">");
        kept = AppendEscaped(out_, f.value, false);
        out_.append("</APP>\r\n");
      } else if (userdef) {
        // A field the header defines, or one whose name no element can
        // take: by its name in an attribute.
        out_.append("<USERDEF FIELDNAME=\"");
        kept = AppendEscaped(out_, f.name, true);
        out_.append("\">");
        kept = kept && AppendEscaped(out_, f.value, false);
        out_.append("</USERDEF>\r\n");
      } else {
        out_.push_back('<');
        AppendUpper(out_, f.name);
        out_.push_back('>');
        kept = AppendEscaped(out_, f.value, false);
        out_.append("</");
        AppendUpper(out_, f.name);
        out_.append(">\r\n");
      }
    }
    if (!kept) {
      out_.resize(before);
      fieldReport.NotWritten(f.name);
    }
  }
}

void AdxFile::MakeElements(const FieldList& fields) {
  elementText_.clear();
  elements_.clear();
  const std::size_t count = fields.Size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view name = fields.Name(i);
    Element e{};
    e.openAt = static_cast<uint32_t>(elementText_.size());
    if (IsAppName(name)) {
      e.kind = Element::kOther;  // its TYPE is the field's own
    } else if (IsUserdef(name)) {
      elementText_.append("<USERDEF FIELDNAME=\"");
      e.kind = AppendEscaped(elementText_, name, true) ? Element::kElement : Element::kNotWritten;
      elementText_.append("\">");
    } else {
      e.kind = Element::kElement;
      elementText_.push_back('<');
      AppendUpper(elementText_, name);
      elementText_.push_back('>');
    }
    e.closeAt = static_cast<uint32_t>(elementText_.size());
    if (IsUserdef(name)) {
      elementText_.append("</USERDEF>\r\n");
    } else {
      elementText_.append("</");
      AppendUpper(elementText_, name);
      elementText_.append(">\r\n");
    }
    e.end = static_cast<uint32_t>(elementText_.size());
    elements_.push_back(e);
  }
  elementNames_.Remember(fields);
}

bool AdxFile::IsUserdef(std::string_view name) const {
  bool userdef = !IsElementName(name);
  for (std::size_t k = 0; !userdef && k < userdefNames_.size(); ++k)
    userdef = FieldList::SameName(name, userdefNames_[k]);
  return userdef;
}

void AdxFile::WriteRecord(const FieldList& fields) {
  out_.append("<RECORD>\r\n");
  // The elements of the names of the record before, made again when its
  // names differ; APP fields go the long way.
  if (!elementNames_.Same(fields)) MakeElements(fields);
  const std::size_t count = fields.Size();
  for (std::size_t i = 0; i < count; ++i) {
    const Element& e = elements_[i];
    if (e.kind == Element::kOther) {
      WriteField(fields.At(i), false);
      continue;
    }
    const std::size_t before = out_.size();
    if (e.kind == Element::kNotWritten ||
        (out_.append(elementText_, e.openAt, e.closeAt - e.openAt), !AppendEscaped(out_, fields.ValueAt(i), false))) {
      out_.resize(before);
      fieldReport.NotWritten(fields.Name(i));
      continue;
    }
    out_.append(elementText_, e.closeAt, e.end - e.closeAt);
  }
  out_.append("</RECORD>\r\n");
  Flush();
  ++qsoCount;
}

void AdxFile::EndLog() {
  out_.append("</RECORDS>\r\n</ADX>\r\n");
  Flush();
}

}  // namespace tarvune
