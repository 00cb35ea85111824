#include "pc/pic.h"

namespace pc {

namespace {
// Port 20h writes: D4 set is ICW1; else D3 set is OCW3, clear OCW2.
constexpr uint8_t kIcw1 = 0x10, kOcw3 = 0x08;
constexpr uint8_t kIcw1Single = 0x02, kIcw1NeedsIcw4 = 0x01;
constexpr uint8_t kIcw2VectorBits = 0xF8;
constexpr uint8_t kIcw4AutoEoi = 0x02;
constexpr uint8_t kOcw3SelectRead = 0x02, kOcw3ReadIsr = 0x01;
constexpr uint8_t kOcw2Command = 0xE0, kOcw2SpecificEoi = 0x60, kOcw2Line = 0x07;
}  // namespace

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

void Pic::acknowledge(int line) {
    irr_ &= uint8_t(~(1u << line));
    if (!autoEoi_) isr_ |= uint8_t(1u << line);
}

uint8_t Pic::read(uint16_t port) {
    if (port == kDataPort) return imr_;
    return readIsr_ ? isr_ : irr_;
}

void Pic::write(uint16_t port, uint8_t value) {
    if (port == kDataPort) data(value);
    else command(value);
}

void Pic::command(uint8_t value) {
    if (value & kIcw1) {
        initialise(value);
    } else if (value & kOcw3) {
        if (value & kOcw3SelectRead) readIsr_ = value & kOcw3ReadIsr;
    } else if ((value & kOcw2Command) == kNonSpecificEoi) {
        for (int line = 0; line < 8; ++line) {
            if (isr_ & (1u << line)) {
                isr_ &= uint8_t(~(1u << line));
                break;
            }
        }
    } else if ((value & kOcw2Command) == kOcw2SpecificEoi) {
        isr_ &= uint8_t(~(1u << (value & kOcw2Line)));
    }
}

void Pic::initialise(uint8_t icw1) {
    imr_ = 0;
    irr_ = 0;  // edge detection starts afresh
    readIsr_ = false;
    cascade_ = !(icw1 & kIcw1Single);
    needsIcw4_ = icw1 & kIcw1NeedsIcw4;
    autoEoi_ = false;  // until an ICW4 asks for it
    next_ = DataWrite::Icw2;
}

void Pic::data(uint8_t value) {
    switch (next_) {
        case DataWrite::Mask: imr_ = value; break;
        case DataWrite::Icw2:
            vectorBase_ = value & kIcw2VectorBits;
            next_ = cascade_ ? DataWrite::Icw3 : afterIcw3();
            break;
        case DataWrite::Icw3: next_ = afterIcw3(); break;  // no slave is modelled
        case DataWrite::Icw4:
            autoEoi_ = value & kIcw4AutoEoi;
            next_ = DataWrite::Mask;
            break;
    }
}

}  // namespace pc
