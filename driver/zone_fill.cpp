#include "driver/zone_fill.h"

#include <string_view>

#include "logfile/text.h"
#include "refdata/reference_tables.h"

namespace tarvune {

ZoneFill::ZoneFill(ContestId contest) : contest_(contest) {}

ZoneFill::~ZoneFill() = default;

void ZoneFill::Apply(QsoRecord& q) {
  // A zone the log gave but that is invalid is none, not missing: the
  // country's would be a guess in its place.
  const bool cq = contest_ == kCQWW && q.cqZone == 0 && (q.invalid & kValueCqZone) == 0;
  const bool itu = contest_ == kIARU && q.ituZone == 0 && q.exchange[0] == '\0' && (q.invalid & kValueItuZone) == 0;
  if (!cq && !itu) return;
  if (!countries_) countries_ = LoadCountryTable();
  // The list is in capitals; a log may write a call in small letters.
  char call[sizeof q.call];
  const std::size_t length = q.CallLength();
  for (std::size_t i = 0; i < length; ++i) call[i] = UpperAscii(q.call[i]);
  const CountryEntry* entry = countries_->Find(std::string_view(call, length));
  if (entry == nullptr) return;
  // The list's zones are 1 to 99 (a prefix file's may be anything: one
  // that does not fit the record is no zone).
  const int16_t zone = cq ? entry->zone : entry->ituZone;
  if (zone < 1 || zone > 99) return;
  (cq ? q.cqZone : q.ituZone) = static_cast<uint8_t>(zone);
}

}  // namespace tarvune
