// The replay routine's register write, the hand-tuned part of the player.
#pragma once

#include <cstdint>

namespace meridovante {

// Writes `value` to OPL2 register `reg` of the card at `port` (index), port
// + 1 (data), with the delays the chip needs: 6 reads of the status port
// after the index, 22 after the data.
void player_writeRegister(uint16_t port, uint8_t reg, uint8_t value);

}  // namespace meridovante
