#include "host/session/session.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host/session/channel.h"
#include "host/session/forwarder.h"
#include "host/session/look_ahead.h"
#include "host/session/process.h"
#include "host/session/viewer.h"

namespace host {

namespace session {

namespace {

// The PC's process as the run sees it: its stand-in front-end and its copy point.
class PcSide final : public WatchedPc {
public:
    PcSide(int viewer, int news, SharedPicture* picture, bool keepsCopies)
        : viewer_(viewer), picture_(picture), lookAhead_(news), keepsCopies_(keepsCopies) {}

    std::unique_ptr<FrontEnd> standIn(FrontEndKind kind) override {
        auto forwarder = std::make_unique<Forwarder>(Showing{kind, 0, picture_}, viewer_);
        lookAhead_.follow(*forwarder);
        return forwarder;
    }
    CopyPoint* copies() override { return keepsCopies_ ? &lookAhead_ : nullptr; }

private:
    int viewer_;
    SharedPicture* picture_;
    LookAhead lookAhead_;
    bool keepsCopies_;
};

// Whether the options may show the demo in a window or a terminal.
bool mayBeWatched(const Options& o) {
    if (!o.recordPath.empty() || o.frontEnd == FrontEndKind::Headless) return false;
    if (o.frontEnd != FrontEndKind::Automatic) return true;
    return hasDisplay() || hasTerminal();
}

}  // namespace

}  // namespace session

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

bool hasTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

int runWatched(const Options& options, const ShowingFrontEnd& showing, const std::function<int(WatchedPc*)>& runPc) {
    using namespace session;
    if (!mayBeWatched(options)) return runPc(nullptr);
    SharedPicture* picture = mapSharedPicture();
    int toPc[2] = {-1, -1}, news[2] = {-1, -1};
    if (!picture || !socketPair(toPc) || !socketPair(news)) {
        for (int fd : {toPc[0], toPc[1], news[0], news[1]})
            if (fd >= 0) ::close(fd);
        return runPc(nullptr);
    }
    // The processes of the session that lose their parents are this one's
    // to reap, so that it can end them and wait for them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::fflush(nullptr);
    const pid_t viewer = getpid();
    const pid_t pc = fork();
    if (pc == 0) {
        setpgid(0, 0);  // the terminal's signals are the viewer's
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != viewer) _exit(1);
        nameProcess("mdv-pc");
        // The closing text reaches the terminal even from another process group.
        signal(SIGTTOU, SIG_IGN);
        ::close(toPc[0]);
        ::close(news[0]);
        // A run that writes captures describes one run from power-on: no copies.
        PcSide side(toPc[1], news[1], picture, !writesCaptures(options));
        return runPc(&side);
    }
    ::close(toPc[1]);
    ::close(news[1]);
    if (pc < 0) {
        ::close(toPc[0]);
        ::close(news[0]);
        return runPc(nullptr);
    }
    return Viewer(options, showing, *picture).run({pc, toPc[0]}, news[0]);
}

}  // namespace host
