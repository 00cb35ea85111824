// The colours a terminal is told, in three depths: 24-bit ("38;2;r;g;b"),
// the 256-colour palette ("38;5;n": its 6x6x6 cube and 24 greys, whose
// values every terminal shares; its first 16 are each terminal's own, so
// they are not used) and the 16 basic colours (30-37 and 90-97), assumed
// to be the CGA's, as most terminals' defaults nearly are.
#pragma once

#include <cstdint>
#include <string>

#include "host/options/options.h"

namespace host {

enum class ColourDepth { Sixteen, Palette256, TrueColour };

// The depth for `asked` (--colors) on a terminal whose COLORTERM is
// `colorterm` (null when unset) and whose terminfo entry gives `colours`
// (-1 when it does not say).
ColourDepth chooseColourDepth(TerminalColours asked, const char* colorterm, int colours);
// The colour count of the terminal that TERM names, as terminfo has it; -1 when unknown.
int terminfoColours();

// The nearest colour `depth` can show, as 0x00RRGGBB: equal for colours
// the terminal would show alike.
uint32_t nearestShown(uint32_t rgb, ColourDepth depth);
// Appends the parameters that set the foreground (or background) to `rgb`,
// a colour nearestShown gave for `depth`: "38;2;r;g;b", "38;5;n" or "31".
void appendColour(std::string& out, uint32_t rgb, ColourDepth depth, bool background);

}  // namespace host
