// The measuring build (FRAMELOG.COM) only: under any test switch it also writes
// FRAMES.LOG, one line "FRAME TICK WORK START" per frame: the frame's number,
// the timer interrupts taken when it started, how long the main loop then
// worked until its next retrace wait, and when the frame started since the
// timer's start, both in interval-timer counts (1,193,182 a second; 0 before
// the timer runs at 50 Hz). A frame whose work lasts longer than a refresh
// makes the next frame late; the intervals between starts are the refresh.
// Last, the depth the two stacks reached. scripts/measure-dos.sh reads it.
#pragma once

#include <cstdint>

namespace dos::measure {

void start();
void frameStarted(uint32_t frame);
// The main flow's first read of 3DAh after a frame started: its next wait.
void presentStarted();
void finish();

}  // namespace dos::measure
