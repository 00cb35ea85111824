// The PC's side of a watched run (host/player.h): the stand-in front-end
// that forwards to the viewer's process, the look-ahead and its snapshots.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>

#include "host/player_channel.h"
#include "host/show.h"
#include "host/signals.h"
#include "pc/fault.h"

namespace host::player {

namespace {

struct PcSide {
    bool active = false;
    int viewer = -1, lookAhead = -1;
    SharedPicture* picture = nullptr;
    bool lookAheadForked = false;
    // The run's own handlers, while a look-ahead or a snapshot ignores them.
    struct sigaction runHandlers[std::size(kRunSignals)]{};
};
PcSide g_side;

// The viewer is gone: nobody is left to show anything to.
[[noreturn]] void viewerGone() { _exit(1); }

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool sayHello(int socket) { return send(socket, header(Kind::Hello, uint64_t(getpid()))); }

// Forks a child whose parent ends at once, so that the child (reparented to
// the viewer, which reaps the processes of the run) is nobody else's
// concern. In the parent: 1 once the child is on its own, -1 when it could
// not be made. In the child: 0.
pid_t forkOnItsOwn() {
    std::fflush(nullptr);
    const pid_t middle = fork();
    if (middle < 0) return -1;
    if (middle == 0) {
        const pid_t child = fork();
        if (child != 0) _exit(child < 0 ? 1 : 0);
        return 0;
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : -1;
}

class StandInFrontEnd final : public FrontEnd {
public:
    StandInFrontEnd(FrontEndKind kind, const Options& options) : kind_(kind), options_(options) {}

    bool start(Console& console, std::string& error) override;
    bool wantsSound() const override { return (flags_ & kWantsSound) != 0; }
    bool wantsPictures() const override { return (flags_ & kWantsPictures) != 0; }
    void begin(Console& console) override { tell(console, Kind::Begin, 0); }
    void onRetrace(Console& console) override {
        if (lookAhead_) return;
        // The picture goes with its retrace: the viewer shows all but a few.
        if (wantsPictures()) renderShared(console);
        event(console, Kind::Retrace, wantsPictures() ? 1 : 0, console.sound());
    }
    // The frame goes with the next message: the viewer wakes once a frame.
    void onFrame(Console&, uint64_t frame) override {
        if (!lookAhead_) presented_ = frame;
    }
    bool restartsWatchingAt(Console& console, uint64_t frame) override;
    bool takeEndRequest() override { return std::exchange(endRequested_, false); }
    void stop(Console& console) override;
    FrontEndStats stats() const override { return stats_; }
    std::optional<std::chrono::steady_clock::time_point> firstShown() const override { return firstShown_; }

private:
    // Tells the viewer of `kind`, then answers it until it says go on.
    void event(Console& console, Kind kind, uint64_t value, std::span<const int16_t> sound);
    // Tells the viewer of `kind`, which needs no answer.
    void tell(Console& console, Kind kind, uint64_t value);
    // The frame presented since the last message, told now.
    void tellPresented();
    // The next message's header, at the console's time and rate, once the
    // frame presented before it has been told.
    Header stamped(const Console& console, Kind kind, uint64_t value = 0);
    // Answers the viewer's requests until a message that is not one.
    Message serve(Console& console);
    // Brings the shared picture to the latest retrace's.
    void renderShared(Console& console);
    void forkLookAhead();
    // In the look-ahead: a snapshot for the effect whose first frame is
    // `first`. True only in a PC started from it later.
    bool takeSnapshot(uint64_t first);
    // In a snapshot: waits for the viewer's Fork requests. Returns (true)
    // only in a PC started from here.
    bool serveAsSnapshot(int commands);

    const FrontEndKind kind_;
    const Options& options_;
    uint64_t flags_ = 0;
    bool lookAhead_ = false;
    size_t nextSnapshot_ = 0;  // in kShowEffects
    bool endRequested_ = false;
    std::optional<uint64_t> presented_;
    KeptPicture kept_;
    FrontEndStats stats_;
    std::optional<std::chrono::steady_clock::time_point> firstShown_;
};

bool StandInFrontEnd::start(Console& console, std::string& error) {
    if (!send(g_side.viewer, header(Kind::Start, uint64_t(kind_)))) viewerGone();
    const Message reply = serve(console);
    flags_ = reply.header.value;
    if (!(flags_ & kStartedOk)) {
        error = std::string(reply.text());
        return false;
    }
    if (!g_side.lookAheadForked) {
        g_side.lookAheadForked = true;
        forkLookAhead();
    }
    return true;
}

void StandInFrontEnd::forkLookAhead() {
    // A run that writes captures describes one run from power-on: no jumps.
    const pid_t pid = writesCaptures(options_) ? -1 : (std::fflush(nullptr), fork());
    if (pid != 0) {
        closeFd(g_side.lookAhead);  // the viewer hears of no snapshot then
        return;
    }
    lookAhead_ = true;
    closeFd(g_side.viewer);
    const struct sigaction ignore = signalAction(SIG_IGN);
    for (size_t i = 0; i < std::size(kRunSignals); ++i) sigaction(kRunSignals[i], &ignore, &g_side.runHandlers[i]);
    if (!sayHello(g_side.lookAhead)) viewerGone();
}

bool StandInFrontEnd::restartsWatchingAt(Console&, uint64_t frame) {
    if (!lookAhead_) return false;
    if (nextSnapshot_ < kShowEffects.size() && frame + 1 == kShowEffects[nextSnapshot_].first) {
        if (takeSnapshot(frame + 1)) return true;
        // Nothing to look ahead for after the last effect's start.
        if (++nextSnapshot_ == kShowEffects.size()) _exit(0);
    }
    if (frame % 64 == 0) {
        pollfd fd{g_side.lookAhead, 0, 0};
        if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR))) viewerGone();
    }
    return false;
}

