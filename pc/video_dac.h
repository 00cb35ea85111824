// The VGA's colour DAC: 256 entries of red, green and blue, 6 bits each.
//
// Models: the write index (3C8h) and read index (3C7h), data (3C9h) in the
// order red, green, blue, after which the index moves to the next entry
// (255 wraps to 0); the DAC state read at 3C7h (00h after a write index,
// 03h after a read index); the pel mask (3C6h) that ANDs every entry number
// the attribute controller sends.
// Leaves out: the DAC's 8-bit mode (not on the IBM VGA), snow while loading.
// Facts: FreeVGA / IBM VGA technical reference: 6-bit data, values written
// keep bits 5-0, the write and read indexes share one red-green-blue step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

class VgaDac {
public:
    void setWriteIndex(uint8_t index);
    void setReadIndex(uint8_t index);
    void writeData(uint8_t value);
    uint8_t readData();
    uint8_t writeIndex() const { return writeIndex_; }
    uint8_t state() const { return reading_ ? 0x03 : 0x00; }
    uint8_t pelMask() const { return pelMask_; }
    void setPelMask(uint8_t mask) { pelMask_ = mask; }

    // Entry `i` (after the pel mask) as 0x00RRGGBB on the 8-bit scale.
    uint32_t colour(uint8_t i) const;

private:
    std::array<uint8_t, 256 * 3> levels_{};
    uint8_t writeIndex_ = 0, readIndex_ = 0, step_ = 0, pelMask_ = 0xFF;
    bool reading_ = false;
};

}  // namespace pc
