#include "formats/adif/adif_field_spool.h"

#include <unistd.h>

#include <cstdlib>

#include "formats/adif_file.h"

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

}  // namespace tarvune
