// The near heap: first fit over the part of the segment between the static
// storage and the stack. Blocks tile the heap, each behind a 2-byte header
// that holds its size (header included, even) and, in bit 0, whether it is
// in use; free neighbours merge as allocation walks past them. The heap
// starts with 1 KiB, as a C start-up gives it, and grows once on request to
// all the segment allows.
#include "dos/dos.h"
#include "pc/api.h"

namespace dos {

namespace {

constexpr uint16_t kHeader = 2;
constexpr uint16_t kUsed = 1;
constexpr uint16_t kInitialBytes = 0x400;

uint16_t g_start = 0, g_end = 0;

uint16_t& headerAt(uint16_t at) { return *reinterpret_cast<uint16_t*>(uintptr_t(at)); }
uint16_t sizeAt(uint16_t at) { return uint16_t(headerAt(at) & ~kUsed); }
bool usedAt(uint16_t at) { return headerAt(at) & kUsed; }

// Merges the free blocks that follow a free block into it.
void mergeFollowing(uint16_t at) {
    for (;;) {
        const uint16_t next = uint16_t(at + sizeAt(at));
        if (next >= g_end || usedAt(next)) return;
        headerAt(at) = uint16_t(sizeAt(at) + sizeAt(next));
    }
}

}  // namespace

void initNearHeap() {
    g_start = uint16_t((uintptr_t(dos_heap_start) + 1) & ~uintptr_t(1));
    const uint16_t limit = uint16_t(uintptr_t(dos_heap_limit));
    g_end = uint16_t(limit - g_start < kInitialBytes ? limit : g_start + kInitialBytes);
    headerAt(g_start) = uint16_t(g_end - g_start);
}

}  // namespace dos

namespace pc {

NearPtr nearMalloc(uint16_t size) {
    using namespace dos;
    if (size > 0xFFF0) return 0;
    const uint16_t need = uint16_t((size + kHeader + 1) & ~1u);
    for (uint16_t at = g_start; at < g_end; at = uint16_t(at + sizeAt(at))) {
        if (usedAt(at)) continue;
        mergeFollowing(at);
        const uint16_t have = sizeAt(at);
        if (have < need) continue;
        if (have - need >= kHeader * 2) {
            headerAt(uint16_t(at + need)) = uint16_t(have - need);
            headerAt(at) = need;
        }
        headerAt(at) |= kUsed;
        return NearPtr(at + kHeader);
    }
    return 0;
}

void nearFree(NearPtr p) {
    using namespace dos;
    if (p < g_start + kHeader || p >= g_end) return;
    headerAt(uint16_t(p - kHeader)) &= uint16_t(~kUsed);
}

uint16_t nearMemAvail() {
    using namespace dos;
    uint32_t total = 0;
    for (uint16_t at = g_start; at < g_end; at = uint16_t(at + sizeAt(at)))
        if (!usedAt(at) && sizeAt(at) > kHeader) total += sizeAt(at) - kHeader;
    return uint16_t(total);
}

void nearHeapGrow() {
    using namespace dos;
    const uint16_t limit = uint16_t(uintptr_t(dos_heap_limit));
    if (limit <= g_end) return;
    uint16_t last = g_start;
    while (uint16_t(last + sizeAt(last)) < g_end) last = uint16_t(last + sizeAt(last));
    if (usedAt(last)) headerAt(g_end) = uint16_t(limit - g_end);
    else headerAt(last) = uint16_t(limit - last);
    g_end = limit;
}

}  // namespace pc
