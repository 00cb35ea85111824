// Where the picture goes on a host display: always 4:3, whatever the
// adapter's dot count (VGA 720x400, EGA 640x350 or 640x200, CGA 640x200 are
// all shown on a 4:3 monitor, so their dots are not square).
#pragma once

#include <cstdint>

namespace host {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The largest 4:3 rectangle centred in an area of `areaW` x `areaH` host
// pixels. With `wholeLines` its height is a whole multiple of the picture's
// `lines`, so every scan line gets the same number of host rows (the width
// still follows 4:3); when not even one multiple fits it fills the area.
Rect fitPicture(int areaW, int areaH, int lines, bool wholeLines);

// The default window height for a picture of `lines` scan lines: the whole
// multiple of them nearest to 800 rows that still fits in `maxH`.
int defaultWindowHeight(int lines, int maxH);

// Width of a 4:3 picture `h` host pixels tall, in square host pixels.
constexpr int widthFor43(int h) { return (h * 4 + 1) / 3; }

}  // namespace host
