#include "pc/memory.h"

#include <cstdio>

#include "pc/fault.h"

namespace pc {

uint32_t Memory::check(uint32_t linear, uint32_t count) const {
    if (linear > kAddressSpaceBytes || count > kAddressSpaceBytes - linear) {
        char text[96];
        std::snprintf(text, sizeof text, "memory access of %u bytes at %05Xh leaves the address space", count, linear);
        throw MachineFault(text);
    }
    return linear;
}

std::span<uint8_t> Memory::span(uint32_t linear, uint32_t count) {
    check(linear, count);
    return std::span<uint8_t>(bytes_.data() + linear, count);
}

std::span<const uint8_t> Memory::span(uint32_t linear, uint32_t count) const {
    check(linear, count);
    return std::span<const uint8_t>(bytes_.data() + linear, count);
}

}  // namespace pc
