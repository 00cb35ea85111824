/*
 * Runs the viewer's loop: messages from the watched PC update the link and go to the front-end,
 * and a retrace is answered so that the PC can go on. News from the look-ahead is taken while
 * waiting and fills the map of snapshots. A change of PC takes two steps: jump() or the loop
 * option has prepare() obtain a new PC from a snapshot, and switchToPrepared() makes it the
 * watched one and kills the old. When no more messages can come, pcEnded() reaps the PC, gives the
 * display back if that is still to do, and ends the other processes.
 */
#include "host/session/viewer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/contract/exit_status.h"
#include "host/contract/signals.h"
#include "host/session/jumps.h"
#include "host/types/show.h"

namespace host::session {

namespace {

// How long a new PC may take to say hello, and the look-ahead to reach a snapshot.
constexpr int kHelloWithinMs = 5000;
constexpr auto kSnapshotWithin = std::chrono::seconds(10);

// Only ASCII a to z change; other bytes pass through, whatever the locale.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

// A message from `peer`, unless it ends or stays stopped first.
bool answerFrom(const Peer& peer, Message& m) {
    // A fresh Health looks at the peer on its own account, apart from the one the link keeps for
    // the watched PC.
    Health health;
    health.watch(peer.pid);
    while (!readable(peer.socket, int(Health::kLookEvery.count())))
        if (!health.fine()) return false;
    return receive(peer.socket, m);
}

}  // namespace

// The link's callback holds this object's address, so a Viewer must stay where it was made; the
// options and the front-end maker are held by reference and must outlive it.
Viewer::Viewer(const Options& options, const ShowingFrontEnd& showing, SharedPicture& picture)
    : options_(options), showing_(showing), link_(picture, [this](Jump where) { return jump(where); }) {}

int Viewer::run(const Peer& pc, int news) {
    link_.connect(pc);
    news_ = news;
    // Interrupt, termination and hang-up go on to the PC, which ends the demo
    // the normal way; here they cut short what waits on the host (ffmpeg).
    const RunSignals signals;
    passSignalsOn(pc.pid);

    int status = 0;
    for (;;) {
        Message m;
        // news_ is read anew at each call; once takeNews() has closed it, it is -1 and only the PC
        // is polled.
        if (!link_.next(m, news_, [this] { takeNews(); })) {
            status = pcEnded();
            break;
        }
        switch (m.header.kind) {
            case Kind::Start: onStart(m); break;
            case Kind::Begin:
                link_.take(m);
                frontEnd_->begin(link_);
                break;
            case Kind::Retrace:
                link_.take(m);
                onRetrace();
                break;
            case Kind::Frame:
                link_.take(m);
                lastFrame_ = m.header.value;
                frontEnd_->onFrame(link_, lastFrame_);
                break;
            case Kind::Stop:
                link_.take(m);
                onStop();
                break;
            default: break;
        }
    }
    passSignalsOn(0);
    return status;
}

void Viewer::onStart(const Message& m) {
    frontEnd_ = showing_(FrontEndKind(m.header.value));
    std::string error;
    uint64_t flags = 0;
    if (frontEnd_->start(link_, error)) {
        flags = kStartedOk;
        if (frontEnd_->wantsSound()) flags |= kWantsSound;
        if (frontEnd_->wantsPictures()) flags |= kWantsPictures;
    } else {
        // The PC gets the error text with no flags set, and a null frontEnd_ tells pcEnded() that
        // nothing is left to stop.
        frontEnd_.reset();
    }
    sendText(link_.pc().socket, Kind::Started, flags, error);
}

void Viewer::onRetrace() {
    // A jump asked for in here leaves its PC in prepared_, which is looked at below.
    frontEnd_->onRetrace(link_);
    if (frontEnd_->takeEndRequest()) {
        endRequested_ = true;
        link_.viewerLeaves();
    }
    // No jump once the run is being ended.
    if (prepared_.pid > 0 && signalsReceived() == 0) {
        // The old PC gets no Go, since it is killed. An end request stays in endRequested_ and
        // goes to the new PC with its first Go.
        switchToPrepared();
        return;
    }
    // A PC is still prepared here only if a signal came after the jump was asked for.
    dropPrepared();
    link_.goOn(std::exchange(endRequested_, false));
}

void Viewer::onStop() {
    // After the closing text --loop starts the show again, unless the
    // viewer asked for the end.
    std::string noLoop;
    // A show that ended before kShowEnd does not start again.
    if (options_.loop && !link_.viewerLeft() && signalsReceived() == 0 && lastFrame_ >= kShowEnd) {
        noLoop = prepare(kShowEffects.front().first);
        if (noLoop.empty()) {
            // The front-end is not stopped: it goes on showing the new PC, and the old one gets no
            // Stopped answer because it is killed.
            switchToPrepared();
            return;
        }
    }
    StoppedReport report;
    try {
        frontEnd_->stop(link_);
    } catch (const AbortRun& abort) {
        // The abort must not leave this process's loop; its status travels to the PC in the
        // report.
        report.abortStatus = abort.status;
    }
    if (!noLoop.empty()) std::fprintf(stderr, "meridovante: the show cannot start again: %s\n", noLoop.c_str());
    const FrontEndStats stats = frontEnd_->stats();
    report.presented = stats.presented;
    report.dropped = stats.dropped;
    report.underruns = stats.underruns;
    std::snprintf(report.audio, sizeof report.audio, "%s", stats.audio.c_str());
    if (const auto shown = frontEnd_->firstShown())
        report.firstShownNs = std::chrono::duration_cast<std::chrono::nanoseconds>(shown->time_since_epoch()).count();
    // Destroyed before cpuSeconds() is read, so that the time its teardown takes is counted, and
    // before the PC ends, so that pcEnded() sees an orderly stop.
    frontEnd_.reset();
    report.cpuSeconds = cpuSeconds();
    // The report goes as raw bytes, which works because both processes are forks of one program
    // and share its layout.
    send(link_.pc().socket, header(Kind::Stopped), {reinterpret_cast<const uint8_t*>(&report), sizeof report});
}

void Viewer::takeNews() {
    Message m;
    if (!receive(news_, m)) {
        ::close(news_);
        news_ = -1;  // it has done its work, or cannot do more
        return;
    }
    if (m.header.kind == Kind::Hello) {
        lookAhead_.pid = pid_t(m.header.value);
        lookAheadHealth_.watch(lookAhead_.pid);
    }
    if (m.header.kind != Kind::Snapshot || m.fd < 0) return;
    Message hello;
    // A snapshot enters the map only after its own hello on the socket that came with the news;
    // that hello carries its process id.
    if (!readable(m.fd, kHelloWithinMs) || !receive(m.fd, hello) || hello.header.kind != Kind::Hello) {
        ::close(m.fd);
        return;
    }
    snapshots_[m.header.value] = {pid_t(hello.header.value), m.fd};
    if (snapshots_.size() == kShowEffects.size()) allSnapshots_ = std::chrono::steady_clock::now();
}

std::string Viewer::jump(Jump where) {
    if (writesCaptures(options_)) return "no jumps while the run writes captures: they describe one run";
    // The picture of this retrace is the frame after the last one presented.
    const JumpTarget target = jumpTarget(where, lastFrame_ + 1, link_.refreshHz(), options_.loop);
    if (!target.first) return target.whyNot;
    // Nothing switches yet: the front-end is still inside its retrace, and onRetrace() makes the
    // change when it returns.
    return prepare(*target.first);
}

const Peer* Viewer::snapshotFor(uint64_t first, std::string& why) {
    // The look-ahead runs far faster than the show; only just after the
    // start may it not have got there yet.
    const auto giveUp = std::chrono::steady_clock::now() + kSnapshotWithin;
    // The wait ends when the snapshot is there, the look-ahead has closed its socket, ten seconds
    // have passed, or the look-ahead is no longer fine.
    while (!snapshots_.count(first) && news_ >= 0 && std::chrono::steady_clock::now() < giveUp) {
        // News comes before health, so snapshots announced by a look-ahead that has since ended
        // are still taken in.
        if (readable(news_, int(Health::kLookEvery.count()))) takeNews();
        else if (lookAhead_.pid > 0 && !lookAheadHealth_.fine()) break;
    }
    const std::string effect = upper(kShowEffects[effectAt(first)].name);
    const auto it = snapshots_.find(first);
    if (it == snapshots_.end()) {
        why = "cannot go to " + effect + ": the look-ahead " +
              (lookAhead_.pid > 0 && !lookAheadHealth_.fine() ? std::string(lookAheadHealth_.trouble()) + " before it"
                                                              : std::string("did not get there"));
        return nullptr;
    }
    // Checked before a request is sent, since a stopped snapshot could not answer one.
    if (const Liveness l = livenessOf(it->second.pid); l != Liveness::Running) {
        why = "cannot go to " + effect + ": its snapshot " + (l == Liveness::Gone ? "has gone" : "is stopped");
        dropSnapshot(first);
        return nullptr;
    }
    // The pointer leads into the map and holds until this entry is erased, so it must not be used
    // after dropSnapshot(first).
    return &it->second;
}

std::string Viewer::prepare(uint64_t first) {
    // Asking again for the same place keeps the PC already forked; another place replaces it.
    if (prepared_.pid > 0 && preparedFirst_ == first) return {};
    dropPrepared();
    std::string why;
    const Peer* snapshot = snapshotFor(first, why);
    if (!snapshot) return why;
    int pair[2];
    if (!socketPair(pair)) return "cannot go there: " + std::string(std::strerror(errno));
    Message forked, hello;
    // The new PC gets pair[1]. This process closes its own copy next, or pair[0] would not report
    // the end when that PC goes.
    const bool sent = send(snapshot->socket, header(Kind::Fork), {}, pair[1]);
    ::close(pair[1]);
    // Two answers are needed in turn: the snapshot's word that the fork worked, then the new PC's
    // hello on its own socket.
    if (!sent || !answerFrom(*snapshot, forked) || forked.header.value != 1 || !readable(pair[0], kHelloWithinMs) ||
        !receive(pair[0], hello) || hello.header.kind != Kind::Hello) {
        ::close(pair[0]);
        dropSnapshot(first);
        return "cannot go to " + upper(kShowEffects[effectAt(first)].name) + ": its snapshot did not answer";
    }
    // The id comes from the hello because the snapshot reports only success, not the id of what it
    // forked.
    prepared_ = {pid_t(hello.header.value), pair[0]};
    preparedFirst_ = first;
    return {};
}

void Viewer::switchToPrepared() {
    // The old PC goes; the new one is where a run started at the effect begins watching.
    const Peer old = link_.pc();
    // Emptying prepared_ hands over ownership; otherwise dropPrepared() would kill the PC now
    // being watched.
    link_.connect(std::exchange(prepared_, Peer{}));
    // Signals are directed to the new PC before the received ones are counted, so one that arrives
    // between the two steps is not missed.
    passSignalsOn(link_.pc().pid);
    // A request the old one got is the new one's to end with.
    if (signalsReceived() > 0) kill(link_.pc().pid, lastSignal());
    killAndReap(old.pid);
    ::close(old.socket);
    // For an effect that begins at frame 600 this gives 599, so a jump at the new PC's first
    // retrace counts from 600.
    lastFrame_ = preparedFirst_ - 1;
}

void Viewer::dropPrepared() {
    if (prepared_.pid <= 0) return;
    killAndReap(prepared_.pid);
    ::close(prepared_.socket);
    prepared_ = {};
}

void Viewer::dropSnapshot(uint64_t first) {
    const auto it = snapshots_.find(first);
    if (it == snapshots_.end()) return;
    // Killed and closed before the erase, which ends the life of the entry that holds its id and
    // socket.
    killAndReap(it->second.pid);
    ::close(it->second.socket);
    snapshots_.erase(it);
}

int Viewer::pcEnded() {
    // Done before the reaping, after which the id may belong to another process.
    passSignalsOn(0);
    const pid_t pid = link_.pc().pid;
    const bool stopped = livenessOf(pid) == Liveness::Stopped;
    // A stopped process would never end by itself, and reap() would wait for it forever.
    const int status = stopped ? killAndReap(pid) : reap(pid);
    // An orderly stop has already reset frontEnd_, so one that is still here means the PC went
    // without sending Stop.
    if (frontEnd_) {
        // The PC ended without a word: the terminal and the display still go back.
        try {
            frontEnd_->stop(link_);
        } catch (const AbortRun&) {
        }
        frontEnd_.reset();
        if (stopped)
            std::fprintf(stderr, "meridovante: the emulated PC's process stopped and did not go on; it was ended\n");
        else std::fprintf(stderr, "meridovante: the emulated PC's process ended unexpectedly (status %d)\n", status);
    }
    endSession();
    if (options_.stats && allSnapshots_)
        std::fprintf(stderr, "meridovante: stats: a snapshot at every effect's start %.2f s after the run began\n",
                     std::chrono::duration<double>(*allSnapshots_ - started_).count());
    return status;
}

void Viewer::endSession() {
    ::close(link_.pc().socket);
    dropPrepared();
    if (news_ >= 0) ::close(news_);
    news_ = -1;
    std::vector<pid_t> left;
    if (lookAhead_.pid > 0) left.push_back(lookAhead_.pid);
    for (auto& [first, snapshot] : snapshots_) {
        ::close(snapshot.socket);
        left.push_back(snapshot.pid);
    }
    snapshots_.clear();
    // All are killed before the first wait, so that they end side by side and none is waited for
    // while still running.
    for (const pid_t pid : left) kill(pid, SIGKILL);
    for (const pid_t pid : left) waitpid(pid, nullptr, 0);
}

}  // namespace host::session
