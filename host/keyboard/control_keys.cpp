#include "host/keyboard/control_keys.h"

namespace host {

std::optional<ControlAction> controlAction(SDL_Scancode key, SDL_Keycode symbol, bool shift, bool alt) {
    switch (key) {
        case SDL_SCANCODE_PAGEDOWN: return ControlAction::NextEffect;
        case SDL_SCANCODE_PAGEUP: return ControlAction::PreviousEffect;
        case SDL_SCANCODE_F1: return ControlAction::Help;
        case SDL_SCANCODE_F9: return ControlAction::Record;
        case SDL_SCANCODE_F11: return ControlAction::FullScreen;
        case SDL_SCANCODE_F12: return ControlAction::Screenshot;
        case SDL_SCANCODE_KP_PLUS: return ControlAction::VolumeUp;
        case SDL_SCANCODE_KP_MINUS: return ControlAction::VolumeDown;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            if (alt) return ControlAction::FullScreen;
            return std::nullopt;
        default: break;
    }
    if (alt) return std::nullopt;
    // By what the key types in the viewer's layout.
    switch (symbol) {
        case SDLK_SPACE: return ControlAction::Pause;
        case SDLK_PERIOD: return shift ? std::nullopt : std::optional(ControlAction::Step);
        case SDLK_PLUS:
        case SDLK_EQUALS: return ControlAction::VolumeUp;
        case SDLK_MINUS: return shift ? std::nullopt : std::optional(ControlAction::VolumeDown);
        case SDLK_m: return ControlAction::Mute;
        case SDLK_QUESTION: return ControlAction::Help;
        case SDLK_SLASH: return shift ? std::optional(ControlAction::Help) : std::nullopt;
        default: return std::nullopt;
    }
}

SDL_Keycode usSymbol(SDL_Scancode key) {
    if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) return SDL_Keycode(SDLK_a + (key - SDL_SCANCODE_A));
    switch (key) {
        case SDL_SCANCODE_SPACE: return SDLK_SPACE;
        case SDL_SCANCODE_PERIOD: return SDLK_PERIOD;
        case SDL_SCANCODE_EQUALS: return SDLK_EQUALS;
        case SDL_SCANCODE_MINUS: return SDLK_MINUS;
        case SDL_SCANCODE_SLASH: return SDLK_SLASH;
        default: return SDLK_UNKNOWN;
    }
}

}  // namespace host
