#include "pc/fault.h"

#include "pc/format.h"

namespace pc {

void machineFault(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string report;
    formatText(report, format, args);
    va_end(args);
    throw MachineFault(report);
}

}  // namespace pc
