#include "host/images/scale.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// The picture column under the centre of host column x of w.
int sourceColumn(int x, int w, int width) { return int((int64_t(x) * 2 + 1) * width / (int64_t(w) * 2)); }

// Where each host column of a row of w takes its dot from, for a picture
// `width` dots wide; kept while the sizes stay, as a window's do for many
// frames.
struct Columns {
    int w = -1, width = -1;
    std::vector<int> source;      // the picture column of each host column
    std::vector<uint8_t> widths;  // host columns each picture column covers
    bool oneOrTwo = false;
};

const Columns& columnsFor(int w, int width) {
    thread_local Columns c;
    if (c.w == w && c.width == width) return c;
    c.w = w;
    c.width = width;
    c.source.resize(size_t(w));
    c.widths.assign(size_t(width), 0);
    for (int x = 0; x < w; ++x) {
        c.source[size_t(x)] = sourceColumn(x, w, width);
        uint8_t& n = c.widths[size_t(c.source[size_t(x)])];
        n = uint8_t(std::min(n + 1, 255));
    }
    // Between one and two times as wide (720 dots in 1067 columns): every
    // dot is stored twice and the output moves on by its width, which beats
    // looking each column up.
    c.oneOrTwo = std::all_of(c.widths.begin(), c.widths.end(), [](uint8_t n) { return n == 1 || n == 2; });
    return c;
}

bool flagged(std::span<const uint8_t> flags, int i) { return size_t(i) < flags.size() && flags[size_t(i)]; }

// Whether picture lines `from` < `to` look alike, by the renderer's word.
bool copiesDown(const Picture& picture, int from, int to) {
    for (int l = from + 1; l <= to; ++l)
        if (!flagged(picture.sameAsAbove, l)) return false;
    return true;
}

}  // namespace

void scaleNearest(const Picture& picture, uint32_t* pixels, int pitch, Rect to, std::span<const uint8_t> lines,
                  std::vector<RowBand>* drawn) {
    if (to.w <= 0 || to.h <= 0 || picture.width <= 0 || picture.height <= 0) return;
    const bool partial = !lines.empty();
    const Columns& columns = columnsFor(to.w, picture.width);
    const std::vector<uint8_t>& widths = columns.widths;
    int previousLine = -1;
    for (int y = 0; y < to.h; ++y) {
        const int line = sourceColumn(y, to.h, picture.height);
        uint32_t* row = pixels + size_t(to.y + y) * size_t(pitch) + size_t(to.x);
        const int above = previousLine;
        previousLine = line;
        if (partial && !flagged(lines, line)) continue;  // the framebuffer shows it already
        if (drawn) {
            if (drawn->empty() || drawn->back().bottom != to.y + y) drawn->push_back({to.y + y, to.y + y});
            drawn->back().bottom = to.y + y + 1;
        }
        // The row above is right by now: drawn in this pass or, unchanged, before it.
        if (above >= 0 && (above == line || copiesDown(picture, above, line))) {
            std::memcpy(row, row - pitch, size_t(to.w) * sizeof(uint32_t));
            continue;
        }
        const uint32_t* source = &picture.pixels[size_t(line) * size_t(picture.width)];
        if (columns.oneOrTwo) {
            uint32_t* out = row;
            const int last = picture.width - 1;
            for (int x = 0; x < last; ++x) {
                out[0] = out[1] = source[x];
                out += widths[size_t(x)];
            }
            for (int i = 0; i < widths[size_t(last)]; ++i) out[i] = source[last];  // never past the row's end
        } else {
            for (int x = 0; x < to.w; ++x) row[x] = source[columns.source[size_t(x)]];
        }
    }
}

void mergeBands(std::vector<RowBand>& bands) {
    std::sort(bands.begin(), bands.end(), [](const RowBand& a, const RowBand& b) { return a.top < b.top; });
    std::vector<RowBand> joined;
    for (const RowBand& b : bands) {
        if (!joined.empty() && b.top <= joined.back().bottom)
            joined.back().bottom = std::max(joined.back().bottom, b.bottom);
        else joined.push_back(b);
    }
    bands = std::move(joined);
}

void joinBands(std::vector<RowBand>& bands, size_t limit) {
    limit = std::max<size_t>(limit, 1);
    if (bands.size() <= limit) return;
    const size_t joins = bands.size() - limit;
    std::vector<int> gaps(bands.size() - 1);
    for (size_t i = 0; i < gaps.size(); ++i) gaps[i] = bands[i + 1].top - bands[i].bottom;
    std::vector<int> sorted = gaps;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(joins - 1), sorted.end());
    const int widest = sorted[joins - 1];  // every smaller gap is joined, and as many of this size as it takes
    size_t equal = joins - size_t(std::count_if(gaps.begin(), gaps.end(), [&](int g) { return g < widest; }));
    size_t kept = 0;
    for (size_t i = 1; i < bands.size(); ++i) {
        const int gap = gaps[i - 1];
        if (gap < widest || (gap == widest && equal > 0)) {
            if (gap == widest) --equal;
            bands[kept].bottom = bands[i].bottom;
        } else {
            bands[++kept] = bands[i];
        }
    }
    bands.resize(kept + 1);
}

}  // namespace host
