#include "pc/memory.h"

#include "pc/fault.h"

namespace pc {

uint32_t Memory::check(uint32_t linear, uint32_t count) const {
    if (linear > kAddressSpaceBytes || count > kAddressSpaceBytes - linear)
        machineFault("memory access of %u bytes at %05Xh leaves the address space", count, linear);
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
