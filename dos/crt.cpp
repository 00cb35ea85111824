// The C runtime pieces pc/api.h names, over DOS: formatted output, file
// streams on DOS handles, stat, exit; and the program's start and end.
#include "dos/dos.h"
#include "dos/testing.h"
#include "pc/api.h"
#include "src/main.h"

// The critical-error and Ctrl+Break handlers (entries.S).
extern "C" void dos_critical_error();
extern "C" void dos_break();

struct pc::File {
    uint16_t handle;
    bool open;
    bool text;  // written with LF as CR LF
};

namespace dos {

namespace {

constexpr int kFiles = 8;
constexpr uint16_t kStandardOutput = 1;
pc::File g_files[kFiles] = {};

constexpr uint16_t kChunk = 0x8000;

// DS:DX for a linear address: the offset kept below 16, so that a transfer
// of up to 65,520 bytes does not wrap the segment.
void pointRegisters(DosRegs& r, uint32_t linear) {
    r.ds = uint16_t(linear >> 4);
    r.dx = uint16_t(linear & 15);
}

void setVector(uint8_t vector, uint32_t handler) {
    DosRegs r{};
    r.ax = uint16_t(0x2500 | vector);
    r.ds = uint16_t(handler >> 16);
    r.dx = uint16_t(handler);
    dosCall(r);
}

uint32_t getVector(uint8_t vector) {
    DosRegs r{};
    r.ax = uint16_t(0x3500 | vector);
    dosCall(r);
    return uint32_t(r.bx) | (uint32_t(r.es) << 16);
}

uint32_t ownEntry(void (*entry)()) { return uint32_t(uint16_t(uintptr_t(entry))) | (uint32_t(programSegment()) << 16); }

// DOS wants backslashes on its own and a name short enough for its path
// buffer; the copy keeps the caller's text as it was.
bool dosName(const char* name, char (&out)[128]) {
    size_t i = 0;
    for (; name[i]; ++i) {
        if (i + 1 == sizeof out) return false;
        out[i] = name[i] == '/' ? '\\' : name[i];
    }
    out[i] = '\0';
    return true;
}

// The reason behind a failed call's error code: "fail on INT 24h" (53h)
// says only that the critical-error handler failed it.
uint16_t reasonOf(uint16_t error) {
    if (error != 0x53) return error;
    DosRegs r{};
    r.ax = 0x5900;  // extended error information
    dosCall(r);
    return r.ax;
}

// An open or create; 0 for a handle, else the reason.
uint16_t openHandle(const char* name, uint16_t function, uint16_t& handle) {
    char path[128];
    if (!dosName(name, path)) return 0x03;  // path not found
    DosRegs r{};
    r.ax = function;
    r.cx = 0;  // attributes, for create
    r.dx = uint16_t(uintptr_t(path));
    r.ds = programSegment();
    if (dosCall(r)) return reasonOf(r.ax);
    handle = r.ax;
    return 0;
}

// Moves the file pointer; the new position, or -1.
long seekHandle(uint16_t handle, long offset, int origin) {
    DosRegs r{};
    r.ax = uint16_t(0x4200 | (origin & 3));
    r.bx = handle;
    r.cx = uint16_t(uint32_t(offset) >> 16);
    r.dx = uint16_t(offset);
    if (dosCall(r)) return -1;
    return long((uint32_t(r.dx) << 16) | r.ax);
}

// Reads or writes up to count bytes at a linear address; the bytes moved.
uint32_t transfer(uint16_t function, uint16_t handle, uint32_t linear, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        const uint16_t chunk = uint16_t(count - done > kChunk ? kChunk : count - done);
        DosRegs r{};
        r.ax = function;
        r.bx = handle;
        r.cx = chunk;
        pointRegisters(r, linear + done);
        if (dosCall(r)) break;
        done += r.ax;
        if (r.ax < chunk) break;  // end of file, or a full disk
    }
    return done;
}

// Text to a handle with every LF written as CR LF.
struct TextSink {
    uint16_t handle;
    char buffer[128];
    uint16_t used = 0;

