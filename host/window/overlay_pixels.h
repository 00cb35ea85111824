// The window's overlay (host/player_controls.h) as pixels: the key help in
// a box in the middle of the picture, a line of words in its top left
// corner, the recording mark in its top right one. Text is the demo's 8x8
// font at a whole multiple that suits the picture's size on the display.
#pragma once

#include <cstdint>
#include <vector>

#include "host/images/geometry.h"
#include "host/watching/controls.h"

namespace host {

struct OverlayPiece {
    Rect at;                       // where, in the window's pixels
    std::vector<uint32_t> pixels;  // at.w x at.h, 0x00RRGGBB; kClear is not drawn
    static constexpr uint32_t kClear = 0xFF000000;
};

// The pieces of `overlay` over a picture shown in `picture` (window pixels).
std::vector<OverlayPiece> overlayPieces(const Overlay& overlay, Rect picture);

// Draws `pieces` into a 32-bit framebuffer of `w` x `h` whose rows are
// `pitch` pixels apart, clipped to it.
void drawPieces(const std::vector<OverlayPiece>& pieces, uint32_t* pixels, int pitch, int w, int h);

}  // namespace host
