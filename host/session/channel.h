// What the viewer's process and the emulation's processes of a watched run
// say to each other (host/session/session.h has the design).
//
// Each emulated PC that a viewer watches or may jump to runs in a process
// of its own; the window or the terminal runs in the first process, which
// never forks once SDL has started threads. They meet over Unix sockets of
// whole messages (SOCK_SEQPACKET), which can carry a socket of their own
// to a new process, and over one shared mapping that holds the latest
// retrace's picture. A retrace, the start and the stop are a request and
// its answer: while the viewer's process runs the front-end, the PC waits and
// answers what the front-end asks of its console. The start of watching and
// a presented frame are only news (the front-ends ask nothing then), and a
// retrace's picture is in the shared mapping when the retrace is told, so
// that a frame costs one exchange.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host::session {

enum class Kind : uint32_t {
    // From a PC to the viewer.
    Start,     // value: the front-end's kind; answered by Started
    Begin,     // the viewer starts watching
    Sound,     // samples that belong to the next Retrace or Stop
    Retrace,   // samples follow, value 1: the shared picture is this retrace's; answered by Go
    Frame,     // value: the frame the program presented
    Stop,      // the program has ended, the rest of its sound follows; answered by Stopped
    Rendered,  // the shared picture holds the latest retrace's; answer to Render
    Hello,     // value: the sender's process id, its first message
    Snapshot,  // value: the effect's first frame; carries the snapshot's own socket
    Forked,    // value: 1 when a new PC is running; answer to Fork
    // From the viewer to a PC.
    Started,  // value: StartFlags; the text is why it did not start
    Go,       // value: 1 when the viewer asks to end the demo
    Render,   // bring the shared picture to the latest retrace
    Keys,     // scan codes follow
    Stopped,  // a StoppedReport follows
    Fork,     // to a snapshot: start a PC from here on the socket carried
};

enum StartFlags : uint64_t { kStartedOk = 1, kWantsSound = 2, kWantsPictures = 4 };

struct Header {
    Kind kind{};
    uint32_t bytes = 0;  // payload after the header
    int64_t time = 0;    // the PC's virtual time
    double hz = 0;       // its refresh rate
    uint64_t value = 0;
};

struct Message {
    Header header;
    std::vector<uint8_t> payload;
    int fd = -1;  // a socket that came with it, or -1

    template <class T>
    std::span<const T> items() const {
        return {reinterpret_cast<const T*>(payload.data()), payload.size() / sizeof(T)};
    }
    std::string_view text() const { return {reinterpret_cast<const char*>(payload.data()), payload.size()}; }
};

// A header of `kind` with `value`; the PC's time and rate left out.
inline Header header(Kind kind, uint64_t value = 0) {
    Header h;
    h.kind = kind;
    h.value = value;
    return h;
}

// The largest payload of one message (a sound chunk, a text).
inline constexpr size_t kMaxPayload = 1 << 16;

// Sends one message (and `fd` with it when >= 0); false when the peer is gone.
bool send(int socket, const Header& header, std::span<const uint8_t> payload = {}, int fd = -1);
bool sendText(int socket, Kind kind, uint64_t value, std::string_view text);
// Sound as Sound messages and then `header` with the last part.
bool sendWithSound(int socket, Header header, std::span<const int16_t> sound);
// The next message; false when the peer is gone (or on an error).
bool receive(int socket, Message& out);
// Whether a message (or the end) waits on `socket` within `ms` milliseconds.
bool readable(int socket, int ms);

// A connected pair of sockets, both closed on exec.
bool socketPair(int (&fds)[2]);

// What the front-end's stop left for --stats, from the viewer to the PC.
struct StoppedReport {
    uint64_t presented = 0, dropped = 0, underruns = 0;
    double cpuSeconds = 0;      // the viewer's process
    int64_t firstShownNs = -1;  // steady clock, -1: no picture was shown
    int32_t abortStatus = 0;    // a capture the front-end could not finish: the run's status
    char audio[240] = {};
};

// The latest retrace's picture, in memory that every process of the run shares.
struct SharedPicture {
    static constexpr int kMaxWidth = 1024, kMaxHeight = 768;
    int32_t width = 0, height = 0;
    int32_t hasSameAsAbove = 0;
    uint8_t changed[kMaxHeight];
    uint8_t sameAsAbove[kMaxHeight];
    uint32_t pixels[kMaxWidth * kMaxHeight];
};

// A mapping shared with every process forked after it; null on failure.
SharedPicture* mapSharedPicture();

}  // namespace host::session
