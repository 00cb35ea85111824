#include "src/playera.h"

#include "pc/api.h"

namespace meridovante {

// The status reads are the delay; their values are not looked at.
void player_writeRegister(uint16_t port, uint8_t reg, uint8_t value) {
    pc::outp(port, reg);
    for (int i = 0; i < 6; ++i) pc::inp(port);
    pc::outp(uint16_t(port + 1), value);
    for (int i = 0; i < 22; ++i) pc::inp(port);
}

}  // namespace meridovante
