#include "host/window/x11_errors.h"

#include <SDL2/SDL_syswm.h>

#include <atomic>
#include <cstdio>

namespace host {

namespace {

// Xlib's handlers are plain functions without a context: what they learn
// is this process's one window's.
std::atomic<bool> g_windowLost{false}, g_connectionLost{false};

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using IoErrorHandler = int (*)(Display*);
using IoExitHandler = void (*)(Display*, void*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using SetIoExitHandler = void (*)(Display*, IoExitHandler, void*);

struct Previous {
    SetErrorHandler setError = nullptr;
    SetIoErrorHandler setIoError = nullptr;
    ErrorHandler error = nullptr;
    IoErrorHandler ioError = nullptr;
} g_previous;

// A request on a window that another client destroyed fails with BadWindow
// (or BadDrawable): the window is gone, and nothing else is wrong.
int onError(Display* display, XErrorEvent* e) {
    if (e->error_code == BadWindow || e->error_code == BadDrawable) {
        g_windowLost = true;
        return 0;
    }
    return g_previous.error ? g_previous.error(display, e) : 0;
}

// The connection broke: Xlib marks it dead and, as the exit handler below
// returns, carries on with every further call a no-op.
int onIoError(Display*) {
    g_windowLost = g_connectionLost = true;
    return 0;
}
void onIoExit(Display*, void*) { g_windowLost = g_connectionLost = true; }

}  // namespace

void X11Errors::watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return;
    g_previous.setError = reinterpret_cast<SetErrorHandler>(SDL_LoadFunction(x11, "XSetErrorHandler"));
    g_previous.setIoError = reinterpret_cast<SetIoErrorHandler>(SDL_LoadFunction(x11, "XSetIOErrorHandler"));
    // libX11 1.7 on: without it a broken connection still ends the process.
    const auto setIoExit = reinterpret_cast<SetIoExitHandler>(SDL_LoadFunction(x11, "XSetIOErrorExitHandler"));
    if (!g_previous.setError || !g_previous.setIoError) return;
    g_windowLost = g_connectionLost = false;
    g_previous.error = g_previous.setError(onError);
    g_previous.ioError = g_previous.setIoError(onIoError);
    if (setIoExit) setIoExit(info.info.x11.display, onIoExit, nullptr);
    sync_ = SDL_LoadFunction(x11, "XSync");
    display_ = info.info.x11.display;
    installed_ = true;
}

void X11Errors::settle() {
    using Sync = int (*)(Display*, Bool);
    // A broken connection has nothing to deliver, and would only break again.
    if (installed_ && sync_ && !g_connectionLost) reinterpret_cast<Sync>(sync_)(static_cast<Display*>(display_), False);
}

void X11Errors::restore() {
    if (!installed_) return;
    g_previous.setError(g_previous.error);
    g_previous.setIoError(g_previous.ioError);
    installed_ = false;
}

bool X11Errors::windowLost() { return g_windowLost; }

bool X11Errors::connectionLost() { return g_connectionLost; }

}  // namespace host
