// Host keys as the PC's keyboard sends them: scan-code set 1.
//
// Models a US 102-key keyboard: make codes 01h-58h, break = make + 80h;
// the grey keys (cursor block, right Ctrl and Alt, keypad Enter and /, the
// Windows keys) with an E0h prefix; Print Screen as E0 2A E0 37 (54h with
// Alt held, E0 37 with Shift or Ctrl); Pause as E1 1D 45 E1 9D C5 with no
// break (E0 46 E0 C6 with Ctrl); a grey cursor key pressed with Shift held
// wrapped in the keyboard's own Shift break and make (E0 AA ... E0 2A).
// Typematic: the last key pressed resends its make code 500 ms after it
// went down and then 10.9 times a second, with no breaks in between, until
// it is released; the host's own key repeat is ignored.
// Leaves out: the Num Lock wrapping of grey keys (the keyboard would learn
// Num Lock from the LED command, which the PC model does not carry), and
// commands to the keyboard (rate, LEDs, other scan-code sets).
#pragma once

#include <SDL2/SDL_scancode.h>

#include <cstddef>  // pc/clock.h uses size_t
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "host/types/time.h"

namespace host {

// The set-1 make code of a key, and whether it is a grey key (E0h prefix).
struct Set1Key {
    uint8_t code;
    bool grey;
};

// The key's set-1 code; nothing for keys a PC keyboard does not have, and
// for Pause and Print Screen, whose sequences are their own.
std::optional<Set1Key> set1Key(SDL_Scancode key);

// The US-layout key that types `c` in a terminal, and whether Shift is needed.
struct TypedKey {
    SDL_Scancode key;
    bool shift;
};
std::optional<TypedKey> keyForCharacter(char c);

class KeyboardTranslator {
public:
    static constexpr VirtualTime kTypematicDelay = kOscillatorHz / 2;
    static constexpr VirtualTime kTypematicPeriod = kOscillatorHz * 10 / 109;

    // The key went down at virtual time `now`; its bytes are appended to `out`.
    // A key already down (the host repeating it) sends nothing.
    void press(SDL_Scancode key, VirtualTime now, std::vector<uint8_t>& out);
    void release(SDL_Scancode key, std::vector<uint8_t>& out);
    // Releases every key still down (the window lost the keyboard).
    void releaseAll(std::vector<uint8_t>& out);
    // The typematic repeats that are due by `now`.
    void tick(VirtualTime now, std::vector<uint8_t>& out);

    bool isDown(SDL_Scancode key) const { return down_.count(key) != 0; }

private:
    bool anyDown(SDL_Scancode a, SDL_Scancode b) const { return isDown(a) || isDown(b); }

    std::set<SDL_Scancode> down_;
    std::optional<SDL_Scancode> repeating_;
    std::vector<uint8_t> repeatBytes_;
    VirtualTime nextRepeat_ = 0;
};

}  // namespace host
