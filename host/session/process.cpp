/*
 * Reads a process's state from /proc, judges it over time, and forks, kills and reaps processes.
 * Health::fine() calls livenessOf() at intervals and remembers what it found; killAndReap() ends
 * in reap().
 */
#include "host/session/process.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

namespace host::session {

Liveness livenessOf(pid_t pid) {
    if (pid <= 0) return Liveness::Gone;
    // The state is the field after the name, which is in parentheses and may hold spaces.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return Liveness::Gone;
    // The last ')' counts, since the name may hold one too: in "7 (a) b) S 1" it is followed by a
    // space and the state S.
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return Liveness::Gone;
    switch (line[close + 2]) {
        case 'Z':
        case 'X': return Liveness::Gone;
        case 'T':
        case 't': return Liveness::Stopped;
        default: return Liveness::Running;
    }
}

void Health::watch(pid_t pid) {
    *this = Health();
    pid_ = pid;
}

bool Health::fine() {
    if (gone_ || stuck_) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - lookedAt_ < kLookEvery) return true;
    lookedAt_ = now;
    switch (livenessOf(pid_)) {
        case Liveness::Gone: gone_ = true; return false;
        case Liveness::Stopped:
            if (!stopped_) stoppedSince_ = now;
            stopped_ = true;
            // First seen stopped at 5.0 s, a process is still fine at 7.0 s and stuck at 7.1 s;
            // from then on only watch() clears it.
            stuck_ = now - stoppedSince_ > kStoppedFor;
            return !stuck_;
        case Liveness::Running: stopped_ = false; return true;
    }
    return true;
}

int reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 1;
    }
    // Exit status 3 gives 3; death by SIGKILL, signal 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int killAndReap(pid_t pid) {
    ::kill(pid, SIGKILL);
    return reap(pid);
}

int forkOnItsOwn() {
    // Output still buffered would be copied into the children and could be written twice.
    std::fflush(nullptr);
    const pid_t middle = fork();
    if (middle < 0) return -1;
    if (middle == 0) {
        const pid_t child = fork();
        // The exit status tells the waiting parent whether the second fork worked.
        if (child != 0) _exit(child < 0 ? 1 : 0);
        return 0;
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : -1;
}

void nameProcess(const char* name) { prctl(PR_SET_NAME, name, 0, 0, 0); }

}  // namespace host::session
