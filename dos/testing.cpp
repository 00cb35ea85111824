#include "dos/testing.h"

#include <cstring>

#include "dos/dos.h"
#include "pc/time_of_day.h"
#ifdef MERIDOV_FRAME_LOG
#include "dos/measure.h"
#endif

namespace dos::testing {

bool g_active = false;
bool g_injecting = false;

namespace {

constexpr int kMaxDumps = 64;
constexpr uint32_t kMaxDumpFrame = 99999;  // five digits in the file name
constexpr uint32_t kFrameBufferBytes = 16000;
constexpr uint32_t kVideoMemory = 0xB8000;

// /T
bool g_fixedTime = false;
uint32_t g_hundredths = 0;
// /F
uint32_t g_lastFrame = 0;  // 0: none
// /D
uint32_t g_dumps[kMaxDumps];
int g_dumpCount = 0;
// /O
uint16_t g_oplLog = 0;  // the handle of OPL.LOG, 0 without /O (or once it failed)
const char kOplLog[] = "OPL.LOG";

// Files that could not be written in full, named at the end.
struct Failure {
    uint32_t frame;  // a dump's, or kOplLogFailure
    uint16_t error;
};
constexpr uint32_t kOplLogFailure = 0xFFFFFFFF;
Failure g_failures[kMaxDumps + 1];
int g_failureCount = 0;

// Frame counting.
struct Access {
    uint16_t port = 0xFFFF;
    bool read = false;
    uint8_t value = 0;
};
Access g_last;
uint32_t g_frames = 0;

// The Escape press of /F: waiting for the program's keyboard handler, then
// for interrupts to be on.
bool g_keyboardHooked = false;
bool g_waitingForHandler = false;
bool g_keyPending = false;

// AdLib register writes on their way to OPL.LOG.
struct OplWrite {
    uint32_t tick;
    uint8_t reg, value;
};
// In a block of its own from DOS, taken only under /O: the segment has no
// room to spare for it.
constexpr uint16_t kRing = 4096;
OplWrite* g_ring = nullptr;
volatile uint16_t g_ringHead = 0;  // written at any level
uint16_t g_ringTail = 0;           // main flow only
uint32_t g_lost = 0;
uint8_t g_oplIndex = 0;

void noteFailure(uint32_t frame, uint16_t error) {
    if (g_failureCount < int(sizeof g_failures / sizeof g_failures[0])) g_failures[g_failureCount++] = {frame, error};
}

void dumpName(char (&name)[16], uint32_t frame) {
    pc::snprintf(name, sizeof name, "V%05lu.BIN", static_cast<unsigned long>(frame));
}

// "MERIDOV: NAME could not be written: REASON"
void reportFailure(const char* name, uint16_t error) {
    char line[112];
    const char* reason = errorText(error);
    if (reason) pc::snprintf(line, sizeof line, "MERIDOV: %s could not be written: %s\n", name, reason);
    else pc::snprintf(line, sizeof line, "MERIDOV: %s could not be written: DOS error %02Xh\n", name, unsigned(error));
    writeStandardOutput(line, strlen(line));
}

const char kUsage[] =
    "MERIDOV [/T HH:MM:SS.hh] [/F N] [/D N]... [/O]\n"
    "Without switches the demo runs as it is; the switches are for tests.\n"
    "  /T HH:MM:SS.hh  the DOS clock as on a PC switched on at that time\n"
    "  /F N            end after frame N, as Escape pressed after frame N-1\n"
    "  /D N            the 16,000 bytes at B800:0000 at frame N to Vnnnnn.BIN\n"
    "  /O              every AdLib register write to OPL.LOG: TICK RR VV\n";

void print(const char* text) { writeStandardOutput(text, strlen(text)); }

[[noreturn]] void badSwitch(const char* word, size_t length) {
    char line[96];
    pc::snprintf(line, sizeof line, "MERIDOV: bad switch \"%.*s\" (MERIDOV /? lists them)\n", int(length), word);
    print(line);
    pc::exit(2);
}

bool parseNumber(const char* text, size_t length, uint32_t low, uint32_t high, uint32_t& out) {
    if (length == 0 || length > 10) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + uint32_t(text[i] - '0');
    }
    if (v < low || v > high) return false;
    out = uint32_t(v);
    return true;
}

// HH:MM:SS.hh, two digits each.
bool parseTime(const char* t, size_t length, uint32_t& hundredths) {
    if (length != 11 || t[2] != ':' || t[5] != ':' || t[8] != '.') return false;
    uint32_t h, m, s, c;
    if (!parseNumber(t, 2, 0, 23, h) || !parseNumber(t + 3, 2, 0, 59, m) || !parseNumber(t + 6, 2, 0, 59, s) ||
        !parseNumber(t + 9, 2, 0, 99, c))
        return false;
    hundredths = ((h * 60 + m) * 60 + s) * 100 + c;
    return true;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// A dump that cannot be written whole is removed.
void writeDump(uint32_t frame) {
    char name[16];
    dumpName(name, frame);
    uint16_t error = 0;
    const uint16_t handle = createFile(name, &error);
    if (handle) {
        error = writeAll(handle, kVideoMemory, kFrameBufferBytes);
        closeHandle(handle);
        if (error) removeFile(name);
    }
    if (error) noteFailure(frame, error);
}

// OPL.LOG stops at its first failed write and is removed: the log is whole
// or not there.
void oplLogFailed(uint16_t error) {
    closeHandle(g_oplLog);
    g_oplLog = 0;
    removeFile(kOplLog);
    noteFailure(kOplLogFailure, error);
}

void writeOpl(const char* text, uint16_t length) {
    if (!g_oplLog) return;
    const uint16_t error = writeAll(g_oplLog, linearOf(text), length);
    if (error) oplLogFailed(error);
}

// Appends "TICK RR VV" lines for the waiting writes.
void flushOpl() {
    if (!g_oplLog) return;
    char text[512];
    uint16_t used = 0;
    auto put = [&](char c) { text[used++] = c; };
    while (g_ringTail != g_ringHead) {
        const OplWrite w = g_ring[g_ringTail];
        g_ringTail = uint16_t((g_ringTail + 1) % kRing);
        if (used > sizeof text - 24) {
            writeOpl(text, used);
            used = 0;
        }
        char digits[10];
        int n = 0;
        uint32_t t = w.tick;
        do {
            digits[n++] = char('0' + t % 10);
            t /= 10;
        } while (t);
        while (n) put(digits[--n]);
        const char* hex = "0123456789ABCDEF";
        put(' ');
        put(hex[w.reg >> 4]);
        put(hex[w.reg & 15]);
        put(' ');
        put(hex[w.value >> 4]);
        put(hex[w.value & 15]);
        put('\r');
        put('\n');
    }
    if (used) writeOpl(text, used);
}

void recordOpl(uint8_t value) {
    uint16_t flags;
    asm volatile("pushfw; popw %0; cli" : "=r"(flags)::"memory");
    const uint16_t next = uint16_t((g_ringHead + 1) % kRing);
    if (next == g_ringTail) ++g_lost;
    else {
        g_ring[g_ringHead] = OplWrite{timerInterrupts(), g_oplIndex, value};
        g_ringHead = next;
    }
    asm volatile("pushw %0; popfw" ::"r"(flags) : "memory", "cc");
}

// Runs the program's keyboard handler as IRQ 1 would, with Escape's make
// code waiting at port 60h; its end of interrupt is kept from the interrupt
// controller, which has none in service for it.
void pressEscape() {
    g_keyPending = false;
    g_injecting = true;
    DosRegs r{};
    interrupt(0x09, r);
    g_injecting = false;
}

void deliverKey() {
    if (g_keyPending && interruptsEnabled()) pressEscape();
}

void frameStarted(uint32_t frame) {
#ifdef MERIDOV_FRAME_LOG
    measure::frameStarted(frame);
#endif
    for (int i = 0; i < g_dumpCount; ++i)
        if (g_dumps[i] == frame) writeDump(frame);
    if (g_lastFrame && frame + 1 == g_lastFrame) {
        if (g_keyboardHooked) g_keyPending = true;
        else g_waitingForHandler = true;  // frame 0 comes before the keyboard is hooked
    }
    flushOpl();
    deliverKey();
}

}  // namespace

void start() {
    const uint8_t* psp = pointerTo(programBase());
    const size_t length = psp[0x80] < 127 ? psp[0x80] : 127;
    char tail[128];
    for (size_t i = 0; i < length; ++i) tail[i] = char(psp[0x81 + i]);
    tail[length] = '\0';

    size_t at = 0;
    auto skipBlanks = [&] {
        while (at < length && (tail[at] == ' ' || tail[at] == '\t' || tail[at] == '\r')) ++at;
    };
    // The next word: what follows the switch letter, else the next blank-separated word.
    auto value = [&](size_t& from, size_t& size) {
        if (at < length && tail[at] != ' ' && tail[at] != '\t') {
            from = at;
        } else {
            skipBlanks();
            from = at;
        }
        while (at < length && tail[at] != ' ' && tail[at] != '\t' && tail[at] != '\r') ++at;
        size = at - from;
    };
    bool wantsLog = false;
    for (skipBlanks(); at < length; skipBlanks()) {
        const size_t word = at;
        // The program takes no arguments and ignores what it is given; only
        // the test switches are read, and a malformed one is an error.
        if (tail[at] != '/') {
            while (at < length && tail[at] != ' ' && tail[at] != '\t') ++at;
            continue;
        }
        if (at + 1 >= length) badSwitch(tail + word, 1);
        const char letter = upper(tail[at + 1]);
        at += 2;
        size_t from = 0, size = 0;
        uint32_t n = 0;
        switch (letter) {
            case 'T':
                value(from, size);
                if (!parseTime(tail + from, size, g_hundredths)) badSwitch(tail + word, at - word);
                g_fixedTime = true;
                break;
            case 'F':
                value(from, size);
                if (!parseNumber(tail + from, size, 1, 0xFFFFFFFFu, g_lastFrame)) badSwitch(tail + word, at - word);
                break;
            case 'D':
                value(from, size);
                if (!parseNumber(tail + from, size, 0, kMaxDumpFrame, n) || g_dumpCount == kMaxDumps)
                    badSwitch(tail + word, at - word);
                g_dumps[g_dumpCount++] = n;
                break;
            case 'O':
                if (at < length && tail[at] != ' ' && tail[at] != '\t') badSwitch(tail + word, at + 1 - word);
                wantsLog = true;
                break;
            case '?': print(kUsage); pc::exit(0);
            default: badSwitch(tail + word, 2);
        }
    }
    if (wantsLog) {
        DosRegs r{};
        r.ax = 0x4800;
        r.bx = uint16_t((kRing * sizeof(OplWrite) + 15) / 16);
        if (dosCall(r)) {
            print("MERIDOV: no memory for the /O log\n");
            pc::exit(2);
        }
        g_ring = reinterpret_cast<OplWrite*>(pointerTo(uint32_t(r.ax) << 4));
        uint16_t error = 0;
        g_oplLog = createFile(kOplLog, &error);
        if (!g_oplLog) {
            reportFailure(kOplLog, error);
            pc::exit(kFileNotWritten);
        }
    }
    g_active = g_fixedTime || g_lastFrame || g_dumpCount || g_oplLog;
#ifdef MERIDOV_FRAME_LOG
    if (g_active) measure::start();
#endif
}

bool finish() {
#ifdef MERIDOV_FRAME_LOG
    measure::finish();
#endif
    if (g_oplLog) {
        flushOpl();
        if (g_lost) {
            char line[48];
            const int n = pc::snprintf(line, sizeof line, "# %lu writes lost\r\n", static_cast<unsigned long>(g_lost));
            writeOpl(line, uint16_t(n));
        }
        if (g_oplLog) closeHandle(g_oplLog);
        g_oplLog = 0;
    }
    for (int i = 0; i < g_failureCount; ++i) {
        char name[16];
        if (g_failures[i].frame == kOplLogFailure) memcpy(name, kOplLog, sizeof kOplLog);
        else dumpName(name, g_failures[i].frame);
        reportFailure(name, g_failures[i].error);
    }
    const bool whole = g_failureCount == 0;
    g_failureCount = 0;
    return whole;
}

void mainFlowRead(uint16_t port, uint8_t value) {
    const bool frame = port == 0x3DA && (value & 0x08) && g_last.read && g_last.port == 0x3DA && !(g_last.value & 0x08);
    g_last = Access{port, true, value};
#ifdef MERIDOV_FRAME_LOG
    if (port == 0x3DA && !frame) measure::presentStarted();
#endif
    if (frame) frameStarted(g_frames++);
}

bool takesWrite(uint16_t port, uint8_t value, bool mainFlow) {
    if (mainFlow) g_last = Access{port, false, value};
    if (g_oplLog) {
        if (port == 0x388) g_oplIndex = value;
        else if (port == 0x389) recordOpl(value);
    }
    return !(g_injecting && port == 0x20);
}

void registerWritten(uint16_t port, uint8_t reg, uint8_t value) {
    const bool mainFlow = interruptDepth() == 0;
    takesWrite(port, reg, mainFlow);
    takesWrite(uint16_t(port + 1), value, mainFlow);
}

void interruptsOn() { deliverKey(); }

void mainFlowIdle() {
    if (g_active && interruptDepth() == 0) flushOpl();
}

void vectorSet(uint8_t vector, bool ours) {
    if (vector != 0x09) return;
    g_keyboardHooked = ours;
    if (ours && g_waitingForHandler) {
        g_waitingForHandler = false;
        g_keyPending = true;
    }
}

void timeOfDay(pc::Regs& regs) {
    if (!g_fixedTime) return;
    pc::time_of_day::setDosTime(regs, pc::time_of_day::hundredthsAt(pc::time_of_day::nearestTick(g_hundredths)));
}

}  // namespace dos::testing
