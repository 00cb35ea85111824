#include "src/player.h"

namespace meridovante {

int16_t InitPlayer(pc::FarPtr, uint16_t) { return 1; }
void PlayMusic() {}
void EndPlayer() {}

}  // namespace meridovante
