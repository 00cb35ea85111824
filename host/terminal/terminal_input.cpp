#include "host/terminal/terminal_input.h"

#include "host/keyboard/scancodes.h"

namespace host {

namespace {

constexpr char kEsc = '\x1b';

// The key of a CSI sequence's final byte, or of "<n>~".
SDL_Scancode csiKey(char final, int n) {
    switch (final) {
        case 'A': return SDL_SCANCODE_UP;
        case 'B': return SDL_SCANCODE_DOWN;
        case 'C': return SDL_SCANCODE_RIGHT;
        case 'D': return SDL_SCANCODE_LEFT;
        case 'H': return SDL_SCANCODE_HOME;
        case 'F': return SDL_SCANCODE_END;
        case 'P': return SDL_SCANCODE_F1;
        case 'Q': return SDL_SCANCODE_F2;
        case 'R': return SDL_SCANCODE_F3;
        case 'S': return SDL_SCANCODE_F4;
        case 'Z': return SDL_SCANCODE_TAB;  // back-tab, with Shift
        case '~': break;
        default: return SDL_SCANCODE_UNKNOWN;
    }
    switch (n) {
        case 1:
        case 7: return SDL_SCANCODE_HOME;
        case 2: return SDL_SCANCODE_INSERT;
        case 3: return SDL_SCANCODE_DELETE;
        case 4:
        case 8: return SDL_SCANCODE_END;
        case 5: return SDL_SCANCODE_PAGEUP;
        case 6: return SDL_SCANCODE_PAGEDOWN;
        case 11: return SDL_SCANCODE_F1;
        case 12: return SDL_SCANCODE_F2;
        case 13: return SDL_SCANCODE_F3;
        case 14: return SDL_SCANCODE_F4;
        case 15: return SDL_SCANCODE_F5;
        case 17: return SDL_SCANCODE_F6;
        case 18: return SDL_SCANCODE_F7;
        case 19: return SDL_SCANCODE_F8;
        case 20: return SDL_SCANCODE_F9;
        case 21: return SDL_SCANCODE_F10;
        case 23: return SDL_SCANCODE_F11;
        case 24: return SDL_SCANCODE_F12;
        default: return SDL_SCANCODE_UNKNOWN;
    }
}

}  // namespace

std::vector<TerminalKey> parseTerminalInput(std::string_view in) {
    std::vector<TerminalKey> keys;
    size_t i = 0;
    while (i < in.size()) {
        const char c = in[i];
        if (c == kEsc && i + 1 < in.size() && (in[i + 1] == '[' || in[i + 1] == 'O')) {
            // CSI: parameters (digits and ';'), then one final byte. SS3: one final byte.
            const bool csi = in[i + 1] == '[';
            size_t j = i + 2;
            int first = 0, modifier = 0, field = 0;
            if (csi) {
                while (j < in.size() && ((in[j] >= '0' && in[j] <= '9') || in[j] == ';')) {
                    if (in[j] == ';') {
                        ++field;
                    } else if (field == 0) {
                        first = first * 10 + (in[j] - '0');
                    } else if (field == 1) {
                        modifier = modifier * 10 + (in[j] - '0');
                    }
                    ++j;
                }
            }
            if (j >= in.size()) break;  // cut short: nothing to press
            const SDL_Scancode key = csiKey(in[j], first);
            if (key != SDL_SCANCODE_UNKNOWN) {
                // xterm modifiers: 1 + (1 Shift, 4 Ctrl); back-tab is Shift+Tab.
                const int mods = modifier > 1 ? modifier - 1 : 0;
                keys.push_back({key, (mods & 1) != 0 || in[j] == 'Z', (mods & 4) != 0});
            }
            i = j + 1;
            continue;
        }
        if (c == kEsc && i + 1 < in.size() && in[i + 1] != kEsc) {
            ++i;  // Alt+key: the key alone
            continue;
        }
        if (const auto typed = keyForCharacter(c)) {
            keys.push_back({typed->key, typed->shift, false});
        } else if (c >= 1 && c <= 26) {
            keys.push_back({SDL_Scancode(SDL_SCANCODE_A + (c - 1)), false, true});  // Ctrl+letter
        }
        ++i;
    }
    return keys;
}

}  // namespace host
