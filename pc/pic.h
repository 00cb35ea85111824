// Intel 8259A programmable interrupt controller, the PC's single master.
//
// Models: eight edge-triggered request lines with fixed priority (IRQ0
// highest), the request (IRR), in-service (ISR) and mask (IMR) registers,
// non-specific EOI (which clears the highest-priority in-service bit),
// specific EOI and the OCW3 choice of reading IRR or ISR from port 20h. A
// request is delivered when its line is unmasked, the CPU's interrupt flag is
// set and no line of equal or higher priority is in service, so a missing EOI
// blocks its own and every lower line. The initialisation sequence: ICW1 on
// port 20h, then on port 21h ICW2 (vector base), ICW3 when ICW1 chose cascade
// mode and ICW4 when ICW1 asked for it (automatic EOI); only a write to 21h
// after the sequence is a mask.
// Leaves out: level-triggered mode, rotation, special mask, poll mode,
// buffered and special fully nested modes, the slave controller of the AT
// (ICW3 is taken and ignored) and MCS-80 mode.
// Facts: Intel 8259A data sheet: ICW1 clears the mask, resets edge detection
// (a request needs a new rising edge) and selects IRR for reads; without IC4
// the ICW4 functions are all off. The IBM BIOS sets vector base 08h (PC/XT
// words 13h 08h 09h, AT 11h 08h 04h 01h); the power-on state here is that
// set-up with every line unmasked.
#pragma once

#include <array>
#include <cstdint>

#include "pc/device.h"

namespace pc {

class Pic : public PortDevice {
public:
    static constexpr uint16_t kCommandPort = 0x20;    // ICW1, OCW2, OCW3; IRR or ISR reads
    static constexpr uint16_t kDataPort = 0x21;       // ICW2-4, then the mask (OCW1)
    static constexpr uint8_t kNonSpecificEoi = 0x20;  // OCW2
    static constexpr uint8_t kBiosVectorBase = 0x08;

    std::span<const uint16_t> ports() const override { return kPorts; }
    uint8_t read(uint16_t port) override;
    void write(uint16_t port, uint8_t value) override;

    // A rising edge on a request line.
    void raise(int line) { irr_ |= uint8_t(1u << line); }
    // The line a delivery would take now, or -1.
    int deliverableLine() const;
    // The CPU takes the interrupt: the line goes in service (unless ICW4 chose
    // automatic EOI, which ends it at once).
    void acknowledge(int line);
    // The interrupt vector the CPU is given for a line.
    uint8_t vectorOf(int line) const { return uint8_t(vectorBase_ + line); }

    uint8_t irr() const { return irr_; }
    uint8_t isr() const { return isr_; }

private:
    // What the next write to the data port is.
    enum class DataWrite : uint8_t { Mask, Icw2, Icw3, Icw4 };

    void command(uint8_t value);
    void initialise(uint8_t icw1);
    void data(uint8_t value);
    // The step after ICW2 or ICW3: ICW4 if ICW1 asked for one, else the mask.
    DataWrite afterIcw3() const { return needsIcw4_ ? DataWrite::Icw4 : DataWrite::Mask; }

    static constexpr std::array<uint16_t, 2> kPorts{kCommandPort, kDataPort};
    uint8_t irr_ = 0, isr_ = 0, imr_ = 0;
    bool readIsr_ = false;
    uint8_t vectorBase_ = kBiosVectorBase;
    DataWrite next_ = DataWrite::Mask;
    bool cascade_ = false, needsIcw4_ = false, autoEoi_ = false;
};

}  // namespace pc
