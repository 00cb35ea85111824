// The terminal front-end: the picture as half blocks, paced and with sound
// as in the window, in the colours the terminal takes, with the player's
// keys (host/player_controls.h) and what they show as text over the picture.
//
// A writer thread turns the latest picture into escape codes and writes
// them, so a slow terminal never holds up the PC (and its sound): a picture
// it had no time for is replaced by the next one and counts as dropped.
// The terminal is restored (cursor, colours, main screen, input mode) when
// the run stops, and also from the handlers of the signals that would end
// or stop the process without the runner's help. What the run has to say
// meanwhile (recordings, screenshots) waits for the main screen.
#include "host/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include "host/contract/frontend.h"
#include "host/contract/signals.h"
#include "host/images/screenshots.h"
#include "host/keyboard/control_keys.h"
#include "host/keyboard/scancodes.h"
#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminal_input.h"
#include "host/terminal/terminal_screen.h"
#include "host/watching/controls.h"
#include "host/watching/watching.h"

namespace host {

namespace {

// What the signal handlers need to put the terminal back: written before
// the handlers are installed, read only by them.
struct TerminalRestore {
    int in = -1, out = -1;
    termios saved{};
    termios raw{};
    std::atomic<bool> active{false};
    std::atomic<bool> resumed{false};
};
TerminalRestore g_restore;

void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= size_t(n);
    }
}

void leaveScreen() {
    writeAll(g_restore.out, kLeaveScreen, std::strlen(kLeaveScreen));
    tcsetattr(g_restore.in, TCSANOW, &g_restore.saved);
}

// Interrupt, termination and hang-up are the run's: it ends the demo the
// normal way, which restores the terminal (where one is left).
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

extern "C" void onFatalSignal(int number) {
    if (g_restore.active.exchange(false)) leaveScreen();
    signal(number, SIG_DFL);
    raise(number);
}

// Ctrl+Z: the shell's screen back, stop; on SIGCONT the picture again.
extern "C" void onStopSignal(int) {
    const int saved = errno;
    const bool active = g_restore.active.load();
    if (active) leaveScreen();
    raise(SIGSTOP);  // SIGTSTP itself stays blocked inside its handler
    if (active) {
        tcsetattr(g_restore.in, TCSANOW, &g_restore.raw);
        writeAll(g_restore.out, kEnterScreen, std::strlen(kEnterScreen));
        g_restore.resumed.store(true);
    }
    errno = saved;
}

// How often a paused terminal reads its keys.
constexpr auto kPausedPoll = std::chrono::milliseconds(10);

class TerminalFrontEnd : public FrontEnd {
public:
    TerminalFrontEnd(const Options& o, HostDevices devices)
        : options_(o),
          givenIn_(devices.terminalIn),
          givenOut_(devices.terminalOut),
          watching_(o.mute, devices),
          messages_(std::tmpfile()),
          controls_(o, watching_, messages_ ? messages_ : stderr, devices.recorder),
          screenshots_(o.rawScreenshots, messages_ ? messages_ : stderr) {}
    ~TerminalFrontEnd() override {
        close();
        if (messages_) std::fclose(messages_);
    }

    bool start(Console& console, std::string& error) override;
    bool wantsSound() const override { return !options_.mute; }
    void begin(Console& console) override {
        watching_.begin();
        controls_.begin(console);
    }
    void onRetrace(Console& console) override;
    void onFrame(Console& console, uint64_t frame) override { controls_.onFrame(console, frame); }
    bool takeEndRequest() override { return false; }
    void stop(Console& console) override {
        // The terminal comes back, with what was said meanwhile, whatever the recordings left to say.
        struct Closing {
            TerminalFrontEnd& terminal;
            ~Closing() { terminal.close(); }
        } closing{*this};
        controls_.stop(console);
    }
    FrontEndStats stats() const override {
        // A picture the writer had no time for was replaced by the next one.
        const uint64_t replaced = replaced_.load();
        return watching_.stats(posted_ - replaced, replaced);
    }

private:
    void close();
    void writerLoop();
    void readKeys(Console& console);
    // The picture at the terminal's size, with the overlay's text.
    CellPicture cells();
    void post(CellPicture picture);

    const Options& options_;
    const int givenIn_, givenOut_;
    int in_ = -1, out_ = -1, ownFd_ = -1;
    bool started_ = false;
    struct sigaction oldFatal_[std::size(kFatalSignals)]{};
    struct sigaction oldStop_ {};

