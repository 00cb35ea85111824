// What the WebAssembly module asks of the page it runs in (web/library.js
// carries these out in JavaScript). Times are the PC's virtual time in
// oscillator periods, as doubles: exact up to 2^53 periods, some 20 years.
#pragma once

#include <cstdint>

extern "C" {

// The viewer starts watching at `now` (again after a jump).
void web_begin(double now);
// A retrace at `now`, `hz` the display timing's rate, after frame
// `lastFrame`: its sound (`count` samples at the AdLib's rate) and its
// picture (`width` x `height` RGBA dots, of which the lines flagged in
// `changed` are new). The page copies what it needs and returns at once or,
// when the PC is ahead of the page's clock or paused, once it should go on.
void web_retrace(double now, double hz, double lastFrame, const int16_t* sound, int count, const uint8_t* rgba,
                 int width, int height, const uint8_t* changed);
// A look-ahead at the frame before `first`, an effect's first frame: the
// page keeps a copy of the module's whole state here. 0 in the look-ahead,
// which goes on; 1 in the page's PC once the copy has been put in its place
// (a jump), which then shows the effect from its first frame.
int web_snapshot(double first);
// Scan codes (set 1) the page has for the PC: at most `capacity` into `out`;
// how many.
int web_take_keys(uint8_t* out, int capacity);
// True once per request of the viewer to end the demo (the page's end button).
int web_take_end_request();
// The run is over: its exit status, the closing text (`text`, `length`
// bytes) and the emulated text screen that shows it (RGBA dots).
void web_ended(int status, const char* text, int length, const uint8_t* rgba, int width, int height);
// A one-line message for the page (options it cannot run, a fault).
void web_message(const char* text);
}
