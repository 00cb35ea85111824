// The SDL2 window: the adapter's picture at 4:3, paced to the wall clock at
// the adapter's own refresh rate, with sound and the keyboard.
//
// Presenting never waits for the host display's vertical sync: the pacer
// sleeps until each retrace's wall time, so the PC keeps its 70.09 Hz (or
// 59.92 Hz) on any monitor. A picture that did not change since the last
// one is not drawn or presented again (the window keeps showing it).
//
// Drawing goes through an SDL renderer with a streaming texture, unless
// that renderer is OpenGL run by the CPU (llvmpipe, as under Xvfb): then
// the picture is scaled straight into the window's surface, which costs a
// fraction of what a software rasteriser spends on the same copy. An X
// server without direct rendering can only have that, so there no OpenGL
// is loaded at all (it would hold some 50 MB and start threads). Into the
// surface only the lines that changed are drawn and sent to the server.
//
// The viewer's controls (host/watching/controls.h) pause the PC inside a
// retrace, where the window goes on reading its events; what they show over
// the picture is drawn after it, into the window only. The pointer hides in
// full screen and after two seconds without moving.
#include "host/window/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "host/contract/frontend.h"
#include "host/images/art.h"
#include "host/images/geometry.h"
#include "host/images/scale.h"
#include "host/keyboard/control_keys.h"
#include "host/keyboard/scancodes.h"
#include "host/screenshots/screenshots.h"
#include "host/watching/controls.h"
#include "host/watching/watching.h"
#include "host/window/overlay_pixels.h"
#include "host/window/x11_errors.h"

namespace host {

namespace {

// Whether the renderer's OpenGL is a software rasteriser.
bool softwareOpenGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "Software"));
}

// Whether the X server offers direct rendering (DRI2, DRI3, NVIDIA's GLX).
// Without it OpenGL can only be Mesa's software rasteriser. Asked on a
// connection of its own through the libX11 that SDL loads anyway; true when
// it cannot tell.
bool x11OffersDirectRendering() {
    const char* software = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
    if (software && *software && std::strcmp(software, "0") != 0) return false;
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return true;
    using Open = void* (*)(const char*);
    using Query = int (*)(void*, const char*, int*, int*, int*);
    using Close = int (*)(void*);
    const auto open = reinterpret_cast<Open>(SDL_LoadFunction(x11, "XOpenDisplay"));
    const auto query = reinterpret_cast<Query>(SDL_LoadFunction(x11, "XQueryExtension"));
    const auto close = reinterpret_cast<Close>(SDL_LoadFunction(x11, "XCloseDisplay"));
    bool direct = true;
    if (void* display = open && query && close ? open(nullptr) : nullptr) {
        int opcode = 0, event = 0, error = 0;
        direct = false;
        for (const char* extension : {"DRI3", "DRI2", "NV-GLX"})
            direct = direct || query(display, extension, &opcode, &event, &error);
        close(display);
    }
    SDL_UnloadObject(x11);
    return direct;
}

// The four bars around `picture` in an area of w x h.
std::array<SDL_Rect, 4> bars(int w, int h, Rect p) {
    return {SDL_Rect{0, 0, w, p.y}, SDL_Rect{0, p.y + p.h, w, h - p.y - p.h}, SDL_Rect{0, p.y, p.x, p.h},
            SDL_Rect{p.x + p.w, p.y, w - p.x - p.w, p.h}};
}

// How often a paused window reads its events; how long the pointer stays without moving.
constexpr auto kPausedPoll = std::chrono::milliseconds(10);
constexpr auto kPointerStays = std::chrono::seconds(2);

class WindowFrontEnd : public FrontEnd {
public:
    WindowFrontEnd(const Options& o, HostDevices devices)
        : options_(o),
          watching_(o.mute, devices),
          controls_(o, watching_, stderr, devices.recorder),
          screenshots_(o.rawScreenshots, stderr) {}
    ~WindowFrontEnd() override { close(); }

