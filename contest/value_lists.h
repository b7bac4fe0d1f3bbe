// The values of the lists the program knows itself (the lists a rules file
// may name without giving them: contests/README.md): the US states, the
// Canadian provinces and territories, the ARRL and RAC sections and the
// Mexican states, as the exchanges write them.
#pragma once

#include <span>
#include <string_view>

namespace tarvune {

// The values of one of the program's own lists ("us-states", "us-states-48",
// "ve-provinces", "arrl-sections", "xe-states"); empty for any other name.
std::span<const std::string_view> BuiltInListValues(std::string_view name);

}  // namespace tarvune
