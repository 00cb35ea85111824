// The keys with which a viewer controls the show in the window and the
// terminal, the way a video player's and an emulator's keys work. None of
// them reaches the emulated keyboard; Escape does, and ends the demo the way
// the program expects.
#pragma once

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include <optional>

#include "host/key_help.h"

namespace host {

enum class PlayerAction {
    Pause,           // pause and go on
    Step,            // one frame on, while paused
    NextEffect,      // the start of the next effect
    PreviousEffect,  // the start of this effect, or the one before in its first seconds
    VolumeUp,
    VolumeDown,
    Mute,
    Help,        // the key help over the picture
    Record,      // start and stop a recording to meridovante-NNNN.mkv
    FullScreen,  // the window only
    Screenshot,
};

// The key `key` (its layout's symbol `symbol`, the character it types) with
// Shift and Alt as given, as a player's action; nothing for keys that go to
// the PC.
std::optional<PlayerAction> playerAction(SDL_Scancode key, SDL_Keycode symbol, bool shift, bool alt);
// The symbol of a key on a US layout, for keys a terminal reports by the
// character they type.
SDL_Keycode usSymbol(SDL_Scancode key);

}  // namespace host
