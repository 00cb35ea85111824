// Replay routine for RAD 1.0 tunes on an OPL2.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace meridovante {

// Silences the card, sets it up and prepares the tune (length bytes at
// `tune`, offset 0 of its block; nothing past them is ever read). 0 when the
// tune is a RAD 1.0 module whose header, instruments, order list and offset
// table are whole, 1 otherwise (then nothing is prepared and PlayMusic stays
// silent).
int16_t InitPlayer(pc::FarPtr tune, uint16_t length);
// One 50 Hz step of the tune. Called as a far routine from the timer
// interrupt, with interrupts off; leaves them off.
void PlayMusic();
// Writes 00h to every OPL2 register from 20h to F5h, in ascending order.
void EndPlayer();

}  // namespace meridovante
