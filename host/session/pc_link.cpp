/*
 * Turns the PC's messages into the state the front-end reads through the console. The viewer's
 * loop waits in next(), hands the message to take(), lets the front-end look, and releases a
 * retrace with goOn(). Sound gathers aside until an event claims it, keys gather until the PC goes
 * on, and a waiting PC is asked for its picture only when the front-end wants it.
 */
#include "host/session/pc_link.h"

#include <poll.h>

#include <cerrno>

#include "host/contract/signals.h"

namespace host::session {

// Time, rate, sound and the waiting flag keep the old PC's values until the next take();
// viewerLeft_ outlasts the change.
void PcLink::connect(const Peer& pc) {
    pc_ = pc;
    health_.watch(pc.pid);
    lost_ = false;
    lines_.forget();
    pendingSound_.clear();
    keys_.clear();  // pressed at the old place
}

bool PcLink::next(Message& m, int alsoReadable, const std::function<void()>& onReadable) {
    for (;;) {
        pollfd fds[2] = {{pc_.socket, POLLIN, 0}, {alsoReadable, POLLIN, 0}};
        const int n = poll(fds, alsoReadable >= 0 ? 2 : 1, int(Health::kLookEvery.count()));
        if (n < 0 && errno != EINTR) return false;
        if (n > 0 && alsoReadable >= 0 && fds[1].revents) onReadable();
        if (n > 0 && fds[0].revents) {
            if (!receive(pc_.socket, m)) return false;
            if (m.header.kind == Kind::Sound) {
                // Sound does not leave this loop: it is kept for the event that take() handles
                // next.
                pendingSound_.insert(pendingSound_.end(), m.items<int16_t>().begin(), m.items<int16_t>().end());
                continue;
            }
            return true;
        }
        // Reached on a timeout, an interrupted poll or news alone, so a silent PC is still looked
        // at.
        if (!health_.fine()) return false;
    }
}

void PcLink::take(const Message& m) {
    now_ = VirtualTime(m.header.time);
    hz_ = m.header.hz;
    sound_ = std::move(pendingSound_);
    pendingSound_.clear();
    const auto samples = m.items<int16_t>();
    // These bring samples of their own, which follow those of the Sound messages before them.
    if (m.header.kind == Kind::Retrace || m.header.kind == Kind::Stop)
        sound_.insert(sound_.end(), samples.begin(), samples.end());
    // The PC waits for an answer to these, and answers requests meanwhile.
    waiting_ = m.header.kind == Kind::Start || m.header.kind == Kind::Retrace || m.header.kind == Kind::Stop;
    rendered_ = false;
    if (m.header.kind == Kind::Retrace && m.header.value == 1) pictureRendered();
}

bool PcLink::goOn(bool endRequested) {
    if (!keys_.empty() && !send(pc_.socket, header(Kind::Keys), keys_)) return false;
    keys_.clear();
    waiting_ = false;
    return send(pc_.socket, header(Kind::Go, endRequested ? 1 : 0));
}

bool PcLink::answer(Message& m) const {
    // The wait runs in slices so that a PC that dies or stays stopped ends it; lost_ then keeps
    // updatePicture() from asking again.
    while (!readable(pc_.socket, int(Health::kLookEvery.count())))
        if (!health_.fine()) return lost_ = true, false;
    if (!receive(pc_.socket, m)) return lost_ = true, false;
    return true;
}

void PcLink::pictureRendered() const {
    rendered_ = true;
    lines_.advance(picture_.height, {picture_.changed, size_t(std::max(picture_.height, 0))});
}

void PcLink::updatePicture(KeptPicture& picture) const {
    // A PC that waits is asked for the picture it has not sent; one that
    // does not wait has sent its latest retrace's.
    if (!rendered_ && waiting_ && !lost_) {
        // On failure the caller's picture stays as it was. On success rendered_ is set, so a
        // second call at this retrace asks nothing.
        Message reply;
        if (!send(pc_.socket, header(Kind::Render)) || !answer(reply)) return;
        pictureRendered();
    }
    const size_t lines = size_t(std::max(picture_.height, 0)), width = size_t(std::max(picture_.width, 0));
    lines_.bring(
        {picture_.width,
         picture_.height,
         {picture_.pixels, width * lines},
         picture_.hasSameAsAbove ? std::span<const uint8_t>(picture_.sameAsAbove, lines) : std::span<const uint8_t>()},
        picture);
}

void PcLink::pressKeys(std::span<const uint8_t> scanCodes) {
    // They reach the keyboard before the PC goes on, at the time of this retrace.
    keys_.insert(keys_.end(), scanCodes.begin(), scanCodes.end());
}

bool PcLink::ending() const { return signalsReceived() > 0 || lost_ || !health_.fine(); }

}  // namespace host::session
