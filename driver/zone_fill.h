// Zones a log leaves out, filled from the country list on the way to the
// output: the CQ zone of a CQ WW contact, the ITU zone of an IARU contact.
#pragma once

#include <memory>

#include "logfile/contests.h"
#include "logfile/qso_record.h"
#include "refdata/cty_file.h"

namespace tarvune {

class ZoneFill {
 public:
  // For a log of the given contest; other contests are left alone.
  explicit ZoneFill(ContestId contest);
  ~ZoneFill();

  // A CQ WW contact without a CQ zone (0) gets its call's zone; an IARU
  // contact with neither an ITU zone nor an exchange text (a headquarters
  // station's society) gets its call's ITU zone, the call looked up in
  // capitals. Only when the country
  // list knows the call; a zone the log gives is never replaced. The list
  // (LoadCountryTable) is read when a contact first needs it.
  void Apply(QsoRecord& q);

 private:
  ContestId contest_;
  std::shared_ptr<const CtyFile> countries_;
};

}  // namespace tarvune
