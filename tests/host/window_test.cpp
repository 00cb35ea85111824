// The window against a stand-in console on SDL's dummy display: what it
// shows, which keys reach the PC, how it paces the retraces and where their
// sound goes.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "host/frontend.h"
#include "host/geometry.h"
#include "tests/host/fakes.h"

using namespace host_testing;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t kRed = 0xC00000, kGreen = 0x00C000, kBlue = 0x0000C0, kWhite = 0xC0C0C0;

// A window front-end on the dummy display (no server; the window's surface is memory).
struct WindowRun {
    explicit WindowRun(bool mute = false) {
        options.mute = mute;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        console.picture = quadrants(640, 200, kRed, kGreen, kBlue, kWhite);
        host::HostDevices devices;
        devices.clock = clock;
        devices.sound = std::make_unique<FakeSound>(sound);
        window = host::makeWindowFrontEnd(options, std::move(devices));
    }

    // The window SDL made for the front-end (its hidden probe is gone by now).
    static SDL_Window* sdlWindow() {
        for (Uint32 id = 1; id < 64; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
        return nullptr;
    }

    static uint32_t pixelAt(SDL_Surface* s, int x, int y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        uint32_t p = 0;
        std::memcpy(&p, row + size_t(x) * 4, 4);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(p, s->format, &r, &g, &b);
        return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }

    void pushKey(SDL_Scancode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.type = e.type;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = key;
        SDL_PushEvent(&e);
    }

    host::Options options;
    FakeConsole console;
    std::shared_ptr<FakeWallTime> clock = std::make_shared<FakeWallTime>(host::WallClock::time_point(100s));
    std::shared_ptr<SoundLog> sound = std::make_shared<SoundLog>();
    std::unique_ptr<host::FrontEnd> window;
};

TEST(WindowFrontEnd, ShowsTheConsolesPictureAtFourByThreeAndFeedsItsKeysToThePc) {
    WindowRun run;
    std::string error;
    ASSERT_TRUE(run.window->start(run.console, error)) << error;
    run.window->begin(run.console);
    run.window->onRetrace(run.console);

    SDL_Window* window = WindowRun::sdlWindow();
    ASSERT_NE(window, nullptr);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    // 640x200 dots on a 4:3 screen: four window rows a line, bars where the window is wider.
    const host::Rect r = host::fitPicture(surface->w, surface->h, 200, true);
    EXPECT_NEAR(double(r.w) / r.h, 4.0 / 3.0, 0.01);
    EXPECT_EQ(WindowRun::pixelAt(surface, r.x + r.w / 4, r.y + r.h / 4), kRed);
    EXPECT_EQ(WindowRun::pixelAt(surface, r.x + 3 * r.w / 4, r.y + r.h / 4), kGreen);
    EXPECT_EQ(WindowRun::pixelAt(surface, r.x + 3 * r.w / 4, r.y + 3 * r.h / 4), kBlue);
    EXPECT_EQ(WindowRun::pixelAt(surface, r.x + r.w / 4, r.y + 3 * r.h / 4), kWhite);
    if (r.x > 0) {
        EXPECT_EQ(WindowRun::pixelAt(surface, r.x / 2, r.y + r.h / 2), 0u);
    }

    // A key goes down and up as its make and break code; the host's own keys
    // (full screen, screenshot) never reach the PC.
    run.pushKey(SDL_SCANCODE_A, true);
    run.window->onRetrace(run.console);
    EXPECT_EQ(run.console.takeKeys(), (std::vector<uint8_t>{0x1E}));
    run.pushKey(SDL_SCANCODE_A, false);
    run.pushKey(SDL_SCANCODE_F11, true);
    run.pushKey(SDL_SCANCODE_F11, false);
    run.pushKey(SDL_SCANCODE_UP, true);
    run.window->onRetrace(run.console);
    EXPECT_EQ(run.console.takeKeys(), (std::vector<uint8_t>{0x9E, 0xE0, 0x48}));

    // Closing the window asks once to end the demo.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(run.window->takeEndRequest());
    run.window->onRetrace(run.console);
    EXPECT_TRUE(run.window->takeEndRequest());
    EXPECT_FALSE(run.window->takeEndRequest());
    run.window->stop(run.console);
}

TEST(WindowFrontEnd, WaitsForEachRetracesTimeDropsLatePicturesButNeverTheirSound) {
    WindowRun run;
    std::string error;
    ASSERT_TRUE(run.window->start(run.console, error)) << error;
    run.window->begin(run.console);
    const pc::Time frame = pc::kOscillatorHz / 70;
    const auto f = std::chrono::duration_cast<host::WallClock::duration>(std::chrono::duration<double>(1.0 / 70));
    const host::WallClock::time_point start = run.clock->now();
    struct Step {
        int frame;                       // the retrace's virtual time, in frames
        host::WallClock::duration wall;  // the wall clock when it comes, from the start
        bool shown;
        host::WallClock::duration due;  // what the window waits for, from the start
    };
    const Step steps[] = {
        {0, 0ms, true, 0ms},                // the clock starts here
        {1, 5ms, true, f},                  // early: waits until due
        {2, 2 * f + 20ms, false, {}},       // more than a frame late: dropped
        {3, 3 * f + 10ms, true, 3 * f},     // less than a frame late: shown at once
        {4, 4 * f + 3s, true, 4 * f + 3s},  // after a stall the clock starts again
        {5, 4 * f + 3s + 1ms, true, 5 * f + 3s},
    };
    std::vector<int16_t> played;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        run.console.time = pc::Time(s.frame) * frame;
        run.console.samples = ramp(int16_t(100 * s.frame), 10);
        played.insert(played.end(), run.console.samples.begin(), run.console.samples.end());
        run.clock->set(start + s.wall);
        run.clock->sleeps.clear();
        const int updates = run.console.pictureUpdates;
        run.window->onRetrace(run.console);
        EXPECT_EQ(run.console.pictureUpdates - updates, s.shown ? 1 : 0);
        ASSERT_EQ(run.clock->sleeps.size(), s.shown ? 1u : 0u);
        if (s.shown) {
            EXPECT_NEAR(std::chrono::duration<double>(run.clock->sleeps[0] - start - s.due).count(), 0, 1e-6);
        }
    }
    // Every retrace's sound reached the device, in order, dropped pictures' too.
    EXPECT_TRUE(run.sound->opened);
    EXPECT_EQ(run.sound->samples, played);
    run.window->stop(run.console);
    EXPECT_TRUE(run.sound->closed);
    const host::FrontEndStats stats = run.window->stats();
    EXPECT_EQ(stats.presented, 5u);
    EXPECT_EQ(stats.dropped, 1u);
}

TEST(WindowFrontEnd, MutedItOpensNoSoundDeviceAndPassesNothingOn) {
    WindowRun run(true);
    std::string error;
    ASSERT_TRUE(run.window->start(run.console, error)) << error;
    EXPECT_FALSE(run.window->wantsSound());
    run.window->begin(run.console);
    run.console.samples = ramp(1, 100);
    run.window->onRetrace(run.console);
    run.window->stop(run.console);
    EXPECT_FALSE(run.sound->opened);
    EXPECT_TRUE(run.sound->samples.empty());
    EXPECT_EQ(run.window->stats().audio, "muted");
}

}  // namespace
