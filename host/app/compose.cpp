/*
 * Puts one run together from a program, a front-end and, when the run is watched, a session around
 * both. runDemo passes the demo's main to runProgram, which gives runWatched two things: a way to
 * make the real window or terminal, and a body that fills in RunParts for runShow. The front-end
 * is chosen in a callback, because starting it needs the Console and CaptureReport handed to that
 * callback.
 */
#include "host/app/compose.h"

#include <memory>
#include <string>

#include "host/audio/audio_output.h"
#include "host/contract/exit_status.h"
#include "host/recorder/recorder.h"
#include "host/run/run.h"
#include "host/session/session.h"
#include "host/terminal/terminal.h"
#include "host/types/show.h"
#include "host/window/window.h"
#include "src/main.h"

namespace host {

namespace {

// The window or the terminal itself, where the viewer runs it.
std::unique_ptr<FrontEnd> showingFrontEnd(FrontEndKind kind, const Options& options) {
    // Each call builds a new HostDevices, so a terminal tried after a failed window gets an
    // AudioOutput of its own.
    return kind == FrontEndKind::Terminal ? makeTerminalFrontEnd(options, hostDevices())
                                          : makeWindowFrontEnd(options, hostDevices());
}

// The front-end the options ask for, started: in a watched run's PC the
// session's stand-in for the viewer's. Null after a message when it cannot
// start: a recording (reported, status 4) or a window or terminal asked for
// by name (status 2); the automatic choice falls back, and says so.
StartedFrontEnd chooseFrontEnd(const Options& o, Console& console, std::FILE* err, CaptureReport& report,
                               WatchedPc* watched) {
    std::string error;
    // A record path wins over the front-end kind, and a recorder that cannot start ends the choice
    // here instead of falling back to another front-end.
    if (!o.recordPath.empty()) {
        std::unique_ptr<FrontEnd> recorder = makeRecordFrontEnd(o, err, report);
        if (recorder->start(console, error)) return {std::move(recorder)};
        report.failed("--record " + o.recordPath, error);
        return {nullptr, kExitCaptureFailed};
    }
    const auto make = [&](FrontEndKind kind) { return watched ? watched->standIn(kind) : showingFrontEnd(kind, o); };
    const auto attempt = [&](FrontEndKind kind) -> std::unique_ptr<FrontEnd> {
        // Both automatic attempts share this string, so without the clearing the terminal's
        // message could carry the window's reason.
        error.clear();
        std::unique_ptr<FrontEnd> f = make(kind);
        return f->start(console, error) ? std::move(f) : nullptr;
    };
    std::unique_ptr<FrontEnd> chosen;
    switch (o.frontEnd) {
        // Null is the wanted result here, so it comes with no message and no exit status.
        case FrontEndKind::Headless: break;
        case FrontEndKind::Window:
        case FrontEndKind::Terminal:
            if (!(chosen = attempt(o.frontEnd))) {
                std::fprintf(err, "meridovante: cannot show the demo %s (%s)\n",
                             o.frontEnd == FrontEndKind::Window ? "in a window" : "in the terminal", error.c_str());
                return {nullptr, kExitBadOptions};
            }
            break;
        case FrontEndKind::Automatic:
            if (hasDisplay()) {
                chosen = attempt(FrontEndKind::Window);
                if (!chosen) std::fprintf(err, "meridovante: no window (%s)\n", error.c_str());
            }
            // With a display whose window fails and no terminal, the last branch still runs, so
            // two messages appear: the window's reason, then the headless notice. A window that
            // started skips both branches.
            if (!chosen && hasTerminal()) {
                chosen = attempt(FrontEndKind::Terminal);
                if (!chosen) std::fprintf(err, "meridovante: no terminal (%s); running headless\n", error.c_str());
            } else if (!chosen) {
                std::fprintf(err, "meridovante: no display and no terminal to show the demo on; running headless\n");
            }
            break;
    }
    return {std::move(chosen)};
}

}  // namespace

HostDevices hostDevices() {
    HostDevices devices;
    devices.clock = hostWallTime();
    // Constructing the AudioOutput opens nothing; the device is only taken by its open().
    devices.sound = std::make_unique<AudioOutput>();
    devices.recorder = makeRecordFrontEnd;
    return devices;
}

int runProgram(const Options& options, const std::function<int()>& program, std::FILE* out, std::FILE* err,
               std::optional<uint64_t> lastFrame) {
    const ShowingFrontEnd showing = [&](FrontEndKind kind) { return showingFrontEnd(kind, options); };
    // These lambdas refer to options, err and watched by reference, so none of them may be kept
    // beyond this call.
    return runWatched(options, showing, [&](WatchedPc* watched) {
        RunParts parts;
        parts.program = program;
        parts.lastFrame = lastFrame;
        parts.frontEnd = [&](Console& console, CaptureReport& report) {
            return chooseFrontEnd(options, console, err, report, watched);
        };
        parts.copies = watched ? watched->copies() : nullptr;
        return runShow(options, parts, out, err);
    });
}

int runDemo(const Options& options, std::FILE* out, std::FILE* err) {
    // kShowEnd is the demo's own last frame; other programs given to runProgram have no such limit
    // unless their caller names one.
    return runProgram(
        options, [] { return int(meridovante::main()); }, out, err, kShowEnd);
}

}  // namespace host