    void flush() {
        writeHandle(handle, linearOf(buffer), used);
        used = 0;
    }
    void put(char c) {
        if (used + 2u > sizeof buffer) flush();
        if (c == '\n') buffer[used++] = '\r';
        buffer[used++] = c;
    }
};

void emitText(void* context, const char* text, size_t length) {
    TextSink& sink = *static_cast<TextSink*>(context);
    for (size_t i = 0; i < length; ++i) sink.put(text[i]);
}

void writeText(uint16_t handle, const char* text, size_t length) {
    TextSink sink{handle, {}};
    emitText(&sink, text, length);
    sink.flush();
}

int formatToHandle(uint16_t handle, const char* format, va_list args) {
    TextSink sink{handle, {}};
    const int n = formatText(emitText, &sink, format, args);
    sink.flush();
    return n;
}

struct BufferSink {
    char* buffer;
    size_t size;
    size_t used;
};

void emitBuffer(void* context, const char* text, size_t length) {
    BufferSink& sink = *static_cast<BufferSink*>(context);
    for (size_t i = 0; i < length; ++i, ++sink.used)
        if (sink.used + 1 < sink.size) sink.buffer[sink.used] = text[i];
}

uint32_t g_previousFault = 0;
bool g_faultHooked = false;

}  // namespace

const char* errorText(uint16_t error) {
    switch (error) {
        case 0x02: return "the drive would not create it";  // DOSBox's CD-ROM drives answer so
        case 0x03: return "its folder does not exist";
        case 0x04: return "too many files are open";
        case 0x05: return "access denied (a read-only file, folder or drive)";
        case 0x13: return "the disk is write-protected";
        case 0x15: return "the drive is not ready";
        case 0x1D: return "the drive could not write";
        case kDiskFull: return "the disk is full";
        default: return nullptr;
    }
}

uint16_t writeAll(uint16_t handle, uint32_t linear, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        const uint16_t chunk = uint16_t(count - done > kChunk ? kChunk : count - done);
        DosRegs r{};
        r.ax = 0x4000;
        r.bx = handle;
        r.cx = chunk;
        pointRegisters(r, linear + done);
        if (dosCall(r)) return reasonOf(r.ax);
        done += r.ax;
        if (r.ax < chunk) return kDiskFull;
    }
    return 0;
}

bool writeHandle(uint16_t handle, uint32_t linear, uint32_t count) { return writeAll(handle, linear, count) == 0; }

uint16_t createFile(const char* name, uint16_t* error) {
    uint16_t handle = 0;
    const uint16_t failed = openHandle(name, 0x3C00, handle);
    if (error) *error = failed;
    return failed ? 0 : handle;
}

void removeFile(const char* name) {
    char path[128];
    if (!dosName(name, path)) return;
    DosRegs r{};
    r.ax = 0x4100;
    r.dx = uint16_t(uintptr_t(path));
    r.ds = programSegment();
    dosCall(r);
}

void closeHandle(uint16_t handle) {
    DosRegs r{};
    r.ax = 0x3E00;
    r.bx = handle;
    dosCall(r);
}

void writeStandardOutput(const char* text, size_t length) { writeText(kStandardOutput, text, length); }

void startRuntime() {
    unreal_enter();
    initNearHeap();
    // A disk error while the program runs answers "fail" to the call that
    // met it, and Ctrl+Break is ignored: DOS must not end the program while
    // its interrupt handlers are installed.
    setVector(0x24, ownEntry(dos_critical_error));
    setVector(0x23, ownEntry(dos_break));
    testing::start();
    g_previousFault = getVector(0x0D);
    unreal_fault_previous[0] = uint16_t(g_previousFault);
    unreal_fault_previous[1] = uint16_t(g_previousFault >> 16);
    setVector(0x0D, ownEntry(unreal_fault));
    g_faultHooked = true;
}

bool stopRuntime() {
    const bool filesWhole = testing::finish();
    for (pc::File& f : g_files)
        if (f.open) pc::fclose(&f);
    if (g_faultHooked) setVector(0x0D, g_previousFault);
    g_faultHooked = false;
    return filesWhole;
}

}  // namespace dos

