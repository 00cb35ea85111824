// The keyboard controller's data path (an AT 8042 as the program sees it).
//
// Models: scan-code set 1 bytes from the keyboard, queued by the host, moved
// one at a time into the controller's output buffer; each byte raises IRQ1;
// a read of port 60h frees the buffer and the next byte follows after one
// byte time of the keyboard's serial line. Port 64h reports "output buffer
// full" in bit 0, beside the system flag and an open keylock. Unread bytes wait in the buffer (the controller never
// drops them).
// Leaves out: commands to the controller or the keyboard, LEDs, the XT's
// port 61h acknowledge, scan-code translation (bytes arrive in set 1).
// Facts: a byte takes about 1 ms on the keyboard's serial line (11 bits at
// 10-16 kHz); IRQ1 is the controller's output-buffer-full line.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>

#include "pc/device.h"

namespace pc {

class Machine;

class KeyboardController : public PortDevice {
public:
    static constexpr uint16_t kDataPort = 0x60, kStatusPort = 0x64;
    // Status register bits.
    static constexpr uint8_t kOutputFull = 0x01;    // a byte waits at port 60h
    static constexpr uint8_t kSystemFlag = 0x04;    // set once the self test has passed
    static constexpr uint8_t kNotInhibited = 0x10;  // the keylock is open

    KeyboardController(Machine& machine, Time byteTime) : machine_(machine), byteTime_(byteTime) {}

    std::span<const uint16_t> ports() const override { return kPorts; }
    uint8_t read(uint16_t port) override;
    void write(uint16_t, uint8_t) override {}

    // Bytes from the keyboard, in order; they arrive as the controller can take them.
    void queue(std::span<const uint8_t> scanCodes);
    void queue(uint8_t scanCode) { queue(std::span<const uint8_t>(&scanCode, 1)); }
    void onByteTime(Time at);

    bool outputFull() const { return full_; }
    size_t waiting() const { return pending_.size(); }

private:
    void scheduleNext(Time earliest);

    static constexpr std::array<uint16_t, 2> kPorts{kDataPort, kStatusPort};
    Machine& machine_;
    Time byteTime_;
    std::deque<uint8_t> pending_;
    uint8_t output_ = 0;
    bool full_ = false;
};

}  // namespace pc
