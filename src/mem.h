// The memory tracker: near and far blocks, all failures fatal.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace meridovante {

struct MemAllocation {
    uint16_t size;
    pc::FarPtr address;  // null marks a free record
    uint16_t id : 15;
    uint16_t isFar : 1;
};

struct MemStats {
    uint16_t nextId;
    int16_t count;
    int16_t peakCount;
    int32_t bytes;
    int32_t peakBytes;
};

inline constexpr int kMemRecords = 16;
extern MemAllocation mem_allocations[kMemRecords];
extern MemStats mem_stats;

void mem_init();
void mem_deinit();
pc::NearPtr mem_malloc(uint16_t size);
void mem_free(pc::NearPtr p);
pc::FarPtr mem_fmalloc(uint16_t size);
void mem_ffree(pc::FarPtr p);

}  // namespace meridovante