    bool start(Console& console, std::string& error) override;
    bool wantsSound() const override { return !options_.mute; }
    void begin(Console& console) override {
        watching_.begin();
        controls_.begin(console);
    }
    void onRetrace(Console& console) override;
    void onFrame(Console& console, uint64_t frame) override { controls_.onFrame(console, frame); }
    bool takeEndRequest() override { return std::exchange(endRequested_, false); }
    void stop(Console& console) override {
        // The window goes whatever the recordings left to say.
        struct Closing {
            WindowFrontEnd& window;
            ~Closing() { window.close(); }
        } closing{*this};
        screenshots_.wait();
        reportScreenshots();
        controls_.stop(console);
    }
    FrontEndStats stats() const override { return watching_.stats(presented_, 0); }
    std::optional<std::chrono::steady_clock::time_point> firstShown() const override { return firstShown_; }

private:
    bool open(int w, int h, std::string& error);
    void openAudio();
    void close();
    // Draws the shown picture and its bars into the back buffer.
    bool draw();
    bool drawWithRenderer(int outW, int outH);
    bool drawIntoSurface();
    void present();
    void pollEvents(Console& console);
    void onKey(Console& console, const SDL_KeyboardEvent& key, std::vector<uint8_t>& bytes);
    // While the PC is paused: the events, and the picture again when needed.
    void holdWhilePaused(Console& console);
    // The overlay as the controls want it now (a change redraws the picture
    // under it), and the pointer shown or not.
    void refreshOverlay();
    void fitWindowToProgram();
    void toggleFullscreen();
    // Screenshots that could not be written are captures that failed.
    void reportScreenshots() {
        for (const Screenshots::Failure& f : screenshots_.takeFailures())
            controls_.screenshotFailed(f.capture, f.reason);
    }

    const Options& options_;
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;  // null: drawing into the window's surface
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    // The picture, kept from frame to frame: the console draws only the
    // lines that changed, and so does the surface path.
    KeptPicture shown_;
    bool redraw_ = true;
    SDL_Surface* drawnSurface_ = nullptr;
    int drawnW_ = 0, drawnH_ = 0;
    Rect drawnRect_;
    bool wholeSurface_ = true;    // the last draw covered the whole surface
    std::vector<RowBand> bands_;  // otherwise the host rows it drew
    int sizedForLines_ = 0;       // the picture height the window's size was chosen for
    bool resizedToProgram_ = false;
    bool endRequested_ = false;
    bool audioOpened_ = false;
    Watching watching_;
    Controls controls_;
    Overlay overlay_;
    SDL_Texture* overlayTexture_ = nullptr;  // the renderer's overlay, for overlayRect_
    Rect overlayRect_;
    WallClock::time_point pointerMoved_{};
    bool pointerShown_ = true;
    KeyboardTranslator keys_;
    uint64_t presented_ = 0;
    std::optional<std::chrono::steady_clock::time_point> firstShown_;
    Screenshots screenshots_;
    X11Errors x11_;
    bool lost_ = false;  // another client destroyed the window or its connection
};

bool WindowFrontEnd::start(Console& console, std::string& error) {
    // The runner handles Ctrl+C; the pacer, not the display, sets the pace.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    video_ = true;
    // Without a display SDL falls back to drawing into memory, which nobody sees.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        error = "no display";
        close();
        return false;
    }
    console.updatePicture(shown_);
    SDL_Rect usable{0, 0, 1280, 1024};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int h = defaultWindowHeight(shown_.frame.height, usable.h - 48);
    sizedForLines_ = shown_.frame.height;
    if (!open(std::min(widthFor43(h), usable.w), h, error)) {
        close();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 160, 120);
    x11_.watch(window_);
    return true;
}

void WindowFrontEnd::openAudio() {
    audioOpened_ = true;
    if (std::string why; !watching_.openAudio(why))
        std::fprintf(stderr, "meridovante: %s; the demo plays silent\n", why.c_str());
}