bool StandInFrontEnd::takeSnapshot(uint64_t first) {
    int commands[2];
    if (!socketPair(commands)) return false;
    const pid_t snapshot = forkOnItsOwn();
    if (snapshot == 0) {
        ::close(commands[0]);
        closeFd(g_side.lookAhead);
        return serveAsSnapshot(commands[1]);
    }
    ::close(commands[1]);
    if (snapshot > 0 && !send(g_side.lookAhead, header(Kind::Snapshot, first), {}, commands[0])) viewerGone();
    ::close(commands[0]);
    return false;
}

bool StandInFrontEnd::serveAsSnapshot(int commands) {
    if (!sayHello(commands)) _exit(0);
    for (;;) {
        Message m;
        if (!receive(commands, m)) _exit(0);
        if (m.header.kind != Kind::Fork || m.fd < 0) {
            if (m.fd >= 0) ::close(m.fd);
            continue;
        }
        const pid_t pc = forkOnItsOwn();
        if (pc == 0) {
            ::close(commands);
            g_side.viewer = m.fd;
            lookAhead_ = false;
            for (size_t i = 0; i < std::size(kRunSignals); ++i)
                sigaction(kRunSignals[i], &g_side.runHandlers[i], nullptr);
            if (!sayHello(g_side.viewer)) viewerGone();
            return true;
        }
        ::close(m.fd);
        if (!send(commands, header(Kind::Forked, pc > 0 ? 1 : 0))) _exit(0);
    }
}

void StandInFrontEnd::event(Console& console, Kind kind, uint64_t value, std::span<const int16_t> sound) {
    if (!sendWithSound(g_side.viewer, stamped(console, kind, value), sound)) viewerGone();
    if (serve(console).header.value != 0) endRequested_ = true;
}

void StandInFrontEnd::tellPresented() {
    if (!presented_) return;
    if (!send(g_side.viewer, header(Kind::Frame, *std::exchange(presented_, std::nullopt)))) viewerGone();
}

void StandInFrontEnd::tell(Console& console, Kind kind, uint64_t value) {
    if (lookAhead_) return;
    if (!send(g_side.viewer, stamped(console, kind, value))) viewerGone();
}

Header StandInFrontEnd::stamped(const Console& console, Kind kind, uint64_t value) {
    tellPresented();
    Header h = header(kind, value);
    h.time = int64_t(console.now());
    h.hz = console.refreshHz();
    return h;
}

Message StandInFrontEnd::serve(Console& console) {
    for (;;) {
        Message m;
        if (!receive(g_side.viewer, m)) viewerGone();
        switch (m.header.kind) {
            case Kind::Render:
                renderShared(console);
                if (!send(g_side.viewer, header(Kind::Rendered))) viewerGone();
                break;
            case Kind::Keys: console.pressKeys(m.items<uint8_t>()); break;
            default: return m;
        }
    }
}

void StandInFrontEnd::renderShared(Console& console) {
    console.updatePicture(kept_);
    SharedPicture& shared = *g_side.picture;
    const pc::RgbFrame& frame = kept_.frame;
    const int w = std::clamp(frame.width, 0, SharedPicture::kMaxWidth);
    const int h = std::clamp(frame.height, 0, SharedPicture::kMaxHeight);
    const bool resized = shared.width != w || shared.height != h;
    shared.width = w;
    shared.height = h;
    for (int y = 0; y < h; ++y) {
        const bool changed = resized || size_t(y) >= kept_.changed.size() || kept_.changed[size_t(y)];
        shared.changed[y] = changed;
        if (changed)
            std::memcpy(&shared.pixels[size_t(y) * size_t(w)], &frame.pixels[size_t(y) * size_t(frame.width)],
                        size_t(w) * sizeof(uint32_t));
    }
    shared.hasSameAsAbove = frame.sameAsAbove.size() >= size_t(h);
    if (shared.hasSameAsAbove) std::memcpy(shared.sameAsAbove, frame.sameAsAbove.data(), size_t(h));
}

void StandInFrontEnd::stop(Console& console) {
    if (lookAhead_) _exit(0);
    if (!sendWithSound(g_side.viewer, stamped(console, Kind::Stop), console.sound())) viewerGone();
    const Message reply = serve(console);
    StoppedReport report;
    if (reply.header.kind == Kind::Stopped && reply.payload.size() == sizeof report)
        std::memcpy(&report, reply.payload.data(), sizeof report);
    report.audio[sizeof report.audio - 1] = 0;
    stats_ = {report.presented, report.dropped, report.underruns, report.audio, report.cpuSeconds};
    if (report.firstShownNs >= 0)
        firstShown_ = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(report.firstShownNs));
    if (report.abortStatus != 0) throw pc::HostAbort{report.abortStatus};
}

}  // namespace

void becomePc(const PcEnds& ends) {
    g_side.active = true;
    g_side.viewer = ends.viewer;
    g_side.lookAhead = ends.lookAhead;
    g_side.picture = ends.picture;
}

bool isPc() { return g_side.active; }

std::unique_ptr<FrontEnd> makeStandIn(FrontEndKind kind, const Options& options) {
    return std::make_unique<StandInFrontEnd>(kind, options);
}

}  // namespace host::player