    Watching watching_;
    KeyboardTranslator keys_;
    // Keys a terminal reported, with the time their synthetic hold ends.
    struct Held {
        TerminalKey key;
        VirtualTime until;
    };
    std::vector<Held> held_;
    static constexpr VirtualTime kHold = kOscillatorHz / 10;
    KeptPicture frame_;
    ColourDepth depth_ = ColourDepth::TrueColour;
    Overlay overlay_;
    winsize size_{};
    std::string audioWarning_;
    uint64_t posted_ = 0;
    // What the run says while the picture covers the terminal, for after.
    std::FILE* messages_;
    Controls controls_;
    Screenshots screenshots_;

    // Between the program's thread and the writer.
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    CellPicture next_;
    bool pending_ = false, quit_ = false;
    std::atomic<uint64_t> replaced_{0};
};

bool TerminalFrontEnd::start(Console&, std::string& error) {
    if (givenIn_ >= 0 && givenOut_ >= 0) {
        in_ = givenIn_;
        out_ = givenOut_;
    } else if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        in_ = STDIN_FILENO;
        out_ = STDOUT_FILENO;
    } else {
        ownFd_ = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
        if (ownFd_ < 0) {
            error = "no terminal to draw on";
            return false;
        }
        in_ = out_ = ownFd_;
    }
    termios saved{};
    if (tcgetattr(in_, &saved) != 0) {
        error = std::string("cannot set up the terminal (") + std::strerror(errno) + ")";
        close();
        return false;
    }
    // Keys one at a time without echo; Ctrl+C still interrupts (the runner
    // turns the first one into Escape).
    termios raw = saved;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~tcflag_t(IXON | ICRNL);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    g_restore.in = in_;
    g_restore.out = out_;
    g_restore.saved = saved;
    g_restore.raw = raw;
    const struct sigaction fatal = signalAction(onFatalSignal);
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &fatal, &oldFatal_[i]);
    const struct sigaction stopAction = signalAction(onStopSignal);
    sigaction(SIGTSTP, &stopAction, &oldStop_);
    depth_ = chooseColourDepth(options_.colours, std::getenv("COLORTERM"), terminfoColours());
    tcsetattr(in_, TCSANOW, &raw);
    writeAll(out_, kEnterScreen, std::strlen(kEnterScreen));
    g_restore.active.store(true);
    started_ = true;
    // Said on the main screen after the run: the picture covers the terminal now.
    if (std::string why; !watching_.openAudio(why)) audioWarning_ = why;
    writer_ = std::thread([this] { writerLoop(); });
    return true;
}

void TerminalFrontEnd::close() {
    screenshots_.wait();
    if (writer_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        writer_.join();
    }
    watching_.closeAudio();
    if (started_) {
        if (g_restore.active.exchange(false)) leaveScreen();
        for (size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &oldFatal_[i], nullptr);
        sigaction(SIGTSTP, &oldStop_, nullptr);
        started_ = false;
        if (!audioWarning_.empty())
            std::fprintf(stderr, "meridovante: %s; the demo played silent\n", audioWarning_.c_str());
        audioWarning_.clear();
        if (messages_) passOnKept(messages_, stderr);
    }
    if (ownFd_ >= 0) ::close(ownFd_);
    ownFd_ = in_ = out_ = -1;
}

void TerminalFrontEnd::onRetrace(Console& console) {
    if (!started_) return;
    controls_.onRetrace(console);
    const VirtualTime now = console.now();
    if (watching_.arrive(console, console.sound())) {
        console.updatePicture(frame_);
        CellPicture picture = cells();
        watching_.waitUntilDue(now);
        post(std::move(picture));
        controls_.pictureShown();
        ++posted_;
    }
    readKeys(console);
    // Paused: the keys, and the picture again when what stands over it or the terminal's size changes.
    while (controls_.holding(console) && started_) {
        const auto& clock = watching_.clock();
        clock->sleepUntil(clock->now() + kPausedPoll);
        readKeys(console);
        winsize size{};
        if (ioctl(out_, TIOCGWINSZ, &size) != 0) size = size_;
        if (controls_.overlay() != overlay_ || size.ws_col != size_.ws_col || size.ws_row != size_.ws_row)
            post(cells());
    }
}