bool WindowFrontEnd::open(int w, int h, std::string& error) {
    // Ask a hidden window which renderer SDL would pick, so that the window
    // the viewer sees is made once, for the drawing path it will use.
    bool surface = false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver && std::strcmp(driver, "x11") == 0;
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
        if (x11 && !x11OffersDirectRendering()) {
            surface = true;
        } else if (SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN)) {
            if (SDL_Renderer* r = SDL_CreateRenderer(probe, -1, 0)) {
                surface = softwareOpenGl(r);
                SDL_DestroyRenderer(r);
            }
            SDL_DestroyWindow(probe);
        }
    }
    if (surface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Meridovante", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window_) {
        if (SDL_Surface* icon =
                SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(art::kIcon), art::kIconSize, art::kIconSize,
                                                   32, art::kIconSize * 4, SDL_PIXELFORMAT_RGB888)) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        }
    }
    const bool ready = window_ && (surface ? SDL_GetWindowSurface(window_) != nullptr
                                           : (renderer_ = SDL_CreateRenderer(window_, -1, 0)) != nullptr);
    if (!ready) error = SDL_GetError();
    return ready;
}

void WindowFrontEnd::close() {
    screenshots_.wait();
    watching_.closeAudio();
    if (X11Errors::connectionLost()) {
        // What SDL holds of a dead connection stays, for the process's few last moments.
        texture_ = overlayTexture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        video_ = false;
    }
    if (overlayTexture_) SDL_DestroyTexture(overlayTexture_);
    overlayTexture_ = nullptr;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    x11_.settle();
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_ = false;
    x11_.restore();
}

void WindowFrontEnd::onRetrace(Console& console) {
    if (!window_) return;
    if (!lost_ && X11Errors::windowLost()) {
        // Destroyed from outside: the show ends as when the window is closed,
        // paced and heard to its end, with nothing more asked of the display.
        lost_ = true;
        endRequested_ = true;
        controls_.viewerLeaves(console);
    }
    controls_.onRetrace(console);
    if (lost_) {
        watching_.arrive(console, console.sound());
        watching_.waitUntilDue(console.now());
        return;
    }
    refreshOverlay();
    const VirtualTime now = console.now();
    const std::span<const int16_t> sound = console.sound();
    std::vector<uint8_t> bytes;
    keys_.tick(now, bytes);
    if (!bytes.empty()) console.pressKeys(bytes);

    // The sound device opens once the first picture is up: connecting to a
    // sound server takes longer than the picture does. The first retrace's
    // sound waits for it.
    const bool opening = !audioOpened_;
    if (watching_.arrive(console, opening ? std::span<const int16_t>() : sound)) {
        console.updatePicture(shown_);
        const bool changed = std::find(shown_.changed.begin(), shown_.changed.end(), 1) != shown_.changed.end();
        if (!resizedToProgram_) fitWindowToProgram();
        const bool drawn = (changed || redraw_) && draw();
        watching_.waitUntilDue(now);
        if (drawn) present();
        controls_.pictureShown();
        ++presented_;
    }
    if (opening) {
        openAudio();
        watching_.play(sound);
    }
    pollEvents(console);
    holdWhilePaused(console);
}

void WindowFrontEnd::holdWhilePaused(Console& console) {
    while (window_ && controls_.holding(console) && !endRequested_) {
        const auto& clock = watching_.clock();
        clock->sleepUntil(clock->now() + kPausedPoll);
        pollEvents(console);
        refreshOverlay();
        if (redraw_ && draw()) present();
    }
}

