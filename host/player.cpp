// The viewer's side of a watched run (host/player.h): the front-end, a
// console that reaches the PC in another process, the jumps and the loop.
#include "host/player.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "host/player_channel.h"
#include "host/runner.h"
#include "host/show.h"
#include "host/signals.h"
#include "pc/fault.h"

namespace host {

namespace player {

namespace {

// The status a child ended with, as a shell reports it.
int reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The window or the terminal itself, where the viewer runs it.
std::unique_ptr<FrontEnd> makeShowingFrontEnd(FrontEndKind kind, const Options& options) {
    return kind == FrontEndKind::Terminal ? makeTerminalFrontEnd(options) : makeWindowFrontEnd(options);
}

// Seconds into an effect within which Page Up goes to the effect before.
constexpr double kPreviousWithin = 3.0;

class Viewer final : public Console {
public:
    explicit Viewer(const Options& options) : options_(options) {}

    // The viewer's part of the run, once the PC runs in `pc` on `socket`
    // and a look-ahead may tell of snapshots on `lookAhead`.
    int run(pid_t pc, int socket, int lookAhead, SharedPicture* picture);

    pc::Time now() const override { return now_; }
    double refreshHz() const override { return hz_; }
    void updatePicture(KeptPicture& picture) const override;
    void pressKeys(std::span<const uint8_t> scanCodes) override;
    std::span<const int16_t> sound() const override { return sound_; }
    std::string jump(Jump where) override;
    bool ending() const override { return signalsReceived() > 0; }

private:
    struct Process {
        pid_t pid = -1;
        int socket = -1;
    };

    // The PC's next message, taking the look-ahead's news on the way.
    bool nextFromPc(Message& m);
    void takeLookAheadNews();
    void onStart(const Message& m);
    void onStop();
    // The event's time and sound, for the front-end to see.
    void take(const Message& m);
    // The PC has brought the shared picture to its latest retrace.
    void pictureRendered() const;
    void goOn();
    // Replaces the PC with one started from the snapshot of the effect that
    // begins at `first`; false (the old one goes on) when there is none.
    bool switchTo(uint64_t first);
    const Process* snapshotFor(uint64_t first);
    int pcEnded();
    void endEmulation();

    const Options& options_;
    Process pc_;
    int lookAhead_ = -1;
    pid_t lookAheadPid_ = -1;
    std::map<uint64_t, Process> snapshots_;  // by their effect's first frame
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> allSnapshots_;
    SharedPicture* picture_ = nullptr;
    std::unique_ptr<FrontEnd> frontEnd_;

    pc::Time now_ = 0;
    double hz_ = 70;
    std::vector<int16_t> sound_, pendingSound_;
    uint64_t lastFrame_ = 0;  // the frame the program presented last
    bool endRequested_ = false;
    bool waiting_ = false;       // the PC waits for an answer to its last message
    std::vector<uint8_t> keys_;  // pressed since the PC last went on
    bool viewerEnded_ = false;   // Escape, or the window closed: no --loop
    std::optional<uint64_t> pendingJump_;

