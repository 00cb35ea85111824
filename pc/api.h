// The program's view of the PC.
//
// Everything the demo program does to the machine goes through this header:
// port I/O, the interrupt flag, software interrupts with a register set, far
// routines, the 1 MiB address space and the pieces of the C runtime it names
// (near heap, formatted output, file streams, exit). The calls carry exactly
// the values a real-mode program would use; the current machine (set by the
// host around the program's run) carries them out.
//
// Nothing here hands out a host pointer that is not bounded by the address
// space: far pointers are resolved to spans that lie inside it.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pc {

// ---------------------------------------------------------------------------
// Addresses

// A real-mode far pointer. Stored in memory as offset, then segment.
struct FarPtr {
    uint16_t segment = 0;
    uint16_t offset = 0;

    constexpr uint32_t linear() const { return uint32_t(segment) * 16u + offset; }
    constexpr bool isNull() const { return segment == 0 && offset == 0; }
    // Pointer arithmetic moves the offset only and wraps at 64 KiB, as a
    // 16-bit offset register does.
    constexpr FarPtr operator+(uint32_t delta) const { return FarPtr{segment, uint16_t(offset + delta)}; }
    friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

// A near pointer: an offset in the program's data segment. 0 is null.
using NearPtr = uint16_t;

// 1 MiB plus the 64 KiB above it that segment FFFFh reaches.
inline constexpr uint32_t kAddressSpaceBytes = 0x110000;
inline constexpr uint16_t kVideoSegment = 0xB800;

// Little-endian fields of records placed in emulated memory. They have an
// alignment of 1, so a record may sit at any address, as it does on an 8086.
struct U8 {
    uint8_t v;
    constexpr operator uint8_t() const { return v; }
    constexpr U8& operator=(uint8_t x) {
        v = x;
        return *this;
    }
};
struct U16 {
    uint8_t b[2];
    constexpr operator uint16_t() const { return uint16_t(b[0] | (b[1] << 8)); }
    constexpr U16& operator=(uint16_t x) {
        b[0] = uint8_t(x);
        b[1] = uint8_t(x >> 8);
        return *this;
    }
};
struct S16 {
    U16 raw;
    constexpr operator int16_t() const { return int16_t(uint16_t(raw)); }
    constexpr S16& operator=(int16_t x) {
        raw = uint16_t(x);
        return *this;
    }
};
struct U32 {
    U16 lo, hi;
    constexpr operator uint32_t() const { return uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16); }
    constexpr U32& operator=(uint32_t x) {
        lo = uint16_t(x);
        hi = uint16_t(x >> 16);
        return *this;
    }
};
struct S32 {
    U32 raw;
    constexpr operator int32_t() const { return int32_t(uint32_t(raw)); }
    constexpr S32& operator=(int32_t x) {
        raw = uint32_t(x);
        return *this;
    }
};
struct FarField {
    U16 offset, segment;
    constexpr operator FarPtr() const { return FarPtr{segment, offset}; }
    constexpr FarField& operator=(FarPtr p) {
        offset = p.offset;
        segment = p.segment;
        return *this;
    }
};

// Bytes of the address space. A span that would leave it is a machine fault.
std::span<uint8_t> bytes(FarPtr p, uint32_t count);
uint8_t peekb(FarPtr p);
void pokeb(FarPtr p, uint8_t value);
uint16_t peekw(FarPtr p);
void pokew(FarPtr p, uint16_t value);

// A record of byte-aligned fields placed at p.
template <class T>
T& record(FarPtr p) {
    static_assert(alignof(T) == 1, "records in emulated memory are byte aligned");
    return *reinterpret_cast<T*>(bytes(p, sizeof(T)).data());
}

// The program's data segment and near pointers into it.
uint16_t dataSegment();
inline FarPtr nearToFar(NearPtr p) { return FarPtr{dataSegment(), p}; }

struct SegmentRegisters {
    uint16_t es, cs, ss, ds;
};
SegmentRegisters segmentRegisters();

// ---------------------------------------------------------------------------
// Processor and ports

uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);
void cli();
void sti();

// The register set of a software interrupt.
struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
    bool carry = false;

    uint8_t al() const { return uint8_t(ax); }
    uint8_t ah() const { return uint8_t(ax >> 8); }
    uint8_t bl() const { return uint8_t(bx); }
    uint8_t bh() const { return uint8_t(bx >> 8); }
    uint8_t cl() const { return uint8_t(cx); }
    uint8_t ch() const { return uint8_t(cx >> 8); }
    uint8_t dl() const { return uint8_t(dx); }
    uint8_t dh() const { return uint8_t(dx >> 8); }
    void setAl(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
    void setAh(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
    void setBl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
    void setBh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
    void setCl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
    void setCh(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
    void setDl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }
    void setDh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
};

// INT number: calls the routine the interrupt vector table holds for it.
void int86(uint8_t number, Regs& regs);

// Far routines. A native function gets a far address in the program's code
// segment the first time it is asked for; the same function always gets the
// same address.
using Routine = void (*)();
FarPtr farAddressOf(Routine routine, const char* name);
// Far call to the routine at the address; an address that no routine owns is
// a machine fault.
void callFar(FarPtr target);
// Far jump: control passes to the target for good. The caller returns right
// after, without touching anything (the target returns in its place).
void jumpFar(FarPtr target);

// ---------------------------------------------------------------------------
// C runtime

int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int vsnprintf(char* buffer, size_t size, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
inline int snprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
[[noreturn]] void exit(int status);

// Near heap in the data segment.
NearPtr nearMalloc(uint16_t size);  // 0 when it does not fit
void nearFree(NearPtr p);
uint16_t nearMemAvail();  // bytes still available
void nearHeapGrow();      // grow the heap to all the data segment allows

// Buffered file streams, with names relative to the program's current folder.
struct File;
File* fopen(const char* name, const char* mode);
size_t fread(void* destination, size_t size, size_t count, File* stream);
size_t fwrite(const void* source, size_t size, size_t count, File* stream);
int fseek(File* stream, long offset, int origin);
long ftell(File* stream);
int fclose(File* stream);
int vfprintf(File* stream, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
inline int fprintf(File* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline constexpr int kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2;

// These hand their arguments to their v-forms, whichever PC carries them out.
inline int snprintf(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}
inline int fprintf(File* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vfprintf(stream, format, args);
    va_end(args);
    return n;
}

struct FileStatus {
    uint32_t size = 0;
};
// 0 and the status when the file exists, -1 otherwise.
int stat(const char* name, FileStatus* status);

}  // namespace pc
