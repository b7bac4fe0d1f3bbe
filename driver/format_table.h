// The two factory tables: type number -> a new format object.
#pragma once

#include <memory>
#include <string_view>

#include "logfile/log_file.h"

namespace tarvune {

// nullptr when the type has no reading (or writing) class.
std::unique_ptr<LogFile> NewInputFormat(int type);
std::unique_ptr<LogFile> NewOutputFormat(int type);
// The output format's name in the run's messages ("CT 8", "ADIF"...).
std::string_view OutputFormatName(int type);

}  // namespace tarvune
