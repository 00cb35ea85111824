// The terminal front-end against a stand-in console, on a pseudo-terminal:
// what it draws, which keys reach the PC and for how long, where the sound
// goes, and that the terminal is given back as it was; the player's keys and
// their text over the picture; the three colour depths.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "host/contract/frontend.h"
#include "host/contract/progress.h"
#include "host/options/options.h"
#include "host/terminal/terminal.h"
#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminal_screen.h"
#include "tests/host/fakes.h"

using namespace host_testing;
using namespace std::chrono_literals;

namespace {

class PseudoTerminal {
public:
    PseudoTerminal() {
        winsize size{25, 80, 0, 0};
        ok_ = openpty(&master_, &slave_, nullptr, nullptr, &size) == 0;
    }
    ~PseudoTerminal() {
        if (ok_) {
            ::close(master_);
            ::close(slave_);
        }
    }
    bool ok() const { return ok_; }
    int slave() const { return slave_; }

    void type(const std::string& keys) const {
        ASSERT_EQ(::write(master_, keys.data(), keys.size()), ssize_t(keys.size()));
        // The line discipline hands input on by itself a moment later.
        pollfd fd{slave_, POLLIN, 0};
        ASSERT_EQ(poll(&fd, 1, 5000), 1);
    }

    // What the program wrote to the terminal, once `wanted` is in it (or nothing came for five seconds).
    std::string readUntil(const std::string& wanted) {
        while (written_.find(wanted) == std::string::npos) {
            pollfd fd{master_, POLLIN, 0};
            if (poll(&fd, 1, 5000) != 1) break;
            char buffer[65536];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            written_.append(buffer, size_t(n));
        }
        return written_;
    }

private:
    bool ok_ = false;
    int master_ = -1, slave_ = -1;
    std::string written_;
};

TEST(TerminalFrontEnd, DrawsThePictureFeedsTypedKeysAsPressesAndGivesTheTerminalBack) {
    PseudoTerminal tty;
    ASSERT_TRUE(tty.ok());
    termios before{};
    ASSERT_EQ(tcgetattr(tty.slave(), &before), 0);

    host::Options options;
    options.colours = host::TerminalColours::TrueColour;
    FakeConsole console;
    console.picture = quadrants(720, 400, 0x102030, 0x102030, 0x405060, 0x405060);
    const FakeHost fake;
    const std::shared_ptr<SoundLog> sound = fake.sound;
    host::HostDevices devices = fake.devices();
    devices.terminalIn = devices.terminalOut = tty.slave();
    auto terminal = host::makeTerminalFrontEnd(options, std::move(devices));
    std::string error;
    ASSERT_TRUE(terminal->start(console, error)) << error;
    EXPECT_TRUE(sound->opened);

    // Half blocks: the upper pixel in the foreground colour, the lower one in the background.
    terminal->begin(console);
    console.samples = ramp(0, 50);
    terminal->onRetrace(console);
    const std::string drawn = tty.readUntil("48;2;64;80;96");
    EXPECT_EQ(drawn.rfind(host::kEnterScreen, 0), 0u);
    EXPECT_NE(drawn.find("38;2;16;32;48"), std::string::npos);
    EXPECT_NE(drawn.find("48;2;64;80;96"), std::string::npos);
    EXPECT_NE(drawn.find("\xe2\x96\x80"), std::string::npos) << "no upper half block";
    console.samples.clear();

    // A typed key is a press now and a release a tenth of a virtual second
    // later; Shift comes with a capital letter.
    tty.type("a");
    terminal->onRetrace(console);
    EXPECT_EQ(console.takeKeys(), (std::vector<uint8_t>{0x1E}));
    console.time += host::kOscillatorHz / 20;
    terminal->onRetrace(console);
    EXPECT_TRUE(console.takeKeys().empty());
    console.time += host::kOscillatorHz / 10;
    tty.type("Q");
    terminal->onRetrace(console);
    EXPECT_EQ(console.takeKeys(), (std::vector<uint8_t>{0x9E, 0x2A, 0x10}));
    console.time += host::kOscillatorHz / 5;
    terminal->onRetrace(console);
    EXPECT_EQ(console.takeKeys(), (std::vector<uint8_t>{0x90, 0xAA}));

    terminal->stop(console);
    EXPECT_TRUE(sound->closed);
    EXPECT_EQ(sound->samples, ramp(0, 50));
    const std::string all = tty.readUntil(host::kLeaveScreen);
    EXPECT_EQ(all.substr(all.size() - std::strlen(host::kLeaveScreen)), host::kLeaveScreen);
    termios after{};
    ASSERT_EQ(tcgetattr(tty.slave(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
}

// A terminal front-end on a pseudo-terminal, watching.
struct TerminalRun : FakeHost {
    explicit TerminalRun(host::TerminalColours colours = host::TerminalColours::TrueColour) {
        options.colours = colours;
        console.picture = quadrants(720, 400, 0x102030, 0x102030, 0x405060, 0x405060);
        host::HostDevices onTty = devices();
        onTty.terminalIn = onTty.terminalOut = tty.slave();
        terminal = host::makeTerminalFrontEnd(options, std::move(onTty));
        std::string error;
        EXPECT_TRUE(terminal->start(console, error)) << error;
        terminal->begin(console);
    }
    PseudoTerminal tty;
    host::Options options;
    FakeConsole console;
    std::unique_ptr<host::FrontEnd> terminal;
};

// The same keys as in the window: F1's help is text over the picture, Space
// holds the PC inside the retrace, Page Down asks for a jump; none reaches the PC.
TEST(TerminalFrontEnd, PlayerKeysHelpPauseAndJumpWithoutReachingThePc) {
    TerminalRun run;
    run.terminal->onRetrace(run.console);
    run.tty.type("\x1bOP");  // F1
    run.terminal->onRetrace(run.console);
    run.terminal->onRetrace(run.console);
    EXPECT_NE(run.tty.readUntil("Any key closes").find("Page Down, Page Up"), std::string::npos);

    run.tty.type("x");  // closes the help
    run.terminal->onRetrace(run.console);
    run.tty.type(" ");
    size_t waits = 0;
    run.clock->onSleep = [&](size_t) {
        if (++waits == 4) run.tty.type("\x1b[6~");  // Page Down while paused: one retrace on, at the new place
    };
    run.terminal->onRetrace(run.console);
    EXPECT_EQ(waits, 4u);
    EXPECT_EQ(run.console.jumps, (std::vector<host::Jump>{host::Jump::NextEffect}));
    EXPECT_NE(run.tty.readUntil("paused at frame").find("paused at frame 1 (group-logo)"), std::string::npos);
    // The PC at the new place begins, shows its first retrace and waits there.
    run.terminal->begin(run.console);
    run.clock->onSleep = [&](size_t) { run.tty.type(" "); };
    run.terminal->onRetrace(run.console);
    EXPECT_EQ(run.sound->flow, "pcr") << "paused, the old place's sound cut away, going on";
    EXPECT_TRUE(run.console.takeKeys().empty());
    run.terminal->stop(run.console);
}

// 256 and 16 colours where the terminal takes no more, chosen from
// COLORTERM and terminfo's count unless --colors says.
TEST(TerminalFrontEnd, ColoursInTheDepthTheTerminalTakes) {
    using host::ColourDepth;
    using host::TerminalColours;
    struct Case {
        TerminalColours asked;
        const char* colorterm;
        int colours;
        ColourDepth depth;
    };
    const Case cases[] = {
        {TerminalColours::Automatic, "truecolor", 8, ColourDepth::TrueColour},
        {TerminalColours::Automatic, "24bit", -1, ColourDepth::TrueColour},
        {TerminalColours::Automatic, nullptr, 1 << 24, ColourDepth::TrueColour},
        {TerminalColours::Automatic, nullptr, 256, ColourDepth::Palette256},
        {TerminalColours::Automatic, "", 88, ColourDepth::Sixteen},
        {TerminalColours::Automatic, nullptr, 8, ColourDepth::Sixteen},
        {TerminalColours::Automatic, nullptr, -1, ColourDepth::Sixteen},
        {TerminalColours::Sixteen, "truecolor", 256, ColourDepth::Sixteen},
        {TerminalColours::Palette256, nullptr, 8, ColourDepth::Palette256},
        {TerminalColours::TrueColour, nullptr, 8, ColourDepth::TrueColour},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::chooseColourDepth(c.asked, c.colorterm, c.colours), c.depth) << c.colorterm << " " << c.colours;

    // The CGA's colours are the 16 basic ones; the palette's cube and greys
    // come out as the nearest entry of the two.
    struct Shown {
        uint32_t rgb;
        ColourDepth depth;
        const char* fg;
        const char* bg;
    };
    const Shown shown[] = {
        {0x0000AA, ColourDepth::Sixteen, "34", "44"},
        {0x55FF55, ColourDepth::Sixteen, "92", "102"},
        {0xAA5500, ColourDepth::Sixteen, "33", "43"},
        {0x0000A8, ColourDepth::Sixteen, "34", "44"},
        {0x5F87AF, ColourDepth::Palette256, "38;5;67", "48;5;67"},
        {0x808080, ColourDepth::Palette256, "38;5;244", "48;5;244"},
        {0xFF0000, ColourDepth::Palette256, "38;5;196", "48;5;196"},
        {0x102030, ColourDepth::TrueColour, "38;2;16;32;48", "48;2;16;32;48"},
    };
    for (const Shown& c : shown) {
        std::string fg, bg;
        host::appendColour(fg, host::nearestShown(c.rgb, c.depth), c.depth, false);
        host::appendColour(bg, host::nearestShown(c.rgb, c.depth), c.depth, true);
        EXPECT_EQ(fg, c.fg) << std::hex << c.rgb;
        EXPECT_EQ(bg, c.bg) << std::hex << c.rgb;
    }

    // The front-end draws in the depth it is given.
    TerminalRun run(host::TerminalColours::Palette256);
    run.terminal->onRetrace(run.console);
    const std::string drawn = run.tty.readUntil("\xe2\x96\x80");
    EXPECT_NE(drawn.find("38;5;"), std::string::npos);
    EXPECT_EQ(drawn.find("38;2;"), std::string::npos);
    run.terminal->stop(run.console);
}

// Text over the picture and its margins: the cells it covers are drawn
// again once it goes, and a cell under it that changes meanwhile too.
TEST(TerminalScreen, TextOverThePictureAndItsMarginsLeavesNothingBehind) {
    host::CellPicture p;
    p.termCols = 20;
    p.termRows = 4;
    p.left = 5;
    p.cols = 10;
    p.rows = 4;
    p.upper.assign(40, 0x111111);
    p.lower.assign(40, 0x222222);
    host::TerminalScreen screen;
    std::string out;
    screen.update(p, out);

    host::CellPicture texted = p;
    texted.text.push_back({1, 3, "ABCD", 0xFFFFFF, 0});  // two margin cells, two picture cells
    texted.upper[size_t(1 * 10 + 0)] = 0x333333;         // under the text: not drawn now
    out.clear();
    screen.update(texted, out);
    EXPECT_NE(out.find("\x1b[2;4H"), std::string::npos) << out;
    EXPECT_NE(out.find("ABCD"), std::string::npos);
    EXPECT_EQ(out.find("51;51;51"), std::string::npos) << "a cell under the text is not drawn";

    host::CellPicture after = texted;
    after.text.clear();
    out.clear();
    screen.update(after, out);
    EXPECT_NE(out.find("\x1b[2;4H "), std::string::npos) << "the margin is blank again: " << out;
    EXPECT_NE(out.find("\x1b[2;5H "), std::string::npos);
    EXPECT_NE(out.find("\x1b[2;6H\x1b[38;2;51;51;51"), std::string::npos) << "the cell that changed under it";
    size_t blocks = 0;
    for (size_t at = out.find("\xe2\x96\x80"); at != std::string::npos; at = out.find("\xe2\x96\x80", at + 1)) ++blocks;
    EXPECT_EQ(blocks, 2u) << "both picture cells it covered, the one that changed and the one that did not";
    out.clear();
    screen.update(after, out);
    EXPECT_EQ(out, "") << "nothing more to draw";
}

// Long headless work shows one line of progress on a terminal: the frame,
// how much of the run, the speed; it is taken away at the end. On anything
// else nothing at all.
TEST(Progress, OneLineOnATerminalClearedAtTheEndAndNothingElsewhere) {
    PseudoTerminal tty;
    ASSERT_TRUE(tty.ok());
    std::FILE* err = fdopen(dup(tty.slave()), "w");
    host::Options options;
    options.startFrame = 1000;
    options.frames = 3000;
    {
        host::Progress progress(err, options);
        progress.onFrame(999, 0);
        std::this_thread::sleep_for(300ms);  // it speaks four times a second at most
        progress.onFrame(1500, host::kOscillatorHz * 10);
    }
    std::fclose(err);
    const std::string shown = tty.readUntil("\r\x1b[K");
    EXPECT_NE(shown.find("\rmeridovante: frame 1500 of 3000 (25 %), "), std::string::npos) << shown;
    EXPECT_NE(shown.find("x real time\x1b[K"), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << "cleared at the end";

    std::FILE* file = std::tmpfile();
    {
        host::Progress progress(file, options);
        progress.onFrame(999, 0);
        std::this_thread::sleep_for(300ms);
        progress.onFrame(1500, host::kOscillatorHz * 10);
    }
    EXPECT_EQ(std::ftell(file), 0) << "nothing on a file";
    std::fclose(file);
}

}  // namespace
