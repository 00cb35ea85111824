// What the window does when its X window or its X connection goes from under
// it (another client destroys the window, or kills the connection): Xlib's
// own handlers end the process, without the closing text or the run's
// status; these let the window end the show the normal way instead.
#pragma once

#include <SDL2/SDL.h>

namespace host {

class X11Errors {
public:
    // Installs the handlers for `window` when it lives on an X display.
    void watch(SDL_Window* window);
    // Has the errors of every request made so far come to these handlers
    // (before the video goes, which puts Xlib's own back).
    void settle();
    // Puts back what was there before.
    void restore();
    // Whether the window or its connection has gone.
    static bool windowLost();
    // Whether the connection has gone: nothing can be asked of the display
    // any more, not even to let the window go (which would wait for ever).
    static bool connectionLost();

private:
    bool installed_ = false;
    void* display_ = nullptr;  // the X connection SDL opened
    void* sync_ = nullptr;     // XSync
};

}  // namespace host
