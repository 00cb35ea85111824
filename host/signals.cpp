#include "host/signals.h"

#include <atomic>
#include <csignal>
#include <iterator>

namespace host {

namespace {

std::atomic<int> g_last{0};
std::atomic<int> g_pending{0};
std::atomic<int> g_received{0};
std::atomic<int> g_passOn{0};
struct sigaction g_saved[std::size(kRunSignals)]{};
struct sigaction g_savedPipe {};

extern "C" void onRequest(int number) {
    g_last.store(number);
    g_pending.fetch_add(1);
    g_received.fetch_add(1);
    if (const int pid = g_passOn.load(); pid > 0) kill(pid, number);
}

}  // namespace

RunSignals::RunSignals() {
    g_last = 0;
    g_pending = 0;
    g_received = 0;
    struct sigaction action {};
    action.sa_handler = onRequest;
    // Writes to files and pipes go on where the signal found them.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kRunSignals); ++i) sigaction(kRunSignals[i], &action, &g_saved[i]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &g_savedPipe);
}

RunSignals::~RunSignals() {
    for (size_t i = 0; i < std::size(kRunSignals); ++i) sigaction(kRunSignals[i], &g_saved[i], nullptr);
    sigaction(SIGPIPE, &g_savedPipe, nullptr);
}

int takeSignals() { return g_pending.exchange(0); }
int signalsReceived() { return g_received.load(); }
int lastSignal() { return g_last.load(); }

void passSignalsOn(int pid) { g_passOn.store(pid); }

}  // namespace host