CellPicture TerminalFrontEnd::cells() {
    if (ioctl(out_, TIOCGWINSZ, &size_) != 0 || size_.ws_col == 0) size_ = winsize{24, 80, 0, 0};
    CellPicture picture;
    sampleFrame(frame_.frame, size_.ws_col, size_.ws_row, picture, depth_);
    overlay_ = controls_.overlay();
    const int cols = picture.termCols;
    const auto place = [&](int row, int col, std::string text, uint32_t fg, uint32_t bg) {
        if (row < 0 || row >= picture.termRows || col >= cols) return;
        if (col < 0) {
            text.erase(0, size_t(-col));
            col = 0;
        }
        text.resize(std::min(text.size(), size_t(cols - col)));
        if (!text.empty()) picture.text.push_back({row, col, std::move(text), fg, bg});
    };
    if (!overlay_.message.empty()) place(picture.top, picture.left + 1, " " + overlay_.message + " ", 0xFFFFFF, 0);
    if (overlay_.recording) place(picture.top, picture.left + picture.cols - 6, " REC ", 0xFFFFFF, 0xAA0000);
    if (!overlay_.help.empty()) {
        size_t wide = 0;
        for (const std::string& line : overlay_.help) wide = std::max(wide, line.size() + 4);
        const int rows = int(overlay_.help.size()) + 2;
        const int top = std::max(0, (picture.termRows - rows) / 2), left = (cols - int(wide)) / 2;
        for (int r = 0; r < rows; ++r) {
            std::string line = r == 0 || r == rows - 1 ? "" : "  " + overlay_.help[size_t(r - 1)];
            line.resize(wide, ' ');
            place(top + r, left, std::move(line), 0xFFFFFF, 0x0000AA);
        }
    }
    return picture;
}

void TerminalFrontEnd::post(CellPicture picture) {
    {
        std::lock_guard lock(mutex_);
        if (pending_) replaced_.fetch_add(1);
        next_ = std::move(picture);
        pending_ = true;
    }
    wake_.notify_one();
}

void TerminalFrontEnd::writerLoop() {
    TerminalScreen screen(depth_);
    std::string bytes;
    for (;;) {
        CellPicture picture;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return pending_ || quit_; });
            if (quit_) return;
            picture = std::move(next_);
            pending_ = false;
        }
        if (g_restore.resumed.exchange(false)) screen.invalidate();
        bytes.clear();
        screen.update(picture, bytes);
        writeAll(out_, bytes.data(), bytes.size());
    }
}

void TerminalFrontEnd::readKeys(Console& console) {
    const VirtualTime now = console.now();
    std::vector<uint8_t> bytes;
    // Synthetic releases first, then what the terminal sent since.
    for (size_t i = 0; i < held_.size();) {
        if (held_[i].until > now) {
            ++i;
            continue;
        }
        const TerminalKey k = held_[i].key;
        keys_.release(k.key, bytes);
        if (k.ctrl) keys_.release(SDL_SCANCODE_LCTRL, bytes);
        if (k.shift) keys_.release(SDL_SCANCODE_LSHIFT, bytes);
        held_.erase(held_.begin() + std::ptrdiff_t(i));
    }
    pollfd fd{in_, POLLIN, 0};
    char input[256];
    if (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
        const ssize_t n = ::read(in_, input, sizeof input);
        if (n > 0) {
            for (const TerminalKey& k : parseTerminalInput(std::string_view(input, size_t(n)))) {
                // The player's keys, and the one that closes the help, are not the PC's.
                const std::optional<ControlAction> action =
                    k.ctrl ? std::nullopt : controlAction(k.key, usSymbol(k.key), k.shift, false);
                const bool closingHelp = controls_.helpShown();
                if (controls_.keyDown(console, action)) {
                    if (!closingHelp && action == ControlAction::Screenshot) screenshots_.take(frame_.frame);
                    continue;
                }
                if (action) continue;
                if (k.key == SDL_SCANCODE_ESCAPE) controls_.viewerLeaves(console);
                // The terminal repeating a key that is still held keeps it held.
                bool holding = false;
                for (Held& h : held_)
                    if (h.key == k) {
                        h.until = now + kHold;
                        holding = true;
                    }
                if (holding) continue;
                if (k.shift) keys_.press(SDL_SCANCODE_LSHIFT, now, bytes);
                if (k.ctrl) keys_.press(SDL_SCANCODE_LCTRL, now, bytes);
                keys_.press(k.key, now, bytes);
                held_.push_back({k, now + kHold});
            }
        }
    }
    keys_.tick(now, bytes);
    if (!bytes.empty()) console.pressKeys(bytes);
}

}  // namespace

std::unique_ptr<FrontEnd> makeTerminalFrontEnd(const Options& options, HostDevices devices) {
    return std::make_unique<TerminalFrontEnd>(options, std::move(devices));
}

}  // namespace host
