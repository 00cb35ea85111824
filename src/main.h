// Program lifecycle: start-up, main loop, shut-down and the closing text.
#pragma once

#include <cstdint>

namespace meridovante {

// The program's entry: start-up, main loop, shut-down, closing text. Always 0.
int16_t main();
// Brings every service up; 0 when the video start-up failed.
int16_t init();
// Takes everything down again, in the fixed order.
void deinit();
// Ends the main loop at the top of its next iteration.
void exit_demo();

}  // namespace meridovante
