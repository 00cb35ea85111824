#include "pc/video_attribute.h"

namespace pc {

namespace {

// Bits each register keeps: palette 00h-0Fh, then 10h-14h.
constexpr uint8_t kEgaWriteMask[0x14] = {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                                         0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x0F, 0x3F, 0x3F, 0x0F};
constexpr uint8_t kVgaWriteMask[0x15] = {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                                         0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xEF, 0xFF, 0x3F, 0x0F, 0x0F};

}  // namespace

void AttributeController::write(uint8_t value) {
    if (!dataNext_) {
        index_ = uint8_t(value & 0x3F);
    } else {
        const uint8_t i = index_ & 0x1F;
        if (i < count_) regs_[i] = uint8_t(value & (vga_ ? kVgaWriteMask[i] : kEgaWriteMask[i]));
    }
    dataNext_ = !dataNext_;
}

uint8_t AttributeController::readData() const {
    if (!vga_) return 0xFF;
    const uint8_t i = index_ & 0x1F;
    return i < count_ ? regs_[i] : 0xFF;
}

}  // namespace pc
