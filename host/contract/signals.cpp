#include "host/contract/signals.h"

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
    // Writes to files and pipes go on where the signal found them.
    const struct sigaction action = signalAction(onRequest, SA_RESTART);
    for (size_t i = 0; i < std::size(kRunSignals); ++i) sigaction(kRunSignals[i], &action, &g_saved[i]);
    const struct sigaction ignore = signalAction(SIG_IGN);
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
