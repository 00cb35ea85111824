// The processes of a watching session as the others see them: alive, stopped
// or gone, and the few things done to them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace host::session {

// A process the viewer talks to: its id and its end of their socket.
struct Peer {
    pid_t pid = -1;
    int socket = -1;
};

enum class Liveness { Running, Stopped, Gone };

// How process `pid` is now, whoever its parent: a zombie is gone.
Liveness livenessOf(pid_t pid);

// Whether a peer can still answer: it has not gone, nor stayed stopped for
// longer than kStoppedFor. Looks at the process no more often than every
// kLookEvery, so that it can be asked at every turn of a loop.
class Health {
public:
    static constexpr auto kLookEvery = std::chrono::milliseconds(100);
    static constexpr auto kStoppedFor = std::chrono::seconds(2);

    void watch(pid_t pid);
    bool fine();
    // Why it is not fine: "ended", "stopped".
    const char* trouble() const { return gone_ ? "ended" : "stopped"; }

private:
    pid_t pid_ = -1;
    std::chrono::steady_clock::time_point lookedAt_{}, stoppedSince_{};
    bool stopped_ = false, gone_ = false, stuck_ = false;
};

// The status a child ended with, as a shell reports it (waits for it).
int reap(pid_t pid);
// Kills `pid` (stopped or not) and reaps it: its status.
int killAndReap(pid_t pid);

// Forks a child whose parent ends at once, so that the child (reparented to
// the viewer, which reaps the processes of the session) is nobody else's
// concern. In the parent: 1 once the child is on its own, -1 when it could
// not be made. In the child: 0.
int forkOnItsOwn();

// Names this process for ps and top ("mdv-pc", "mdv-snapshot", ...).
void nameProcess(const char* name);

}  // namespace host::session
