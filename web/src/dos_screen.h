// The text screen after the program has returned to DOS: what it printed,
// as DOS's console writes it into video memory of text mode 03h (which the
// program leaves the adapter in), shown by the same emulated adapter. The
// PC's character generator draws no letters (a hollow box stands for each),
// so the letters come from the demo's own 8x8 font, drawn into their cells.
#pragma once

#include <string_view>

#include "host/types/picture.h"
#include "pc/machine.h"

namespace web {

// The screen of a PC like `config`'s showing `text` from its top left
// corner, with the cursor after it.
host::Picture dosScreen(const pc::MachineConfig& config, std::string_view text);

}  // namespace web
