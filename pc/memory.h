// The address space.
//
// Models: 1 MiB of real-mode memory plus the 64 KiB (less 16 bytes) that
// segment FFFFh reaches above it, so every segment:offset names a valid
// byte. The fixed regions the program relies on live here: the interrupt
// vector table at 0000:0000, the BIOS data area at 0040:0000, DOS and its
// memory arena, and video memory at B800:0000 (the adapter reads it there).
// Leaves out: the A20 gate (no wrap at 1 MiB), ROM write protection, and
// memory-mapped devices other than plain video RAM.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pc/api.h"

namespace pc {

class Memory {
public:
    Memory() : bytes_(kAddressSpaceBytes, 0) {}

    std::span<uint8_t> span(uint32_t linear, uint32_t count);
    std::span<const uint8_t> span(uint32_t linear, uint32_t count) const;
    std::span<uint8_t> span(FarPtr p, uint32_t count) { return span(p.linear(), count); }

    uint8_t read8(uint32_t linear) const { return bytes_[check(linear, 1)]; }
    uint16_t read16(uint32_t linear) const {
        check(linear, 2);
        return uint16_t(bytes_[linear] | (bytes_[linear + 1] << 8));
    }
    void write8(uint32_t linear, uint8_t v) { bytes_[check(linear, 1)] = v; }
    void write16(uint32_t linear, uint16_t v) {
        check(linear, 2);
        bytes_[linear] = uint8_t(v);
        bytes_[linear + 1] = uint8_t(v >> 8);
    }
    FarPtr readFar(uint32_t linear) const { return FarPtr{read16(linear + 2), read16(linear)}; }
    void writeFar(uint32_t linear, FarPtr p) {
        write16(linear, p.offset);
        write16(linear + 2, p.segment);
    }

    // Interrupt vector table.
    FarPtr vector(uint8_t n) const { return readFar(uint32_t(n) * 4); }
    void setVector(uint8_t n, FarPtr p) { writeFar(uint32_t(n) * 4, p); }

private:
    // Throws a machine fault when [linear, linear + count) leaves the space.
    uint32_t check(uint32_t linear, uint32_t count) const;

    std::vector<uint8_t> bytes_;
};

}  // namespace pc
