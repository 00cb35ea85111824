// `--opl-ticks FILE`: every AdLib register write as "TICK RR VV", TICK the
// number of timer interrupts the program's own handler had taken before the
// write (decimal), RR and VV in hexadecimal. MERIDOV /O writes the same log
// on a real PC, so the two can be compared line for line.
#pragma once

#include <cstdint>
#include <string>

#include "capture/output_file.h"
#include "pc/machine.h"
#include "pc/trace.h"

namespace host {

class OplTickLog : public pc::TraceObserver {
public:
    explicit OplTickLog(pc::Machine& machine) : machine_(machine) {}

    void irqDelivered(pc::Time, int line, uint8_t vector) override;
    void portWrite(pc::Time, int, uint16_t port, uint8_t value, bool) override;

    // Writes the log to `file`; false when it could not be written in full.
    bool write(capture::OutputFile& file) const;

private:
    pc::Machine& machine_;
    uint32_t ticks_ = 0;
    uint8_t index_ = 0;
    std::string lines_;
};

}  // namespace host
