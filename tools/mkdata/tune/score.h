// The text score our tunes are written in, turned into a RAD module.
// The format is described at the top of tools/mkdata/tune/morvenda.score.
#pragma once

#include <string>
#include <string_view>

#include "tools/mkdata/tune/rad.h"

namespace mkdata::score {

// False with "line N: reason" when the text is not a valid score.
bool parse(std::string_view text, rad::Module& module, std::string& error);

}  // namespace mkdata::score
