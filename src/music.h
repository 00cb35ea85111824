// The demo's tune: loaded, played from the timer tick, silenced.
#pragma once

#include "pc/api.h"

namespace meridovante {

extern pc::FarPtr music_songData;

void music_init(const char* name);
void music_play();
void music_deinit();

}  // namespace meridovante
