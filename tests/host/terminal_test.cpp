// The terminal front-end against a stand-in console, on a pseudo-terminal:
// what it draws, which keys reach the PC and for how long, where the sound
// goes, and that the terminal is given back as it was.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "host/frontend.h"
#include "host/terminal_screen.h"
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
    auto sound = std::make_shared<SoundLog>();
    host::HostDevices devices;
    devices.clock = std::make_shared<FakeWallTime>(host::WallClock::time_point(100s));
    devices.sound = std::make_unique<FakeSound>(sound);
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
    console.time += pc::kOscillatorHz / 20;
    terminal->onRetrace(console);
    EXPECT_TRUE(console.takeKeys().empty());
    console.time += pc::kOscillatorHz / 10;
    tty.type("Q");
    terminal->onRetrace(console);
    EXPECT_EQ(console.takeKeys(), (std::vector<uint8_t>{0x9E, 0x2A, 0x10}));
    console.time += pc::kOscillatorHz / 5;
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

}  // namespace
