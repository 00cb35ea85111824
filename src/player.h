// Replay routine for RAD 1.0 tunes on an OPL2.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace meridovante {

// Silences the card, sets it up and prepares the tune (length bytes at
// `tune`, offset 0 of its block). 0 when the tune is a RAD 1.0 module, 1
// otherwise (then nothing is prepared and PlayMusic stays silent).
int16_t InitPlayer(pc::FarPtr tune, uint16_t length);
// One 50 Hz step of the tune. Called as a far routine from the timer interrupt.
void PlayMusic();
// Writes 00h to every OPL2 register from 20h to F5h.
void EndPlayer();

}  // namespace meridovante
