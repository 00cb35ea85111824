#include "host/session/look_ahead.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "host/session/channel.h"
#include "host/session/process.h"
#include "host/session/snapshot_server.h"
#include "host/types/show.h"

namespace host::session {

namespace {

// The look-ahead's front-end: nobody watches it.
class Unwatched final : public FrontEnd {
public:
    explicit Unwatched(const Showing& showing) : showing_(showing) {}
    bool start(Console&, std::string&) override { return true; }
    bool wantsSound() const override { return (showing_.flags & kWantsSound) != 0; }
    bool wantsPictures() const override { return (showing_.flags & kWantsPictures) != 0; }
    // There is nothing to look ahead for once the show has ended.
    void stop(Console&) override { _exit(0); }

private:
    Showing showing_;
};

}  // namespace

std::unique_ptr<FrontEnd> LookAhead::atFrame(uint64_t frame) {
    if (!forked_) {
        forked_ = true;
        if (!forkLookAhead()) return nullptr;
        // This process is the look-ahead now: the first snapshot may be due at once.
        if (std::unique_ptr<FrontEnd> pc = snapshotAt(frame)) return pc;
        return std::make_unique<Unwatched>(showing_);
    }
    if (!ahead_) return nullptr;
    if (std::unique_ptr<FrontEnd> pc = snapshotAt(frame)) return pc;
    if (frame % 64 == 0) {
        pollfd fd{news_, 0, 0};
        if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR))) viewerGone();
    }
    return nullptr;
}

bool LookAhead::forkLookAhead() {
    if (forwarder_) showing_ = forwarder_->showing();
    std::fflush(nullptr);
    const pid_t pid = news_ >= 0 && forwarder_ ? fork() : -1;
    if (pid != 0) {
        // The viewer hears of snapshots from the look-ahead alone.
        if (news_ >= 0) ::close(news_);
        news_ = -1;
        return false;
    }
    ahead_ = true;
    nameProcess("mdv-look-ahead");
    // The forwarder's socket is the PC's: the viewer must see it close when the PC goes.
    forwarder_->detach();
    const struct sigaction ignore = signalAction(SIG_IGN);
    for (size_t i = 0; i < std::size(kRunSignals); ++i) sigaction(kRunSignals[i], &ignore, &runHandlers_[i]);
    if (!sayHello(news_)) viewerGone();
    return true;
}

std::unique_ptr<FrontEnd> LookAhead::snapshotAt(uint64_t frame) {
    if (nextSnapshot_ >= kShowEffects.size() || frame + 1 != kShowEffects[nextSnapshot_].first) return nullptr;
    int commands[2];
    if (socketPair(commands)) {
        const int snapshot = forkOnItsOwn();
        if (snapshot == 0) {
            ::close(commands[0]);
            ::close(news_);
            nameProcess("mdv-snapshot");
            const int viewer = SnapshotServer(commands[1]).serve();
            // A PC again, watched from the effect's first frame.
            ahead_ = false;
            nameProcess("mdv-pc");
            for (size_t i = 0; i < std::size(kRunSignals); ++i) sigaction(kRunSignals[i], &runHandlers_[i], nullptr);
            if (!sayHello(viewer)) viewerGone();
            return std::make_unique<Forwarder>(showing_, viewer);
        }
        ::close(commands[1]);
        if (snapshot > 0 && !send(news_, header(Kind::Snapshot, frame + 1), {}, commands[0])) viewerGone();
        ::close(commands[0]);
    }
    // Nothing to look ahead for after the last effect's start.
    if (++nextSnapshot_ == kShowEffects.size()) _exit(0);
    return nullptr;
}

}  // namespace host::session
