// The C runtime's near heap in the program's data segment.
//
// Models: first-fit allocation of blocks between the end of the static data
// and stack and the top of the 64 KiB data segment, with a 2-byte header per
// block as real near heaps keep (so requests cost size + 2, rounded up to an
// even count); the start-up heap of 1 KiB, grown once on request to all the
// segment allows (or to a configured size); the bytes still available.
// The block list is kept beside the emulated memory, so a program that
// overwrites its heap corrupts only its own data, never the allocator.
#pragma once

#include <cstdint>
#include <map>

#include "pc/api.h"

namespace pc {

class NearHeap {
public:
    // limitBytes: the most the heap may grow to (0 = the whole segment).
    explicit NearHeap(uint32_t limitBytes);

    NearPtr allocate(uint16_t size);
    void release(NearPtr p);
    uint16_t available() const;
    void grow();
    uint32_t capacity() const { return end_ - start_; }

private:
    uint32_t start_;
    uint32_t end_;
    uint32_t limit_;
    std::map<uint32_t, uint32_t> used_;  // block start (header) -> bytes taken
};

}  // namespace pc
