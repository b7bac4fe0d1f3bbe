// The two factory tables: type number -> a new format object.
#pragma once

#include <memory>

#include "logfile/log_file.h"

namespace tarvune {

// nullptr when the type has no reading (or writing) class.
std::unique_ptr<LogFile> NewInputFormat(int type);
std::unique_ptr<LogFile> NewOutputFormat(int type);

}  // namespace tarvune