void WindowFrontEnd::refreshOverlay() {
    reportScreenshots();
    Overlay now = controls_.overlay();
    if (now != overlay_) {
        overlay_ = std::move(now);
        redraw_ = true;
    }
    const bool full = SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
    const bool show = !full && watching_.clock()->now() - pointerMoved_ < kPointerStays;
    if (show != pointerShown_) {
        pointerShown_ = show;
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
}

bool WindowFrontEnd::draw() {
    if (shown_.frame.width <= 0 || shown_.frame.height <= 0) return false;
    int outW = 0, outH = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const bool drawn = renderer_ ? drawWithRenderer(outW, outH) : drawIntoSurface();
    redraw_ = !drawn;  // what the window shows is not known after a failure
    return drawn;
}

bool WindowFrontEnd::drawWithRenderer(int outW, int outH) {
    if (!texture_ || textureW_ != shown_.frame.width || textureH_ != shown_.frame.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        // 0x00RRGGBB words, as the adapter renders them.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, shown_.frame.width,
                                     shown_.frame.height);
        if (!texture_) return false;
        SDL_SetTextureScaleMode(texture_, options_.smoothScaling ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        textureW_ = shown_.frame.width;
        textureH_ = shown_.frame.height;
    }
    SDL_UpdateTexture(texture_, nullptr, shown_.frame.pixels.data(), shown_.frame.width * int(sizeof(uint32_t)));
    const Rect r = fitPicture(outW, outH, shown_.frame.height, !options_.smoothScaling);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    for (const SDL_Rect& bar : bars(outW, outH, r))
        if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
    const SDL_Rect picture{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
    if (overlay_.empty()) return true;
    // The overlay as one texture over the picture, made again when either changes.
    if (!overlayTexture_ || redraw_ || !(overlayRect_ == r)) {
        if (overlayTexture_) SDL_DestroyTexture(overlayTexture_);
        overlayTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, r.w, r.h);
        if (!overlayTexture_) return true;
        std::vector<uint32_t> pixels(size_t(r.w) * size_t(r.h), OverlayPiece::kClear);
        drawPieces(overlayPieces(overlay_, Rect{0, 0, r.w, r.h}), pixels.data(), r.w, r.w, r.h);
        for (uint32_t& p : pixels) p = p == OverlayPiece::kClear ? 0 : (p | 0xFF000000u);  // opaque where drawn
        SDL_UpdateTexture(overlayTexture_, nullptr, pixels.data(), r.w * int(sizeof(uint32_t)));
        SDL_SetTextureBlendMode(overlayTexture_, SDL_BLENDMODE_BLEND);
        overlayRect_ = r;
    }
    SDL_RenderCopy(renderer_, overlayTexture_, nullptr, &picture);
    return true;
}

bool WindowFrontEnd::drawIntoSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
    if (!surface) return false;
    const Rect r = fitPicture(surface->w, surface->h, shown_.frame.height, !options_.smoothScaling);
    const bool sameFormat =
        surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    const bool nearest = !options_.smoothScaling && sameFormat;
    // Only the changed lines when the surface shows the picture before this one, in the same place.
    const bool some = nearest && !redraw_ && surface == drawnSurface_ && surface->w == drawnW_ &&
                      surface->h == drawnH_ && r == drawnRect_ && shown_.changed.size() == size_t(shown_.frame.height);
    drawnSurface_ = nullptr;  // until this draw is done
    bands_.clear();
    wholeSurface_ = !some;
    if (!some) {
        for (const SDL_Rect& bar : bars(surface->w, surface->h, r))
            if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    if (nearest) {
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        scaleNearest(shown_.frame, static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, r,
                     some ? std::span<const uint8_t>(shown_.changed) : std::span<const uint8_t>(), &bands_);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else {
        SDL_Surface* source =
            SDL_CreateRGBSurfaceWithFormatFrom(shown_.frame.pixels.data(), shown_.frame.width, shown_.frame.height, 32,
                                               shown_.frame.width * 4, SDL_PIXELFORMAT_RGB888);
        if (!source) return false;
        SDL_Rect to{r.x, r.y, r.w, r.h};
        if (options_.smoothScaling) SDL_SoftStretchLinear(source, nullptr, surface, &to);
        else SDL_BlitScaled(source, nullptr, surface, &to);
        SDL_FreeSurface(source);
    }
    if (!overlay_.empty() && surface->format->BytesPerPixel == 4) {
        const std::vector<OverlayPiece> pieces = overlayPieces(overlay_, r);
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        drawPieces(pieces, static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, surface->w, surface->h);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        // The overlay's rows go to the server with the picture's.
        for (const OverlayPiece& p : pieces)
            bands_.push_back({std::max(p.at.y, 0), std::min(p.at.y + p.at.h, surface->h)});
        mergeBands(bands_);
    }
    drawnSurface_ = surface;
    drawnW_ = surface->w;
    drawnH_ = surface->h;
    drawnRect_ = r;
    return true;
}

void WindowFrontEnd::present() {
    if (!firstShown_) firstShown_ = std::chrono::steady_clock::now();
    if (renderer_) {
        SDL_RenderPresent(renderer_);
    } else if (wholeSurface_) {
        SDL_UpdateWindowSurface(window_);
    } else if (!bands_.empty()) {
        // A request per band: a few joined bands cost the server less than many thin ones.
        joinBands(bands_, 8);
        std::array<SDL_Rect, 8> rects{};
        for (size_t i = 0; i < bands_.size(); ++i)
            rects[i] = SDL_Rect{drawnRect_.x, bands_[i].top, drawnRect_.w, bands_[i].bottom - bands_[i].top};
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(bands_.size()));
    }
}

void WindowFrontEnd::pollEvents(Console& console) {
    std::vector<uint8_t> bytes;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                endRequested_ = true;
                controls_.viewerLeaves(console);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        endRequested_ = true;
                        controls_.viewerLeaves(console);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: keys_.releaseAll(bytes); break;
                    default: redraw_ = true; break;  // exposed, resized, restored, ...
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: onKey(console, e.key, bytes); break;
            case SDL_MOUSEMOTION: pointerMoved_ = watching_.clock()->now(); break;
            default: break;
        }
    }
    if (!bytes.empty()) console.pressKeys(bytes);
}