// Entered from start.S on the program's own stack, in real mode on a 386.
extern "C" [[noreturn]] void dos_main() {
    dos::startRuntime();
    pc::exit(meridovante::main());
}

namespace pc {

int printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = dos::formatToHandle(dos::kStandardOutput, format, args);
    va_end(args);
    return n;
}

int vsnprintf(char* buffer, size_t size, const char* format, va_list args) {
    dos::BufferSink sink{buffer, size, 0};
    const int n = dos::formatText(dos::emitBuffer, &sink, format, args);
    if (size) buffer[sink.used < size ? sink.used : size - 1] = '\0';
    return n;
}

// A run that ends well but could not write a test file in full ends with
// status 4; another failure keeps its own status.
void exit(int status) {
    if (!dos::stopRuntime() && status == 0) status = dos::testing::kFileNotWritten;
    DosRegs r{};
    r.ax = uint16_t(0x4C00 | (status & 0xFF));
    dos::dosCall(r);
    for (;;) {
    }
}

// Modes: r, w or a, with or without b. Text mode writes LF as CR LF; reads
// are binary either way (the program reads only binary files).
File* fopen(const char* name, const char* mode) {
    File* f = nullptr;
    for (File& candidate : dos::g_files)
        if (!candidate.open) {
            f = &candidate;
            break;
        }
    if (!f) return nullptr;
    bool binary = false;
    for (const char* m = mode + 1; *m; ++m) binary = binary || *m == 'b';
    uint16_t handle = 0;
    switch (mode[0]) {
        case 'r':
            if (dos::openHandle(name, 0x3D00, handle)) return nullptr;
            break;
        case 'w':
            if (dos::openHandle(name, 0x3C00, handle)) return nullptr;
            break;
        case 'a':
            if (!dos::openHandle(name, 0x3D01, handle)) dos::seekHandle(handle, 0, kSeekEnd);
            else if (dos::openHandle(name, 0x3C00, handle)) return nullptr;
            break;
        default: return nullptr;
    }
    *f = File{handle, true, mode[0] != 'r' && !binary};
    return f;
}

size_t fread(void* destination, size_t size, size_t count, File* stream) {
    if (!stream || !size) return 0;
    dos::testing::mainFlowIdle();
    return dos::transfer(0x3F00, stream->handle, dos::linearOf(destination), uint32_t(size * count)) / size;
}

size_t fwrite(const void* source, size_t size, size_t count, File* stream) {
    if (!stream || !size) return 0;
    if (stream->text) {
        dos::writeText(stream->handle, static_cast<const char*>(source), size * count);
        return count;
    }
    return dos::transfer(0x4000, stream->handle, dos::linearOf(source), uint32_t(size * count)) / size;
}

int fseek(File* stream, long offset, int origin) {
    if (!stream) return -1;
    return dos::seekHandle(stream->handle, offset, origin) < 0 ? -1 : 0;
}

long ftell(File* stream) { return stream ? dos::seekHandle(stream->handle, 0, kSeekCur) : -1; }

int fclose(File* stream) {
    if (!stream || !stream->open) return -1;
    dos::closeHandle(stream->handle);
    stream->open = false;
    return 0;
}

int vfprintf(File* stream, const char* format, va_list args) {
    if (!stream) return -1;
    if (stream->text) return dos::formatToHandle(stream->handle, format, args);
    char line[256];
    const int n = vsnprintf(line, sizeof line, format, args);
    fwrite(line, 1, size_t(n < int(sizeof line) ? n : int(sizeof line) - 1), stream);
    return n;
}

int stat(const char* name, FileStatus* status) {
    uint16_t handle = 0;
    if (dos::openHandle(name, 0x3D00, handle)) return -1;
    const long size = dos::seekHandle(handle, 0, kSeekEnd);
    dos::closeHandle(handle);
    if (status) status->size = uint32_t(size < 0 ? 0 : size);
    return 0;
}

}  // namespace pc
