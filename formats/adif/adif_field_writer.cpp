#include "formats/adif/adif_field_writer.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "formats/adif/adif_file.h"
#include "logfile/calendar.h"
#include "logfile/text.h"

namespace tarvune {

AdifFieldSpool::AdifFieldSpool() = default;

AdifFieldSpool::~AdifFieldSpool() {
  if (writer_) writer_->Close();
  if (reader_) reader_->Close();
  if (!path_.empty()) ::unlink(path_.c_str());
}

bool AdifFieldSpool::Begin(const LogHeader& header, const char* options) {
  // Made in TMPDIR when it names a folder, as Unix programs do, else in /tmp.
  const char* folder = std::getenv("TMPDIR");
  std::string path = std::string(folder != nullptr && folder[0] != '\0' ? folder : "/tmp") + "/tarvune-adif-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return false;
  ::close(fd);
  path_ = path;
  auto writer = std::make_unique<AdifFile>();
  // The file exists (mkstemp made it, so no other could take its name): it
  // is opened as it is, not refused as an output that exists.
  if (!writer->Open(path_.c_str(), kModeOut)) return false;
  writer->ParseOptions(options);
  if (!writer->WriteHeader(header)) return false;
  writer_ = std::move(writer);
  return true;
}

int AdifFieldSpool::Write(const QsoRecord& q) { return writer_->WriteQso(q); }

LogFile* AdifFieldSpool::OpenReader() {
  if (!writer_) return nullptr;
  const bool written = writer_->Close() != 0 && !writer_->WriteFailed();
  writer_.reset();
  if (!written) return nullptr;
  reader_ = std::make_unique<AdifFile>();
  if (!reader_->Open(path_.c_str(), kInputMode)) return nullptr;
  return reader_.get();
}

bool AdifFieldSpool::FinishReading() {
  const bool whole = reader_->AtEnd() && !reader_->problem.IsSet();
  reader_->Close();
  reader_.reset();
  ::unlink(path_.c_str());
  path_.clear();
  return whole;
}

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
  // its first record: one without fields goes through the ADIF writer,
  // which gives the header's values as fields.
  headerPending_ = header.adifFields.Empty() && header.cabrilloTags.Empty();
  if (!headerPending_) BeginLog();
  return 1;
}

int AdifFieldWriter::WriteQso(const QsoRecord& q) {
  if (headerPending_ && !spool_.Begun()) {
    if (q.fields.Empty()) {
      if (!spool_.Begin(header, options_.c_str())) return 0;
    } else {
      headerPending_ = false;
      BeginLog();
    }
  }
  if (spool_.Begun()) return spool_.Write(q);
  // A record without fields among records with them: this writer has
  // nothing to write of it.
  if (q.fields.Empty()) return 0;
  WriteRecord(q.fields);
  return 1;
}

int AdifFieldWriter::Close() {
  if (!writing_) return LogFile::Close();
  writing_ = false;
  // A log of the older formats without records still has its header's values.
  if (headerPending_ && !spool_.Begun()) spool_.Begin(header, options_.c_str());
  bool whole = true;
  if (spool_.Begun()) {
    // The records with the fields the ADIF writer gave them, after the
    // header it gave.
    LogHeader read;
    whole = spool_.ReadBack(read, [&](const QsoRecord& q) {
      if (headerPending_) {
        UseHeader(read);
        headerPending_ = false;
        BeginLog();
      }
      WriteRecord(q.fields);
    });
    if (whole && headerPending_) {
      UseHeader(read);
      headerPending_ = false;
      BeginLog();
    }
  }
  // A spool that failed leaves the file without its end, which no reader
  // takes for a whole log, and fails the run.
  if (whole) EndLog();
  else MarkWriteFailed();
  return LogFile::Close();
}

}  // namespace tarvune
