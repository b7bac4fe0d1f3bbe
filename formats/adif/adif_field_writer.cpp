#include "formats/adif/adif_field_writer.h"

#include <cstdlib>
#include <ctime>

#include "formats/adif/adif_file.h"
#include "logfile/calendar.h"
#include "logfile/text.h"

namespace tarvune {

AdifFieldWriter::AdifFieldWriter() = default;
AdifFieldWriter::~AdifFieldWriter() = default;

bool AdifFieldWriter::IsOwnHeaderField(std::string_view name) {
  return EqualsNoCase(name, "ADIF_VER") || EqualsNoCase(name, "CREATED_TIMESTAMP") || EqualsNoCase(name, "PROGRAMID") ||
         EqualsNoCase(name, "PROGRAMVERSION");
}

void AdifFieldWriter::AppendCreatedTimestamp(std::string& out) {
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && epoch[0] >= '0' && epoch[0] <= '9')
    now = LeadingNumber(epoch);
  AppendUtc(out, now, "%Y%m%d %H%M%S");
}

void AdifFieldWriter::UseHeader(LogHeader h) {
  header = std::move(h);
  TakeHeader();
}

int AdifFieldWriter::ParseOptions(const char* options) {
  options_ = options != nullptr ? options : "";
  return LogFile::ParseOptions(options);
}

int AdifFieldWriter::WriteHeader(LogHeader h) {
  UseHeader(std::move(h));
  // A log of the older formats (its header carries no fields) waits for
  // its first record: one without fields takes the header and its fields
  // from the ADIF writer, which gives the header's values as fields.
  headerPending_ = header.adifFields.Empty() && header.cabrilloTags.Empty();
  if (!headerPending_) BeginLog();
  return 1;
}

void AdifFieldWriter::MakeAdifWriter(const LogHeader& h) {
  adif_ = std::make_unique<AdifFile>();
  adif_->PrepareFields();
  adif_->ParseOptions(options_.c_str());
  adif_->WriteHeader(h);
}

void AdifFieldWriter::BeginAdifFields() {
  MakeAdifWriter(header);
  allThroughAdif_ = true;
  LogHeader h = header;
  adif_->HeaderFieldsOf(h.adifFields);
  UseHeader(std::move(h));
  headerPending_ = false;
  BeginLog();
}

int AdifFieldWriter::WriteQso(const QsoRecord& q) {
  if (headerPending_) {
    if (q.fields.Empty()) {
      BeginAdifFields();
    } else {
      headerPending_ = false;
      BeginLog();
    }
  }
  if (q.fields.Empty() && !adif_) {
    // A record without fields after records with them (a merge whose log
    // of fields comes first in time): the ADIF writer gives it its fields
    // as it gives those of a log of the older formats. The log's header is
    // written already; the writer takes its typed values alone.
    LogHeader h = header;
    h.adifFields.Clear();
    h.cabrilloTags.Clear();
    MakeAdifWriter(h);
  }
  if (adif_ && (allThroughAdif_ || q.fields.Empty())) {
    // The fields the ADIF writer gives the record (a record with fields of
    // its own among them, as that writer writes it).
    if (!adif_->RecordFieldsOf(q, fields_)) return 0;
    WriteRecord(fields_);
    return 1;
  }
  WriteRecord(q.fields);
  return 1;
}

int AdifFieldWriter::Close() {
  if (!writing_) return LogFile::Close();
  writing_ = false;
  // A log of the older formats without records still has its header's values.
  if (headerPending_) BeginAdifFields();
  EndLog();
  return LogFile::Close();
}

}  // namespace tarvune
