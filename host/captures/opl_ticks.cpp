#include "host/captures/opl_ticks.h"

#include <cstdio>

#include "pc/bios.h"

namespace host {

void OplTickLog::irqDelivered(pc::Time, int line, uint8_t vector) {
    // Before the program hooks the timer, and after it lets go, the BIOS
    // takes the ticks.
    if (line == 0 && machine_.memory().vector(vector) != pc::Bios::kTimerHandler) ++ticks_;
}

void OplTickLog::portWrite(pc::Time, int, uint16_t port, uint8_t value, bool) {
    if (port == 0x388) {
        index_ = value;
    } else if (port == 0x389) {
        char line[32];
        std::snprintf(line, sizeof line, "%u %02X %02X\n", unsigned(ticks_), index_, value);
        lines_ += line;
    }
}

bool OplTickLog::write(capture::OutputFile& file) const { return file.write(lines_.data(), lines_.size()); }

}  // namespace host
