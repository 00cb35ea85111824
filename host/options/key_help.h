// The viewer's keys in the window and the terminal, as --help, the manual
// page and the help over the picture list them.
#pragma once

#include <array>
#include <string_view>

namespace host {

struct KeyHelp {
    std::string_view keys, what;
};

// The key table of --help, the manual page and the help over the picture.
inline constexpr std::array<KeyHelp, 10> kKeyHelp{{
    {"Space", "pause and go on (the PC stops: no time passes)"},
    {".", "one frame on, while paused"},
    {"Page Down, Page Up", "the start of the next effect, of this or the one before"},
    {"+, -", "volume up and down by 3 dB"},
    {"m", "sound off and on"},
    {"F1, ?", "this key help over the picture, until any key"},
    {"F9", "start and stop a recording to meridovante-NNNN.mkv"},
    {"F11, Alt+Enter", "full screen on and off (the window)"},
    {"F12", "a screenshot, PNG in the current folder"},
    {"Escape", "end the demo (as closing the window and Ctrl+C do)"},
}};

}  // namespace host
