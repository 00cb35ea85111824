// The viewer's console in a watching session: what the front-end asks of
// the PC goes to the PC's process, which waits for the viewer at every
// retrace and answers meanwhile; the picture comes in memory they share.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/contract/console.h"
#include "host/session/channel.h"
#include "host/session/process.h"
#include "host/types/picture.h"

namespace host::session {

class PcLink final : public Console {
public:
    // Jumps are the viewer's to make.
    PcLink(SharedPicture& picture, std::function<std::string(Jump)> jump) : picture_(picture), jump_(std::move(jump)) {}

    // Talks to `pc` from now on: a new PC, whose every line is new.
    void connect(const Peer& pc);
    const Peer& pc() const { return pc_; }

    // The PC's next message; false when it cannot come (the PC has ended or
    // stays stopped: see health()). `alsoReadable` is polled meanwhile, and
    // `onReadable` called when it has something.
    bool next(Message& m, int alsoReadable, const std::function<void()>& onReadable);
    // A message from the PC: its time, rate and sound are what the
    // front-end sees now.
    void take(const Message& m);
    // Lets the PC go on from the retrace it waits in, with the keys pressed
    // meanwhile; `endRequested` asks it to end the demo.
    bool goOn(bool endRequested);
    Health& health() { return health_; }
    // Whether the PC was lost while the front-end asked it something.
    bool lost() const { return lost_; }
    // Whether the viewer asked for the end (Escape, the window closed).
    bool viewerLeft() const { return viewerLeft_; }

    VirtualTime now() const override { return now_; }
    double refreshHz() const override { return hz_; }
    void updatePicture(KeptPicture& picture) const override;
    void pressKeys(std::span<const uint8_t> scanCodes) override;
    std::span<const int16_t> sound() const override { return sound_; }
    std::string jump(Jump where) override { return jump_(where); }
    bool ending() const override;
    void viewerLeaves() override { viewerLeft_ = true; }

private:
    // The PC has brought the shared picture to its latest retrace.
    void pictureRendered() const;
    // The PC's answer to a request; false when none can come.
    bool answer(Message& m) const;

    SharedPicture& picture_;
    std::function<std::string(Jump)> jump_;
    Peer pc_;
    mutable Health health_;
    mutable bool lost_ = false;

    VirtualTime now_ = 0;
    double hz_ = 70;
    std::vector<int16_t> sound_, pendingSound_;
    bool waiting_ = false;       // the PC waits for an answer to its last message
    std::vector<uint8_t> keys_;  // pressed since the PC last went on
    bool viewerLeft_ = false;

    // The shared picture, as far as the front-end's pictures have seen it.
    mutable bool rendered_ = false;  // since the PC's last event
    mutable PictureLines lines_;
};

}  // namespace host::session
