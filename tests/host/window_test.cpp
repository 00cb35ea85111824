// The window against a stand-in console on SDL's dummy display: what it
// shows, which keys reach the PC, how it paces the retraces and where their
// sound goes; the player's keys: pause and frame steps, jumps, volume, the
// help over the picture, F9 recordings, the pointer.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <set>

#include "host/contract/exit_status.h"
#include "host/contract/frontend.h"
#include "host/images/geometry.h"
#include "host/options/key_help.h"
#include "host/options/options.h"
#include "host/watching/controls.h"
#include "host/window/overlay_pixels.h"
#include "host/window/window.h"
#include "tests/host/fake_ffmpeg.h"
#include "tests/host/fakes.h"

using namespace host_testing;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t kRed = 0xC00000, kGreen = 0x00C000, kBlue = 0x0000C0, kWhite = 0xC0C0C0;

// A window front-end on the dummy display (no server; the window's surface is memory).
struct WindowRun : FakeHost {
    explicit WindowRun(bool mute = false) {
        options.mute = mute;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        console.picture = quadrants(640, 200, kRed, kGreen, kBlue, kWhite);
        window = host::makeWindowFrontEnd(options, devices());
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

    void pushKey(SDL_Scancode key, bool down, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.type = e.type;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = key;
        e.key.keysym.sym = SDL_GetKeyFromScancode(key);
        e.key.keysym.mod = mod;
        e.key.timestamp = SDL_GetTicks();
        SDL_PushEvent(&e);
    }
    void tap(SDL_Scancode key, Uint16 mod = KMOD_NONE) {
        pushKey(key, true, mod);
        pushKey(key, false, mod);
    }
    // Starts the window and watches one retrace, whose sound is `first`.
    void startWatching(const std::vector<int16_t>& first = {}) {
        std::string error;
        ASSERT_TRUE(window->start(console, error)) << error;
        window->begin(console);
        console.samples = first;
        window->onRetrace(console);
    }
    // The window's picture rectangle, and the colour of a pixel of the window.
    host::Rect pictureRect() const {
        SDL_Surface* s = SDL_GetWindowSurface(sdlWindow());
        return host::fitPicture(s->w, s->h, console.picture.height, true);
    }
    uint32_t pixel(int x, int y) const { return pixelAt(SDL_GetWindowSurface(sdlWindow()), x, y); }

    host::Options options;
    FakeConsole console;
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
    const host::VirtualTime frame = host::kOscillatorHz / 70;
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
        run.console.time = host::VirtualTime(s.frame) * frame;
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

// The window holds the PC inside the retrace while paused: the machine
// does not go on, the sound device is paused, nothing is pushed, and each
// frame step lets exactly one retrace through, unheard.
TEST(WindowFrontEnd, SpacePausesInsideTheRetraceAndEachFrameStepIsOneRetrace) {
    WindowRun run;
    run.startWatching(ramp(0, 10));
    std::vector<int16_t> heard = ramp(0, 10);

    // Space: onRetrace returns only once Space comes again (after five of its waits here).
    run.tap(SDL_SCANCODE_SPACE);
    run.console.samples = ramp(100, 10);
    heard.insert(heard.end(), run.console.samples.begin(), run.console.samples.end());
    size_t waits = 0;
    run.clock->onSleep = [&](size_t) {
        if (++waits == 5) run.tap(SDL_SCANCODE_SPACE);
    };
    run.window->onRetrace(run.console);
    EXPECT_EQ(waits, 5u);
    EXPECT_EQ(run.sound->flow, "pr");
    EXPECT_EQ(run.sound->samples, heard) << "nothing is pushed while paused";

    // '.' pauses and lets one retrace through; each '.' one more; Space goes on.
    run.tap(SDL_SCANCODE_PERIOD);
    run.console.samples = ramp(200, 10);
    heard.insert(heard.end(), run.console.samples.begin(), run.console.samples.end());
    waits = 0;
    run.clock->onSleep = nullptr;
    run.window->onRetrace(run.console);  // returns at once: the step is the next retrace
    EXPECT_EQ(run.sound->flow, "prp");
    for (const SDL_Scancode then : {SDL_SCANCODE_PERIOD, SDL_SCANCODE_SPACE}) {
        run.clock->onSleep = [&](size_t) {
            if (++waits % 3 == 0) run.tap(then);
        };
        run.console.samples = ramp(300, 10);  // a step's retrace: shown, not heard
        const int updates = run.console.pictureUpdates;
        run.window->onRetrace(run.console);
        EXPECT_EQ(run.console.pictureUpdates, updates + 1);
    }
    EXPECT_EQ(run.sound->flow, "prpcr") << "after steps, what was held goes";
    run.clock->onSleep = nullptr;
    run.console.samples = ramp(500, 10);
    heard.insert(heard.end(), run.console.samples.begin(), run.console.samples.end());
    run.window->onRetrace(run.console);
    EXPECT_EQ(run.sound->samples, heard);
    EXPECT_TRUE(run.console.takeKeys().empty()) << "Space and '.' never reach the PC";
    run.window->stop(run.console);
}

// Escape and closing the window end a pause, so that the PC can end the demo.
TEST(WindowFrontEnd, EscapeWhilePausedGoesOnToTheEnd) {
    WindowRun run;
    run.startWatching();
    run.tap(SDL_SCANCODE_SPACE);
    run.clock->onSleep = [&](size_t n) {
        if (n == 3) run.pushKey(SDL_SCANCODE_ESCAPE, true);
    };
    run.window->onRetrace(run.console);
    EXPECT_EQ(run.console.takeKeys(), (std::vector<uint8_t>{0x01}));
    EXPECT_EQ(run.sound->flow, "pr");
    run.window->stop(run.console);
}

// -, + and m set the device's level in steps of 3 dB, down from the
// samples' own level and never above it; none of them reaches the PC.
TEST(WindowFrontEnd, VolumeKeysSetTheLevelInStepsOfThreeDecibels) {
    WindowRun run;
    run.startWatching();
    run.sound->gains.clear();
    run.tap(SDL_SCANCODE_MINUS);
    run.tap(SDL_SCANCODE_KP_MINUS);
    run.tap(SDL_SCANCODE_EQUALS, KMOD_LSHIFT);  // '+' on a US keyboard
    run.tap(SDL_SCANCODE_KP_PLUS);
    run.tap(SDL_SCANCODE_KP_PLUS);  // already at the samples' own level
    run.tap(SDL_SCANCODE_M);
    run.tap(SDL_SCANCODE_M);
    run.window->onRetrace(run.console);
    const double step = std::pow(10.0, -3.0 / 20.0);
    const std::vector<double> expected{step, step * step, step, 1, 1, 0, 1};
    ASSERT_EQ(run.sound->gains.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(run.sound->gains[i], expected[i], 1e-12) << i;
    EXPECT_TRUE(run.console.takeKeys().empty());
    run.window->stop(run.console);
}

// F1 shows the key help over the picture until any key, which only closes it.
TEST(WindowFrontEnd, TheHelpStandsOverThePictureUntilAnyKey) {
    WindowRun run;
    run.startWatching();
    const host::Rect r = run.pictureRect();
    host::Overlay help;
    help.help = host::keyHelpLines();
    const std::vector<host::OverlayPiece> pieces = host::overlayPieces(help, r);
    ASSERT_EQ(pieces.size(), 1u);
    const int x = pieces[0].at.x + 1, y = pieces[0].at.y + 1;  // in the box's margin
    const uint32_t before = run.pixel(x, y);

    run.tap(SDL_SCANCODE_F1);
    run.window->onRetrace(run.console);  // the key comes at its end; the help from the next picture on
    run.window->onRetrace(run.console);
    EXPECT_EQ(run.pixel(x, y), 0x0000AAu) << "the help's panel";
    run.tap(SDL_SCANCODE_A);
    run.window->onRetrace(run.console);
    run.window->onRetrace(run.console);
    EXPECT_EQ(run.pixel(x, y), before) << "the picture again";
    EXPECT_TRUE(run.console.takeKeys().empty()) << "neither F1 nor the key that closed the help reaches the PC";
    run.tap(SDL_SCANCODE_A);
    run.window->onRetrace(run.console);
    EXPECT_EQ(run.console.takeKeys(), (std::vector<uint8_t>{0x1E, 0x9E}));
    run.window->stop(run.console);
}

// Only the keys' names stand in the key colour: not the title, nor the
// line that says how to close the help.
TEST(WindowFrontEnd, TheHelpColoursOnlyTheKeysNames) {
    host::Overlay help;
    help.help = host::keyHelpLines();
    const host::OverlayPiece box = host::overlayPieces(help, host::Rect{0, 0, 1067, 800}).at(0);
    size_t longest = 0;
    for (const std::string& line : help.help) longest = std::max(longest, line.size());
    const int margin = 8, scale = box.at.w / (int(longest) * 8 + 2 * margin);
    // The inks in a line's key columns, the panel left out.
    auto keyColumnInks = [&](size_t line) {
        std::set<uint32_t> inks;
        const int top = (margin + int(line) * 10) * scale;
        for (int y = top; y < top + 8 * scale; ++y)
            for (int x = margin * scale; x < (margin + host::kKeyHelpKeysWidth * 8) * scale; ++x)
                inks.insert(box.pixels[size_t(y) * size_t(box.at.w) + size_t(x)]);
        inks.erase(0x0000AA);
        return inks;
    };
    const std::set<uint32_t> plain{0xFFFFFF}, key{0x55FFFF};
    EXPECT_EQ(keyColumnInks(0), plain) << help.help[0];
    for (size_t line = host::kKeyHelpFirstKeyLine; line < host::kKeyHelpFirstKeyLine + host::kKeyHelp.size(); ++line)
        EXPECT_EQ(keyColumnInks(line), key) << help.help[line];
    EXPECT_EQ(keyColumnInks(help.help.size() - 1), plain) << help.help.back();
}

// Page Down and Page Up ask the console for a jump, and what it cannot do is said over the picture.
TEST(WindowFrontEnd, PageKeysAskForJumpsAndTheReasonWhenThereIsNone) {
    WindowRun run;
    run.startWatching();
    run.tap(SDL_SCANCODE_PAGEDOWN);
    run.tap(SDL_SCANCODE_PAGEUP);
    run.window->onRetrace(run.console);
    EXPECT_EQ(run.console.jumps, (std::vector<host::Jump>{host::Jump::NextEffect, host::Jump::PreviousEffect}));
    EXPECT_TRUE(run.console.takeKeys().empty());

    const host::Rect r = run.pictureRect();
    const int x = r.x + r.w / 20, y = r.y + r.h / 100 + 2;  // the top left corner, where words go
    EXPECT_EQ(run.pixel(x, y), kRed);
    run.console.whyNoJump = "the last effect";
    run.tap(SDL_SCANCODE_PAGEDOWN);
    run.window->onRetrace(run.console);
    run.window->onRetrace(run.console);
    host::Overlay said;
    said.message = "the last effect";
    const host::OverlayPiece line = host::overlayPieces(said, r).at(0);
    EXPECT_EQ(run.pixel(line.at.x + 1, line.at.y + 1), 0u) << "the line's shade";
    run.clock->set(run.clock->now() + 3s);
    run.window->onRetrace(run.console);
    run.window->onRetrace(run.console);
    EXPECT_EQ(run.pixel(line.at.x + 1, line.at.y + 1), kRed) << "gone after a few seconds";
    run.window->stop(run.console);
}

// F9 records from the picture on screen, with the sound after it, to the
// next free meridovante-NNNN.mkv; the mark in the corner is in the window,
// not in the file; F9 again ends the recording with the frame on screen.
TEST(WindowFrontEnd, F9RecordsWhatTheWindowShowsFromTheFrameOnScreen) {
    FakeFfmpeg ffmpeg;
    const std::string here = std::filesystem::current_path();
    ASSERT_EQ(chdir(ffmpeg.path("").c_str()), 0);
    WindowRun run;
    const host::Picture a = run.console.picture, b = quadrants(640, 200, kBlue, kRed, kGreen, kWhite);
    run.startWatching(ramp(0, 700));
    run.window->onFrame(run.console, 41);

    run.tap(SDL_SCANCODE_F9);
    run.window->onRetrace(run.console);  // a is on screen: the recording starts with it
    run.window->onFrame(run.console, 42);

    run.console.picture = b;
    run.console.samples = ramp(1000, 709);  // a's sound
    run.window->onRetrace(run.console);
    const host::Rect r = run.pictureRect();
    host::Overlay mark;
    mark.recording = true;
    const host::OverlayPiece disc = host::overlayPieces(mark, r).at(0);
    EXPECT_EQ(run.pixel(disc.at.x + disc.at.w / 2, disc.at.y + disc.at.h / 2), 0xFF3030u) << "the mark";
    run.window->onFrame(run.console, 43);
    run.tap(SDL_SCANCODE_F9);
    run.console.samples = ramp(2000, 710);  // b's sound: b is the last frame
    run.window->onRetrace(run.console);
    run.console.samples = ramp(3000, 709);  // after b, as much as the video's length needs
    run.window->onRetrace(run.console);
    EXPECT_EQ(run.pixel(disc.at.x + disc.at.w / 2, disc.at.y + disc.at.h / 2), kRed) << "no mark";
    run.window->stop(run.console);

    std::vector<uint32_t> video = a.pixels;
    video.insert(video.end(), b.pixels.begin(), b.pixels.end());
    EXPECT_EQ(ffmpeg.video(), video);
    std::vector<int16_t> sound = ramp(1000, 709);
    const std::vector<int16_t> bSound = ramp(2000, 710);
    sound.insert(sound.end(), bSound.begin(), bSound.end());
    sound.push_back(3000);  // two frames at 70 Hz last 1,420.5 samples
    EXPECT_EQ(ffmpeg.audio(), sound);
    EXPECT_TRUE(std::filesystem::exists("meridovante-0000.mkv")) << "the name was taken";
    EXPECT_TRUE(run.console.takeKeys().empty());
    ASSERT_EQ(chdir(here.c_str()), 0);
}

// The pointer goes after two seconds without moving, and comes back when it moves.
TEST(WindowFrontEnd, ThePointerHidesWhenItStandsStill) {
    WindowRun run;
    run.startWatching();
    run.clock->set(run.clock->now() + 3s);
    run.window->onRetrace(run.console);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    SDL_PushEvent(&motion);
    run.window->onRetrace(run.console);
    run.window->onRetrace(run.console);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    run.window->stop(run.console);
}

// A recording that cannot be made says so over the picture; one whose
// ffmpeg fails is a capture that failed: the run ends with status 4.
TEST(WindowFrontEnd, ARecordingThatFailsIsSaidAndEndsTheRunAsACaptureThatFailed) {
    testing_support::ScratchFolder scratch;
    const std::string here = std::filesystem::current_path();
    ASSERT_EQ(chdir(scratch.path("").c_str()), 0);
    const testing_support::PathOverride noFfmpeg(scratch.path(""));
    {
        WindowRun run;
        run.startWatching();
        run.tap(SDL_SCANCODE_F9);
        run.window->onRetrace(run.console);
        run.window->onRetrace(run.console);
        EXPECT_FALSE(std::filesystem::exists("meridovante-0000.mkv"));
        EXPECT_NO_THROW(run.window->stop(run.console));
    }
    {
        // As in a run: a write to ffmpeg's pipe after it has gone fails instead of ending the process.
        signal(SIGPIPE, SIG_IGN);
        std::ofstream(scratch.path("ffmpeg")) << "#!/bin/sh\nexit 1\n";
        chmod(scratch.path("ffmpeg").c_str(), 0755);
        WindowRun run;
        run.startWatching();
        run.tap(SDL_SCANCODE_F9);
        for (int i = 0; i < 20; ++i) run.window->onRetrace(run.console);
        try {
            run.window->stop(run.console);
            ADD_FAILURE() << "no failure";
        } catch (const host::AbortRun& abort) {
            EXPECT_EQ(abort.status, 4);
        }
        EXPECT_FALSE(std::filesystem::exists("meridovante-0000.mkv")) << "a file that was not finished goes";
    }
    ASSERT_EQ(chdir(here.c_str()), 0);
}

}  // namespace
