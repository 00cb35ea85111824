#include "src/scrollv.h"

#include "src/video.h"

namespace meridovante {

pc::FarPtr scroll_source{};

void scroll_vertical_setSource(pc::FarPtr source) { scroll_source = source; }

// Source row k becomes screen row y + k; the source pointer is not advanced.
// Nothing is copied for y of 100 or more or without a source.
void scroll_vertical(uint16_t y) {
    if (y >= 100 || scroll_source.isNull()) return;
    const uint32_t count = uint32_t(100 - y) * kRowBytes;
    const std::span<const uint8_t> from = pc::bytes(scroll_source, count);
    const std::span<uint8_t> to = pc::bytes(pc::FarPtr{pc::kVideoSegment, uint16_t(y * kRowBytes)}, count);
    for (uint32_t i = 0; i < count; ++i) to[i] = from[i];
}

}  // namespace meridovante