void WindowFrontEnd::onKey(Console& console, const SDL_KeyboardEvent& key, std::vector<uint8_t>& bytes) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool down = key.type == SDL_KEYDOWN;
    std::optional<ControlAction> action =
        controlAction(code, key.keysym.sym, (key.keysym.mod & KMOD_SHIFT) != 0, (key.keysym.mod & KMOD_ALT) != 0);
    // Alt pressed while Enter is held down is the PC's.
    if (action == ControlAction::FullScreen && code != SDL_SCANCODE_F11 && keys_.isDown(code)) action.reset();
    // The controls' keys never reach the PC, nor does the key that closes the help.
    if (down && !key.repeat) {
        const bool closingHelp = controls_.helpShown();
        // SDL stamps the event in milliseconds of its own clock.
        const auto pressed = watching_.clock()->now() - std::chrono::milliseconds(SDL_GetTicks() - key.timestamp);
        if (controls_.keyDown(console, action, pressed)) {
            if (!closingHelp && action == ControlAction::FullScreen) toggleFullscreen();
            if (!closingHelp && action == ControlAction::Screenshot) screenshots_.take(shown_.frame);
            refreshOverlay();
            return;
        }
    }
    if (action || key.repeat) return;  // the PC's keyboard makes its own repeats
    if (down) {
        if (code == SDL_SCANCODE_ESCAPE) controls_.viewerLeaves(console);
        keys_.press(code, console.now(), bytes);
    } else {
        keys_.release(code, bytes);
    }
}

// The window was sized for the power-on picture; the program's first one may
// have other lines (EGA's 350 after a 200-line start), and a whole multiple
// of those fills the window better. Done once, before the viewer resizes it.
void WindowFrontEnd::fitWindowToProgram() {
    resizedToProgram_ = true;
    if (shown_.frame.height == sizedForLines_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
    SDL_Rect usable{0, 0, 1280, 1024};
    SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable);
    const int h = defaultWindowHeight(shown_.frame.height, usable.h - 48);
    SDL_SetWindowSize(window_, std::min(widthFor43(h), usable.w), h);
    redraw_ = true;
}

void WindowFrontEnd::toggleFullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw_ = true;
}

}  // namespace

std::unique_ptr<FrontEnd> makeWindowFrontEnd(const Options& options, HostDevices devices) {
    return std::make_unique<WindowFrontEnd>(options, std::move(devices));
}

}  // namespace host
