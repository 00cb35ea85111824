#include "host/session/forwarder.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/contract/exit_status.h"

namespace host::session {

void viewerGone() { _exit(1); }

bool sayHello(int socket) { return send(socket, header(Kind::Hello, uint64_t(getpid()))); }

Forwarder::~Forwarder() {
    if (viewer_ >= 0) ::close(viewer_);
}

void Forwarder::detach() {
    if (viewer_ >= 0) ::close(viewer_);
    viewer_ = -1;
}

bool Forwarder::start(Console& console, std::string& error) {
    if (!send(viewer_, header(Kind::Start, uint64_t(showing_.kind)))) viewerGone();
    const Message reply = serve(console);
    showing_.flags = reply.header.value;
    if (!(showing_.flags & kStartedOk)) {
        error = std::string(reply.text());
        return false;
    }
    return true;
}

void Forwarder::onRetrace(Console& console) {
    // The picture goes with its retrace: the viewer shows all but a few.
    if (wantsPictures()) renderShared(console);
    event(console, Kind::Retrace, wantsPictures() ? 1 : 0, console.sound());
}

bool Forwarder::takeEndRequest() { return std::exchange(endRequested_, false); }

void Forwarder::event(Console& console, Kind kind, uint64_t value, std::span<const int16_t> sound) {
    if (!sendWithSound(viewer_, stamped(console, kind, value), sound)) viewerGone();
    if (serve(console).header.value != 0) endRequested_ = true;
}

void Forwarder::tell(Console& console, Kind kind, uint64_t value) {
    if (!send(viewer_, stamped(console, kind, value))) viewerGone();
}

Header Forwarder::stamped(const Console& console, Kind kind, uint64_t value) {
    if (presented_ && !send(viewer_, header(Kind::Frame, *std::exchange(presented_, std::nullopt)))) viewerGone();
    Header h = header(kind, value);
    h.time = int64_t(console.now());
    h.hz = console.refreshHz();
    return h;
}

Message Forwarder::serve(Console& console) {
    for (;;) {
        Message m;
        if (!receive(viewer_, m)) viewerGone();
        switch (m.header.kind) {
            case Kind::Render:
                renderShared(console);
                if (!send(viewer_, header(Kind::Rendered))) viewerGone();
                break;
            case Kind::Keys: console.pressKeys(m.items<uint8_t>()); break;
            default: return m;
        }
    }
}

void Forwarder::renderShared(Console& console) {
    console.updatePicture(kept_);
    SharedPicture& shared = *showing_.picture;
    const Picture& frame = kept_.frame;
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

void Forwarder::stop(Console& console) {
    if (!sendWithSound(viewer_, stamped(console, Kind::Stop, 0), console.sound())) viewerGone();
    const Message reply = serve(console);
    StoppedReport report;
    if (reply.header.kind == Kind::Stopped && reply.payload.size() == sizeof report)
        std::memcpy(&report, reply.payload.data(), sizeof report);
    report.audio[sizeof report.audio - 1] = 0;
    stats_ = {report.presented, report.dropped, report.underruns, report.audio, report.cpuSeconds};
    if (report.firstShownNs >= 0)
        firstShown_ = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(report.firstShownNs));
    if (report.abortStatus != 0) throw AbortRun{report.abortStatus};
}

}  // namespace host::session
