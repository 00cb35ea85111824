#include "pc/nearheap.h"

#include <algorithm>

#include "pc/layout.h"

namespace pc {

namespace {
constexpr uint32_t kHeader = 2;
}

NearHeap::NearHeap(uint32_t limitBytes)
    : start_(layout::kNearHeapStart),
      end_(layout::kNearHeapStart),
      limit_(limitBytes == 0 ? layout::kNearHeapLimit
                             : std::min<uint32_t>(layout::kNearHeapLimit, layout::kNearHeapStart + limitBytes)) {
    end_ = std::min<uint32_t>(limit_, start_ + layout::kNearHeapInitialBytes);
}

void NearHeap::grow() { end_ = limit_; }

NearPtr NearHeap::allocate(uint16_t size) {
    const uint32_t need = (uint32_t(size) + kHeader + 1) & ~1u;
    uint32_t at = start_;
    for (const auto& [block, taken] : used_) {
        if (block - at >= need) break;
        at = block + taken;
    }
    if (at + need > end_) return 0;
    used_.emplace(at, need);
    return NearPtr(at + kHeader);
}

void NearHeap::release(NearPtr p) {
    if (p < kHeader) return;
    used_.erase(uint32_t(p) - kHeader);
}

uint16_t NearHeap::available() const {
    uint32_t total = 0, at = start_;
    auto gap = [&](uint32_t to) {
        if (to - at > kHeader) total += to - at - kHeader;
    };
    for (const auto& [block, taken] : used_) {
        gap(block);
        at = block + taken;
    }
    gap(end_);
    return uint16_t(std::min<uint32_t>(total, 0xFFFF));
}

}  // namespace pc