    // The shared picture, as far as the front-end's pictures have seen it.
    mutable bool rendered_ = false;  // since the PC's last event
    mutable bool freshPc_ = true;    // every line is new to every picture
    mutable uint64_t generation_ = 0;
    mutable std::vector<uint64_t> lineGeneration_;
};

int Viewer::run(pid_t pc, int socket, int lookAhead, SharedPicture* picture) {
    pc_ = {pc, socket};
    lookAhead_ = lookAhead;
    picture_ = picture;
    // Interrupt, termination and hang-up go on to the PC, which ends the demo
    // the normal way; here they cut short what waits on the host (ffmpeg).
    const RunSignals signals;
    passSignalsOn(pc);

    int status = 0;
    for (;;) {
        Message m;
        if (!nextFromPc(m)) {
            status = pcEnded();
            break;
        }
        switch (m.header.kind) {
            case Kind::Sound:
                pendingSound_.insert(pendingSound_.end(), m.items<int16_t>().begin(), m.items<int16_t>().end());
                break;
            case Kind::Start: onStart(m); break;
            case Kind::Begin:
                take(m);
                frontEnd_->begin(*this);
                break;
            case Kind::Retrace:
                take(m);
                frontEnd_->onRetrace(*this);
                if (frontEnd_->takeEndRequest()) endRequested_ = viewerEnded_ = true;
                // No jump once the run is being ended.
                if (pendingJump_ && signalsReceived() == 0 && switchTo(*std::exchange(pendingJump_, std::nullopt)))
                    break;
                pendingJump_.reset();
                goOn();
                break;
            case Kind::Frame:
                take(m);
                lastFrame_ = m.header.value;
                frontEnd_->onFrame(*this, lastFrame_);
                break;
            case Kind::Stop:
                take(m);
                onStop();
                break;
            default: break;
        }
    }
    passSignalsOn(0);
    return status;
}

bool Viewer::nextFromPc(Message& m) {
    for (;;) {
        pollfd fds[2] = {{pc_.socket, POLLIN, 0}, {lookAhead_, POLLIN, 0}};
        if (poll(fds, lookAhead_ >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (lookAhead_ >= 0 && fds[1].revents) takeLookAheadNews();
        if (fds[0].revents) return receive(pc_.socket, m);
    }
}

void Viewer::takeLookAheadNews() {
    Message m;
    if (!receive(lookAhead_, m)) {
        ::close(lookAhead_);
        lookAhead_ = -1;  // it has done its work, or cannot do more
        return;
    }
    if (m.header.kind == Kind::Hello) lookAheadPid_ = pid_t(m.header.value);
    if (m.header.kind != Kind::Snapshot || m.fd < 0) return;
    Message hello;
    if (!receive(m.fd, hello) || hello.header.kind != Kind::Hello) {
        ::close(m.fd);
        return;
    }
    snapshots_[m.header.value] = {pid_t(hello.header.value), m.fd};
    if (snapshots_.size() == kShowEffects.size()) allSnapshots_ = std::chrono::steady_clock::now();
}

void Viewer::onStart(const Message& m) {
    frontEnd_ = makeShowingFrontEnd(FrontEndKind(m.header.value), options_);
    std::string error;
    uint64_t flags = 0;
    if (frontEnd_->start(*this, error)) {
        flags = kStartedOk;
        if (frontEnd_->wantsSound()) flags |= kWantsSound;
        if (frontEnd_->wantsPictures()) flags |= kWantsPictures;
    } else {
        frontEnd_.reset();
    }
    sendText(pc_.socket, Kind::Started, flags, error);
}

void Viewer::take(const Message& m) {
    now_ = pc::Time(m.header.time);
    hz_ = m.header.hz;
    sound_ = std::move(pendingSound_);
    pendingSound_.clear();
    const auto samples = m.items<int16_t>();
    if (m.header.kind == Kind::Retrace || m.header.kind == Kind::Stop)
        sound_.insert(sound_.end(), samples.begin(), samples.end());
    // The PC waits for an answer to these, and answers requests meanwhile.
    waiting_ = m.header.kind == Kind::Start || m.header.kind == Kind::Retrace || m.header.kind == Kind::Stop;
    rendered_ = false;
    if (m.header.kind == Kind::Retrace && m.header.value == 1) pictureRendered();
}

void Viewer::pictureRendered() const {
    const SharedPicture& shared = *picture_;
    rendered_ = true;
    ++generation_;
    lineGeneration_.resize(size_t(shared.height));
    for (int y = 0; y < shared.height; ++y)
        if (freshPc_ || shared.changed[y]) lineGeneration_[size_t(y)] = generation_;
    freshPc_ = false;
}

void Viewer::goOn() {
    if (!keys_.empty()) {
        send(pc_.socket, header(Kind::Keys), keys_);
        keys_.clear();
    }
    send(pc_.socket, header(Kind::Go, std::exchange(endRequested_, false) ? 1 : 0));
}

void Viewer::onStop() {
    // After the closing text --loop starts the show again, unless the
    // viewer asked for the end.
    if (options_.loop && !viewerEnded_ && signalsReceived() == 0 && lastFrame_ >= kShowEnd &&
        switchTo(kShowEffects.front().first))
        return;
    StoppedReport report;
    try {
        frontEnd_->stop(*this);
    } catch (const pc::HostAbort& abort) {
        report.abortStatus = abort.status;
    }
    const FrontEndStats stats = frontEnd_->stats();
    report.presented = stats.presented;
    report.dropped = stats.dropped;
    report.underruns = stats.underruns;
    std::snprintf(report.audio, sizeof report.audio, "%s", stats.audio.c_str());
    if (const auto shown = frontEnd_->firstShown())
        report.firstShownNs = std::chrono::duration_cast<std::chrono::nanoseconds>(shown->time_since_epoch()).count();
    frontEnd_.reset();
    report.cpuSeconds = cpuSeconds();
    send(pc_.socket, header(Kind::Stopped), {reinterpret_cast<const uint8_t*>(&report), sizeof report});
}

std::string Viewer::jump(Jump where) {
    if (writesCaptures(options_)) return "no jumps while the run writes captures: they describe one run";
    // The picture of this retrace is the frame after the last one presented.
    const uint64_t shown = lastFrame_ + 1;
    const size_t effect = effectAt(shown);
    if (where == Jump::NextEffect) {
        if (effect + 1 < kShowEffects.size()) pendingJump_ = kShowEffects[effect + 1].first;
        else if (options_.loop) pendingJump_ = kShowEffects.front().first;
        else return "the last effect";
    } else {
        const uint64_t within = uint64_t(kPreviousWithin * hz_);
        const bool early = effect > 0 && shown < kShowEffects[effect].first + within;
        pendingJump_ = kShowEffects[early ? effect - 1 : effect].first;
    }
    return {};
}

const Viewer::Process* Viewer::snapshotFor(uint64_t first) {
    // The look-ahead runs far faster than the show; only just after the
    // start may it not have got there yet.
    while (!snapshots_.count(first) && lookAhead_ >= 0) {
        pollfd fd{lookAhead_, POLLIN, 0};
        if (poll(&fd, 1, -1) < 0 && errno != EINTR) break;
        if (fd.revents) takeLookAheadNews();
    }
    const auto it = snapshots_.find(first);
    return it == snapshots_.end() ? nullptr : &it->second;
}

bool Viewer::switchTo(uint64_t first) {
    const Process* snapshot = snapshotFor(first);
    int pair[2];
    if (!snapshot || !socketPair(pair)) return false;
    Message forked, hello;
    const bool sent = send(snapshot->socket, header(Kind::Fork), {}, pair[1]);
    ::close(pair[1]);
    if (!sent || !receive(snapshot->socket, forked) || forked.header.value != 1 || !receive(pair[0], hello) ||
        hello.header.kind != Kind::Hello) {
        ::close(pair[0]);
        return false;
    }
    // The old PC goes; the new one is where a run started at `first` begins watching.
    const Process old = pc_;
    pc_ = {pid_t(hello.header.value), pair[0]};
    passSignalsOn(pc_.pid);
    // A request the old one got is the new one's to end with.
    if (signalsReceived() > 0) kill(pc_.pid, lastSignal());
    kill(old.pid, SIGKILL);
    reap(old.pid);
    ::close(old.socket);
    lastFrame_ = first - 1;
    freshPc_ = true;
    pendingSound_.clear();
    keys_.clear();  // pressed at the old place
    return true;
}

int Viewer::pcEnded() {
    passSignalsOn(0);
    const int status = reap(pc_.pid);
    if (frontEnd_) {
        // The PC ended without a word: the terminal and the display still go back.
        std::fprintf(stderr, "meridovante: the emulated PC's process ended unexpectedly (status %d)\n", status);
        try {
            frontEnd_->stop(*this);
        } catch (const pc::HostAbort&) {
        }
        frontEnd_.reset();
    }
    endEmulation();
    if (options_.stats && allSnapshots_)
        std::fprintf(stderr, "meridovante: stats: a snapshot at every effect's start %.2f s after the run began\n",
                     std::chrono::duration<double>(*allSnapshots_ - started_).count());
    return status;
}

void Viewer::endEmulation() {
    ::close(pc_.socket);
    std::vector<pid_t> left;
    if (lookAhead_ >= 0) ::close(lookAhead_);
    if (lookAheadPid_ > 0) left.push_back(lookAheadPid_);
    for (auto& [first, snapshot] : snapshots_) {
        ::close(snapshot.socket);
        left.push_back(snapshot.pid);
    }
    for (const pid_t pid : left) kill(pid, SIGKILL);
    for (const pid_t pid : left) waitpid(pid, nullptr, 0);
}

void Viewer::updatePicture(KeptPicture& picture) const {
    const SharedPicture& shared = *picture_;
    // A PC that waits is asked for the picture it has not sent; one that
    // does not wait has sent its latest retrace's.
    if (!rendered_ && waiting_) {
        Message reply;
        if (!send(pc_.socket, header(Kind::Render)) || !receive(pc_.socket, reply)) return;
        pictureRendered();
    }
    pc::RgbFrame& frame = picture.frame;
    const bool whole = frame.width != shared.width || frame.height != shared.height || picture.generation == 0 ||
                       lineGeneration_.size() != size_t(shared.height);
    frame.width = shared.width;
    frame.height = shared.height;
    frame.pixels.resize(size_t(shared.width) * size_t(shared.height));
    picture.changed.assign(size_t(shared.height), 0);
    for (int y = 0; y < shared.height; ++y) {
        if (!whole && lineGeneration_[size_t(y)] <= picture.generation) continue;
        picture.changed[size_t(y)] = 1;
        std::memcpy(&frame.pixels[size_t(y) * size_t(shared.width)], &shared.pixels[size_t(y) * size_t(shared.width)],
                    size_t(shared.width) * sizeof(uint32_t));
    }
    if (shared.hasSameAsAbove) frame.sameAsAbove.assign(shared.sameAsAbove, shared.sameAsAbove + shared.height);
    else frame.sameAsAbove.clear();
    picture.generation = generation_;
}

void Viewer::pressKeys(std::span<const uint8_t> scanCodes) {
    if (std::find(scanCodes.begin(), scanCodes.end(), uint8_t(0x01)) != scanCodes.end()) viewerEnded_ = true;
    // They reach the keyboard before the PC goes on, at the time of this retrace.
    keys_.insert(keys_.end(), scanCodes.begin(), scanCodes.end());
}

// Whether the options may show the demo in a window or a terminal.
bool mayBeWatched(const Options& o) {
    if (!o.recordPath.empty() || o.frontEnd == FrontEndKind::Headless) return false;
    if (o.frontEnd != FrontEndKind::Automatic) return true;
    return hasDisplay() || hasTerminal();
}

}  // namespace

}  // namespace player

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

bool hasTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

int runWatchable(const Options& options, const std::function<int()>& here) {
    using namespace player;
    if (!mayBeWatched(options)) return here();
    SharedPicture* picture = mapSharedPicture();
    int toPc[2] = {-1, -1}, lookAhead[2] = {-1, -1};
    if (!picture || !socketPair(toPc) || !socketPair(lookAhead)) {
        for (int fd : {toPc[0], toPc[1], lookAhead[0], lookAhead[1]})
            if (fd >= 0) ::close(fd);
        return here();
    }
    // The processes of the run that lose their parents are this one's to
    // reap, so that it can end them and wait for them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::fflush(nullptr);
    const pid_t viewer = getpid();
    const pid_t pc = fork();
    if (pc == 0) {
        setpgid(0, 0);  // the terminal's signals are the viewer's
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != viewer) _exit(1);
        // The closing text reaches the terminal even from another process group.
        signal(SIGTTOU, SIG_IGN);
        ::close(toPc[0]);
        ::close(lookAhead[0]);
        becomePc({toPc[1], lookAhead[1], picture});
        return here();
    }
    ::close(toPc[1]);
    ::close(lookAhead[1]);
    if (pc < 0) {
        ::close(toPc[0]);
        ::close(lookAhead[0]);
        return here();
    }
    return Viewer(options).run(pc, toPc[0], lookAhead[0], picture);
}

std::unique_ptr<FrontEnd> makeWatchedFrontEnd(FrontEndKind kind, const Options& options) {
    if (player::isPc()) return player::makeStandIn(kind, options);
    return player::makeShowingFrontEnd(kind, options);
}

}  // namespace host
