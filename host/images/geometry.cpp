#include "host/images/geometry.h"

#include <algorithm>

namespace host {

Rect fitPicture(int areaW, int areaH, int lines, bool wholeLines) {
    if (areaW <= 0 || areaH <= 0) return {};
    // Height limited by the area's height and by the width a 4:3 picture needs.
    int h = std::min(areaH, int((int64_t(areaW) * 3 + 1) / 4));  // the tallest whose 4:3 width fits
    if (wholeLines && lines > 0 && h >= lines) h -= h % lines;
    h = std::max(h, 1);
    const int w = std::clamp(widthFor43(h), 1, areaW);
    return Rect{(areaW - w) / 2, (areaH - h) / 2, w, h};
}

int defaultWindowHeight(int lines, int maxH) {
    if (lines <= 0) return std::max(1, std::min(800, maxH));
    int n = std::max(1, (800 + lines / 2) / lines);
    while (n > 1 && n * lines > maxH) --n;
    return n * lines;
}

}  // namespace host
