// Nearest-neighbour scaling of a picture into a host framebuffer, all of it
// or only the lines that changed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/images/geometry.h"
#include "host/types/picture.h"

namespace host {

// Host rows [top, bottom) of a framebuffer.
struct RowBand {
    int top = 0, bottom = 0;
    friend bool operator==(const RowBand&, const RowBand&) = default;
};

// Draws `picture` into the rectangle `to` of a 32-bit framebuffer whose rows
// are `pitch` pixels apart (the rectangle must lie inside it). Each host
// pixel takes the picture's dot under its centre; a host row that shows the
// same picture line as the row above, or a line the renderer made as a copy
// of that row's line, is a copy of it, so block graphics cost one sampled
// row per character row.
// With `lines` (a flag a picture line), only the host rows of flagged lines
// are drawn: the framebuffer must hold the previous picture, scaled into the
// same rectangle, and `lines` mark where the two differ. The bands of host
// rows drawn are appended to `drawn`.
void scaleNearest(const Picture& picture, uint32_t* pixels, int pitch, Rect to, std::span<const uint8_t> lines = {},
                  std::vector<RowBand>* drawn = nullptr);

// Sorts `bands` and joins those that overlap or touch: bands from several
// draws into one frame, made fit for joinBands.
void mergeBands(std::vector<RowBand>& bands);

// At most `limit` bands covering `bands` (sorted, apart), joining those with
// the smallest gaps first: fewer, larger updates for the display server.
void joinBands(std::vector<RowBand>& bands, size_t limit);

}  // namespace host
