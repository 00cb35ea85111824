#include "pc/pic.h"

namespace pc {

int Pic::deliverableLine() const {
    const uint8_t requests = irr_ & uint8_t(~imr_);
    if (requests == 0) return -1;
    for (int line = 0; line < 8; ++line) {
        const uint8_t bit = uint8_t(1u << line);
        if (isr_ & bit) return -1;  // equal or higher priority in service
        if (requests & bit) return line;
    }
    return -1;
}

uint8_t Pic::read(uint16_t port) {
    if (port == 0x21) return imr_;
    return readIsr_ ? isr_ : irr_;
}

void Pic::write(uint16_t port, uint8_t value) {
    if (port == 0x21) {
        imr_ = value;
        return;
    }
    if (value & 0x10) return;  // ICW1: the BIOS set-up stays as it is
    if ((value & 0x18) == 0x08) {  // OCW3
        if (value & 0x02) readIsr_ = value & 0x01;
        return;
    }
    if ((value & 0xE0) == 0x20) {  // OCW2, non-specific EOI
        for (int line = 0; line < 8; ++line) {
            if (isr_ & (1u << line)) {
                isr_ &= uint8_t(~(1u << line));
                break;
            }
        }
    } else if ((value & 0xE0) == 0x60) {  // OCW2, specific EOI
        isr_ &= uint8_t(~(1u << (value & 7)));
    }
}

}  // namespace pc
