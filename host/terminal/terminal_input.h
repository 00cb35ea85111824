// Keys from a terminal in raw mode, as the keys a PC keyboard has.
//
// A terminal sends characters and escape sequences, not key presses and
// releases: each key it reports becomes a press that is released a moment
// later (or held on while the terminal keeps repeating it). An Escape byte
// with nothing after it in the same read is the Escape key; one that opens
// a CSI or SS3 sequence is a cursor or function key.
#pragma once

#include <SDL2/SDL_scancode.h>

#include <string_view>
#include <vector>

namespace host {

struct TerminalKey {
    SDL_Scancode key;
    bool shift = false;
    bool ctrl = false;
    friend bool operator==(const TerminalKey&, const TerminalKey&) = default;
};

// The keys in one read from the terminal. Unknown sequences are skipped.
std::vector<TerminalKey> parseTerminalInput(std::string_view bytes);

}  // namespace host
