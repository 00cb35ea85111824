#include "src/music.h"

namespace meridovante {

pc::FarPtr music_songData{};

void music_init(const char*) {}
void music_play() {}
void music_deinit() {}

}  // namespace meridovante
