// The host keys with which a viewer controls the show in the window and the
// terminal, the way a video player's and an emulator's keys work. None of
// them reaches the emulated keyboard; Escape does, and ends the demo the way
// the program expects.
#pragma once

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include <optional>

#include "host/watching/controls.h"

namespace host {

// The key `key` (its layout's symbol `symbol`, the character it types) with
// Shift and Alt as given, as a control's action; nothing for keys that go to
// the PC.
std::optional<ControlAction> controlAction(SDL_Scancode key, SDL_Keycode symbol, bool shift, bool alt);
// The symbol of a key on a US layout, for keys a terminal reports by the
// character they type.
SDL_Keycode usSymbol(SDL_Scancode key);

}  // namespace host
