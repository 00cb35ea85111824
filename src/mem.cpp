#include "src/mem.h"

#include "src/log.h"
#include "src/util.h"

namespace meridovante {

MERIDOVANTE_LOG_DEBUG

MemAllocation mem_allocations[kMemRecords] = {};
MemStats mem_stats = {};

namespace {
pc::SegmentRegisters mem_sregs = {};

void mem_dumpAllocatedBlocks() {
    bool first = true;
    for (const MemAllocation& a : mem_allocations) {
        if (a.address.isNull()) continue;
        if (first) {
            log_debug("mem: Allocated blocks\n");
            log_debug("mem: ----------------\n");
            first = false;
        }
        log_debug("mem: %sptr=%04X:%04X, size=%i, id=%i\n", a.isFar ? "far " : "", a.address.segment, a.address.offset,
                  a.size, int(a.id));
    }
}

// With all records in use the block is still handed out, unrecorded: the
// table is never written outside its 16 records.
void mem_addAlloc(uint16_t size, bool isFar, pc::FarPtr block) {
    for (MemAllocation& a : mem_allocations) {
        if (!a.address.isNull()) continue;
        a.size = size;
        a.address = block;
        a.id = mem_stats.nextId & 0x7FFF;
        a.isFar = isFar ? 1 : 0;
        mem_stats.nextId = uint16_t(mem_stats.nextId + 1);
        mem_stats.count = int16_t(mem_stats.count + 1);
        if (mem_stats.count > mem_stats.peakCount) mem_stats.peakCount = mem_stats.count;
        mem_stats.bytes += size;
        if (mem_stats.bytes > mem_stats.peakBytes) mem_stats.peakBytes = mem_stats.bytes;
        return;
    }
}

void mem_removeAlloc(pc::FarPtr block) {
    for (MemAllocation& a : mem_allocations) {
        if (a.address != block) continue;
        a.address = pc::FarPtr{};
        mem_stats.count = int16_t(mem_stats.count - 1);
        mem_stats.bytes -= a.size;
        a.size = 0;
        a.id = 0;
        a.isFar = 0;
        return;
    }
}
}  // namespace

void mem_init() {
    pc::nearHeapGrow();
    log_debug("mem: %u bytes available in the near heap\n", unsigned(pc::nearMemAvail()));
    mem_stats = MemStats{};
    mem_sregs = pc::segmentRegisters();
}

void mem_deinit() {
    log_debug("mem: peak allocation count: %i\n", int(mem_stats.peakCount));
    log_debug("mem: peak allocated memory: %i bytes\n", int(mem_stats.peakBytes));
    mem_dumpAllocatedBlocks();
    if (mem_stats.count > 0) log_debug("mem: %i unfreed blocks detected\n", int(mem_stats.count));
    if (mem_stats.bytes > 0) log_debug("mem: memory leak of %i bytes detected\n", int(mem_stats.bytes));
}

pc::NearPtr mem_malloc(uint16_t size) {
    const pc::NearPtr p = pc::nearMalloc(size);
    if (p != 0) {
        mem_addAlloc(size, false, pc::FarPtr{mem_sregs.ds, p});
        return p;
    }
    log_debug("FATAL: OUT OF MEMORY - FAILED TO ALLOCATE FROM NEAR HEAP\n");
    log_debug("%u bytes available\n", unsigned(pc::nearMemAvail()));
    mem_dumpAllocatedBlocks();
    util_shutdown();
    log_print("FATAL: OUT OF MEMORY - FAILED TO ALLOCATE FROM NEAR HEAP\n");
    log_print("%u bytes available\n", unsigned(pc::nearMemAvail()));
    pc::exit(1);
}

void mem_free(pc::NearPtr p) {
    if (p == 0) return;
    mem_removeAlloc(pc::FarPtr{mem_sregs.ds, p});
    pc::nearFree(p);
}

pc::FarPtr mem_fmalloc(uint16_t size) {
    pc::Regs r;
    r.setAh(0x48);
    // Computed in 32 bits: sizes above 65520 ask for the whole 4096 paragraphs
    // instead of wrapping round to a block of none.
    r.bx = uint16_t((uint32_t(size) + 15) >> 4);
    pc::int86(0x21, r);
    const uint16_t segment = r.carry ? 0 : r.ax;
    if (segment == 0) {
        log_debug("FATAL: OUT OF MEMORY - FAILED TO ALLOCATE FROM FAR HEAP\n");
        mem_dumpAllocatedBlocks();
        util_shutdown();
        log_print("FATAL: OUT OF MEMORY - FAILED TO ALLOCATE FROM FAR HEAP\n");
        pc::exit(1);
    }
    log_debug("mem: allocated segment of %hu bytes\n", size);
    const pc::FarPtr block{segment, 0};
    mem_addAlloc(size, true, block);
    return block;
}

void mem_ffree(pc::FarPtr p) {
    if (p.isNull()) return;
    mem_removeAlloc(p);
    pc::Regs r;
    r.setAh(0x49);
    r.es = p.segment;
    pc::int86(0x21, r);
}

}  // namespace meridovante
