// The run's front-end in a PC's process of a watching session: it tells the
// viewer of every retrace, frame and the start and stop of watching, and
// answers what the viewer's front-end asks of the console meanwhile.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/contract/frontend.h"
#include "host/options/options.h"
#include "host/session/channel.h"

namespace host::session {

// What a PC's process shows the viewer with: the front-end's kind there,
// what that front-end wants, and the picture the processes share.
struct Showing {
    FrontEndKind kind = FrontEndKind::Window;
    uint64_t flags = 0;  // StartFlags, once the viewer's front-end has started
    SharedPicture* picture = nullptr;
};

class Forwarder final : public FrontEnd {
public:
    // Talks to the viewer on `viewer`, which it closes when it goes.
    Forwarder(const Showing& showing, int viewer) : showing_(showing), viewer_(viewer) {}
    ~Forwarder() override;
    Forwarder(const Forwarder&) = delete;
    Forwarder& operator=(const Forwarder&) = delete;

    // Has the viewer start its front-end; what it wants is then known.
    bool start(Console& console, std::string& error) override;
    const Showing& showing() const { return showing_; }
    // Closes this process's end of the socket: a copy of the process that
    // does not talk to the viewer.
    void detach();

    bool wantsSound() const override { return (showing_.flags & kWantsSound) != 0; }
    bool wantsPictures() const override { return (showing_.flags & kWantsPictures) != 0; }
    void begin(Console& console) override { tell(console, Kind::Begin, 0); }
    void onRetrace(Console& console) override;
    // The frame goes with the next message: the viewer wakes once a frame.
    void onFrame(Console&, uint64_t frame) override { presented_ = frame; }
    bool takeEndRequest() override;
    void stop(Console& console) override;
    FrontEndStats stats() const override { return stats_; }
    std::optional<std::chrono::steady_clock::time_point> firstShown() const override { return firstShown_; }

private:
    // Tells the viewer of `kind`, then answers it until it says go on.
    void event(Console& console, Kind kind, uint64_t value, std::span<const int16_t> sound);
    // Tells the viewer of `kind`, which needs no answer.
    void tell(Console& console, Kind kind, uint64_t value);
    // The next message's header, at the console's time and rate, once the
    // frame presented before it has been told.
    Header stamped(const Console& console, Kind kind, uint64_t value = 0);
    // Answers the viewer's requests until a message that is not one.
    Message serve(Console& console);
    // Brings the shared picture to the latest retrace's.
    void renderShared(Console& console);

    Showing showing_;
    int viewer_;
    bool endRequested_ = false;
    std::optional<uint64_t> presented_;
    KeptPicture kept_;
    FrontEndStats stats_;
    std::optional<std::chrono::steady_clock::time_point> firstShown_;
};

// The viewer has gone: nobody is left to show anything to.
[[noreturn]] void viewerGone();

// Says who this process is, as its first message on `socket`.
bool sayHello(int socket);

}  // namespace host::session
