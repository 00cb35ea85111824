// Intel 8259A programmable interrupt controller, the PC's single master.
//
// Models: eight edge-triggered request lines with fixed priority (IRQ0
// highest), the request (IRR), in-service (ISR) and mask (IMR) registers,
// vector base 08h, non-specific EOI (20h to port 20h, which clears the
// highest-priority in-service bit), specific EOI and the OCW3 choice of reading IRR or ISR
// from port 20h. A request is delivered when its line is unmasked, the CPU's
// interrupt flag is set and no line of equal or higher priority is in
// service, so a missing EOI blocks its own and every lower line.
// Leaves out: initialisation words (ICW1-4 are accepted and ignored; the
// BIOS set-up is fixed), rotation, special mask, poll mode and
// the slave controller of the AT.
// Facts: Intel 8259A data sheet; PC/XT BIOS listing (base 08h, edge mode).
#pragma once

#include <array>
#include <cstdint>

#include "pc/device.h"

namespace pc {

class Pic : public PortDevice {
public:
    static constexpr uint8_t kVectorBase = 0x08;

    std::span<const uint16_t> ports() const override { return kPorts; }
    uint8_t read(uint16_t port) override;
    void write(uint16_t port, uint8_t value) override;

    // A rising edge on a request line.
    void raise(int line) { irr_ |= uint8_t(1u << line); }
    // The line a delivery would take now, or -1.
    int deliverableLine() const;
    // The CPU takes the interrupt: the line goes in service.
    void acknowledge(int line) {
        irr_ &= uint8_t(~(1u << line));
        isr_ |= uint8_t(1u << line);
    }

    uint8_t irr() const { return irr_; }
    uint8_t isr() const { return isr_; }
    uint8_t imr() const { return imr_; }

private:
    static constexpr std::array<uint16_t, 2> kPorts{0x20, 0x21};
    uint8_t irr_ = 0, isr_ = 0, imr_ = 0;
    bool readIsr_ = false;
};

}  // namespace pc
