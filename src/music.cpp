/*
 * Loads a tune that the player reads in place, and hooks PlayMusic to the timer.
 */
#include "src/music.h"

#include "src/file.h"
#include "src/mem.h"
#include "src/player.h"
#include "src/timer.h"

namespace meridovante {

pc::FarPtr music_songData{};

void music_init(const char* name) {
    uint16_t size = 0;  // stays 0 when the file does not open
    music_songData = file_freadAll(name, &size);
    // With size 0 nothing is prepared, so PlayMusic returns at once.
    InitPlayer(music_songData, size);
}

void music_play() { timer_setCallback(pc::farAddressOf(PlayMusic, "PlayMusic")); }

void music_deinit() {
    EndPlayer();
    mem_ffree(music_songData);
}

}  // namespace meridovante
