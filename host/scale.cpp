#include "host/scale.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// The picture column under the centre of host column x of w.
int sourceColumn(int x, int w, int width) { return int((int64_t(x) * 2 + 1) * width / (int64_t(w) * 2)); }

}  // namespace

void scaleNearest(const pc::RgbFrame& picture, uint32_t* pixels, int pitch, Rect to) {
    if (to.w <= 0 || to.h <= 0 || picture.width <= 0 || picture.height <= 0) return;
    std::vector<int> columns(size_t(to.w));
    std::vector<uint8_t> widths(size_t(picture.width), 0);  // host columns each picture column covers
    for (int x = 0; x < to.w; ++x) {
        columns[size_t(x)] = sourceColumn(x, to.w, picture.width);
        uint8_t& n = widths[size_t(columns[size_t(x)])];
        n = uint8_t(std::min(n + 1, 255));
    }
    // Between one and two times as wide (720 dots in 1067 columns): every
    // dot is stored twice and the output moves on by its width, which beats
    // looking each column up.
    const bool oneOrTwo = std::all_of(widths.begin(), widths.end(), [](uint8_t n) { return n == 1 || n == 2; });
    int previousLine = -1;
    uint32_t* previousRow = nullptr;
    for (int y = 0; y < to.h; ++y) {
        const int line = sourceColumn(y, to.h, picture.height);
        uint32_t* row = pixels + size_t(to.y + y) * size_t(pitch) + size_t(to.x);
        const uint32_t* source = &picture.pixels[size_t(line) * size_t(picture.width)];
        if (line == previousLine) {
            std::memcpy(row, previousRow, size_t(to.w) * sizeof(uint32_t));
        } else if (oneOrTwo) {
            uint32_t* out = row;
            const int last = picture.width - 1;
            for (int x = 0; x < last; ++x) {
                out[0] = out[1] = source[x];
                out += widths[size_t(x)];
            }
            for (int i = 0; i < widths[size_t(last)]; ++i) out[i] = source[last];  // never past the row's end
        } else {
            for (int x = 0; x < to.w; ++x) row[x] = source[columns[size_t(x)]];
        }
        previousLine = line;
        previousRow = row;
    }
}

}  // namespace host
