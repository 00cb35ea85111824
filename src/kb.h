// Keyboard interrupt and per-frame key state.
#pragma once

#include <cstdint>

namespace meridovante {

void kb_init();
void kb_deinit();
// Installed at vector 9.
void kb_handler();
void kb_update();
// True if the key went down in this frame.
bool kb_keyDown(int16_t key);
// True if the key went up in this frame.
bool kb_keyUp(int16_t key);
// The raw state byte: 80h held, 00h up.
uint8_t kb_key(int16_t key);
// The key code for a name, or -1.
int16_t kb_getKey(const char* name);

}  // namespace meridovante
