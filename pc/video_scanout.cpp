#include "pc/video_scanout.h"

#include <algorithm>
#include <cstring>

#include "pc/video.h"

namespace pc {

namespace {

constexpr int kMaxColumns = 256;

// For each glyph row byte, an all-ones word for every lit dot: a pixel is
// then bg ^ ((fg ^ bg) & mask), with no branch per dot.
struct DotMasks {
    std::array<std::array<uint32_t, 8>, 256> of{};
};
constexpr DotMasks makeDotMasks() {
    DotMasks m{};
    for (int bits = 0; bits < 256; ++bits)
        for (int dot = 0; dot < 8; ++dot) m.of[size_t(bits)][size_t(dot)] = (bits & (0x80 >> dot)) ? 0xFFFFFFFFu : 0u;
    return m;
}
constexpr DotMasks kDotMasks = makeDotMasks();
// The same for two dots at once (bit 1 the left dot), as one 64-bit word.
constexpr uint64_t kPairMasks[4] = {0, 0xFFFFFFFF00000000ull, 0x00000000FFFFFFFFull, ~0ull};

// Where display line y comes from: the character row's first position and
// the scan line within the row.
struct LineSource {
    uint16_t rowAddress;
    int scan;
};
LineSource lineSource(const Scanout& s, int y) {
    uint16_t start = s.startAddress;
    int preset = s.presetScan;
    if (s.lineCompare >= 0 && y > s.lineCompare) {
        y -= s.lineCompare + 1;
        start = 0;
        preset = 0;
    }
    const int line = preset + (s.doubleScan ? y >> 1 : y);
    const int rowHeight = std::max(1, s.rowHeight);
    return {uint16_t(start + (line / rowHeight) * s.pitch), line % rowHeight};
}

bool cursorOnScan(const Scanout& s, int scan) {
    // A start below the end splits the cursor over the cell's top and bottom.
    return s.cursorStart <= s.cursorEnd ? scan >= s.cursorStart && scan <= s.cursorEnd
                                        : scan >= s.cursorStart || scan <= s.cursorEnd;
}

// Where the lines go, and what they were drawn from before (`before`, the
// memory of the picture already in `pixels`; null to draw every line).
struct Target {
    uint32_t* pixels;
    uint8_t* sameAsAbove;
    const uint8_t* before = nullptr;
    uint8_t* changed = nullptr;  // with `before`: a flag a line, set where drawn
};

// Whether the bytes at (at + i) & mask, i < count, are as before.
bool unchanged(std::span<const uint8_t> memory, const uint8_t* before, uint32_t at, uint32_t count, uint32_t mask) {
    const bool window = (mask & (mask + 1)) == 0;  // a power of two: the bytes are one run, or two
    if (window && (at & mask) + count <= mask + 1)
        return std::memcmp(&memory[at & mask], before + (at & mask), count) == 0;
    for (uint32_t i = 0; i < count; ++i)
        if (memory[(at + i) & mask] != before[(at + i) & mask]) return false;
    return true;
}

// The same for a text row's characters and attributes, addressed as the renderer does.
bool rowUnchanged(std::span<const uint8_t> memory, const uint8_t* before, uint16_t row, size_t columns, uint32_t mask) {
    if (uint32_t(row) + columns <= 0x10000)
        return unchanged(memory, before, uint32_t(row) * 2, uint32_t(columns) * 2, mask);
    for (size_t c = 0; c < columns; ++c) {
        const uint32_t at = uint32_t(uint16_t(row + c)) * 2;
        if (memory[at & mask] != before[at & mask] || memory[(at + 1) & mask] != before[(at + 1) & mask]) return false;
    }
    return true;
}

// Marks line y drawn (or kept) and says whether to draw it. A kept line
// keeps its sameAsAbove flag: flags only link lines of one character row, or
// of the border, which are kept or drawn together.
bool drawLine(const Target& t, int y, bool same) {
    if (!t.before) return true;
    t.changed[y] = !same;
    if (same) return false;
    t.sameAsAbove[y] = 0;
    return true;
}

// Line y below the displayed lines: border colour, a copy of the one above
// except for the first. Kept as it was when the picture is kept.
void drawBorderLine(const Target& t, int y, int lines, int width, uint32_t border) {
    if (!drawLine(t, y, true)) return;
    std::fill_n(t.pixels + size_t(y) * size_t(width), width, border);
    t.sameAsAbove[y] = y > lines;
}

void renderText(const Scanout& s, std::span<const uint8_t> memory, const Target& target) {
    uint32_t* const pixels = target.pixels;
    uint8_t* const sameAsAbove = target.sameAsAbove;
    const int width = s.width;
    std::array<uint32_t, 256> foregroundOf, backgroundOf;
    for (size_t a = 0; a < 256; ++a) {
        const uint32_t background = s.colours[s.blinkEnabled ? (a >> 4) & 7 : a >> 4];
        const bool hidden = s.blinkEnabled && (a & 0x80) && !s.blinkVisible;
        backgroundOf[a] = background;
        foregroundOf[a] = hidden ? background : s.colours[a & 15];
    }
    const CharacterSet& font = s.font ? *s.font : characterSet(16);
    const uint32_t mask = s.memoryMask;
    const int cellDots = s.cellDots == 9 ? 9 : 8;
    const int dotWidth = std::max(1, s.dotWidth);
    const int cellPixels = cellDots * dotWidth;
    const size_t columns = size_t(std::clamp(s.columns, 0, std::min(kMaxColumns, width / cellPixels)));
    const int active = int(columns) * cellPixels;
    const int lines = std::clamp(s.lines, 0, s.height);

    // The character row under the beam: its codes and colours, fetched once.
    std::array<uint8_t, kMaxColumns> codes{};
    std::array<uint32_t, kMaxColumns> foreground{}, background{};
    int row = -1;             // row address cached, or -1
    uint32_t rowRepeats = 0;  // bit r: every glyph of the row repeats row r - 1 in row r
    int lastGlyphRow = -1;    // glyph row of the line above, -1 when it cannot be copied
    int comparedRow = -1;     // row address whose bytes were compared with before, or -1
    bool rowSame = false;
    for (int y = 0; y < s.height; ++y) {
        uint32_t* line = pixels + size_t(y) * size_t(width);
        if (y >= lines) {
            drawBorderLine(target, y, lines, width, s.border);
            lastGlyphRow = -1;
            continue;
        }
        const LineSource source = lineSource(s, y);
        if (target.before && source.rowAddress != comparedRow) {
            comparedRow = source.rowAddress;
            rowSame = rowUnchanged(memory, target.before, source.rowAddress, columns, mask);
        }
        if (!drawLine(target, y, rowSame)) {
            lastGlyphRow = -1;
            continue;
        }
        if (source.rowAddress != row) {
            row = source.rowAddress;
            rowRepeats = ~0u;
            for (size_t c = 0; c < columns; ++c) {
                const uint32_t at = uint32_t(uint16_t(source.rowAddress + c)) * 2;
                codes[c] = memory[at & mask];
                const uint8_t attribute = memory[(at + 1) & mask];
                foreground[c] = foregroundOf[attribute];
                background[c] = backgroundOf[attribute];
                rowRepeats &= font.repeats[codes[c]];
            }
            lastGlyphRow = -1;
        }
        const int glyphRow = source.scan & s.glyphRowMask;
        int cursorColumn = -1;
        if (s.cursorVisible && cursorOnScan(s, source.scan)) {
            const int c = (s.cursorAddress - source.rowAddress) & s.cursorMask;
            if (c < int(columns)) cursorColumn = c;
        }
        // Lines of a row whose glyph rows are all alike are copies (block
        // graphics and double scanning make most lines so).
        if (lastGlyphRow >= 0 && cursorColumn < 0 &&
            (glyphRow == lastGlyphRow || (glyphRow == lastGlyphRow + 1 && ((rowRepeats >> glyphRow) & 1)))) {
            std::memcpy(line, line - width, size_t(width) * sizeof(uint32_t));
            sameAsAbove[y] = 1;
            lastGlyphRow = glyphRow;
            continue;
        }
        uint32_t* p = line;
        for (size_t c = 0; c < columns; ++c) {
            const uint8_t code = codes[c];
            const uint8_t bits = font.row(code, glyphRow);
            const uint32_t fg = foreground[c], bg = background[c], diff = fg ^ bg;
            if (dotWidth == 1) {
                // Two pixels a 64-bit store: the left one in the low half.
                const uint64_t bg2 = bg * 0x100000001ull, diff2 = diff * 0x100000001ull;
                const uint64_t v[4] = {
                    bg2 ^ (diff2 & kPairMasks[bits >> 6]), bg2 ^ (diff2 & kPairMasks[(bits >> 4) & 3]),
                    bg2 ^ (diff2 & kPairMasks[(bits >> 2) & 3]), bg2 ^ (diff2 & kPairMasks[bits & 3])};
                std::memcpy(p, v, sizeof v);
            } else {
                const auto& dots = kDotMasks.of[bits];
                for (int d = 0; d < 8 * dotWidth; ++d) p[d] = bg ^ (diff & dots[size_t(d / dotWidth)]);
            }
            if (cellDots == 9) {
                const bool repeat = s.lineGraphics && code >= 0xC0 && code <= 0xDF && (bits & 1);
                std::fill_n(p + 8 * dotWidth, dotWidth, repeat ? fg : bg);
            }
            p += cellPixels;
        }
        std::fill(line + active, line + width, s.border);
        if (cursorColumn >= 0) {
            const size_t c = size_t(cursorColumn);
            const uint8_t attribute = memory[(uint32_t(uint16_t(source.rowAddress + c)) * 2 + 1) & mask];
            std::fill_n(line + cursorColumn * cellPixels, cellPixels, s.colours[attribute & 15]);
        }
        lastGlyphRow = cursorColumn < 0 ? glyphRow : -1;
    }
}

void renderGraphics(const Scanout& s, std::span<const uint8_t> memory, const Target& target) {
    uint32_t* const pixels = target.pixels;
    const int width = s.width;
    const int bitsPerPixel = s.kind == Scanout::Kind::Graphics2 ? 2 : 1;
    const int pixelsPerByte = 8 / bitsPerPixel;
    const int pixelWidth = std::max(1, s.pixelWidth);
    const int bytes = std::clamp(s.columns * 2, 0, width / (pixelsPerByte * pixelWidth));
    const int active = bytes * pixelsPerByte * pixelWidth;
    const int lines = std::clamp(s.lines, 0, s.height);
    const unsigned valueMask = (1u << bitsPerPixel) - 1;
    for (int y = 0; y < s.height; ++y) {
        uint32_t* line = pixels + size_t(y) * size_t(width);
        if (y >= lines) {
            drawBorderLine(target, y, lines, width, s.border);
            continue;
        }
        const LineSource source = lineSource(s, y);
        const uint32_t base = uint32_t(source.rowAddress) * 2 + ((s.bankByScan && (source.scan & 1)) ? 0x2000 : 0);
        if (!drawLine(target, y,
                      target.before && unchanged(memory, target.before, base, uint32_t(bytes), s.memoryMask)))
            continue;
        uint32_t* p = line;
        for (int b = 0; b < bytes; ++b) {
            const unsigned byte = memory[(base + uint32_t(b)) & s.memoryMask];
            for (int k = pixelsPerByte - 1; k >= 0; --k) {  // leftmost pixel in the top bits
                p = std::fill_n(p, pixelWidth, s.colours[(byte >> (k * bitsPerPixel)) & valueMask]);
            }
        }
        std::fill(line + active, line + width, s.border);
    }
}

// Draws the picture into `out`; with `before`, only what changed from it.
void draw(const Scanout& s, std::span<const uint8_t> memory, RgbFrame& out, const uint8_t* before,
          std::vector<uint8_t>* changed) {
    Scanout clipped = s;
    clipped.width = out.width;
    clipped.height = out.height;
    const bool hasMemory = memory.size() > clipped.memoryMask;
    Target target{out.pixels.data(), out.sameAsAbove.data(), before, changed ? changed->data() : nullptr};
    switch (hasMemory ? clipped.kind : Scanout::Kind::Blank) {
        case Scanout::Kind::Text: renderText(clipped, memory, target); break;
        case Scanout::Kind::Graphics2:
        case Scanout::Kind::Graphics1: renderGraphics(clipped, memory, target); break;
        case Scanout::Kind::Blank:
            if (before) {
                std::fill(changed->begin(), changed->end(), uint8_t(0));  // the description is as before
                break;
            }
            std::fill(out.pixels.begin(), out.pixels.end(), clipped.border);
            std::fill(out.sameAsAbove.begin() + 1, out.sameAsAbove.end(), uint8_t(1));
            break;
    }
}

// Sizes `out` for the picture; true when it had that size already.
bool size(const Scanout& s, RgbFrame& out) {
    const int width = std::max(1, s.width), height = std::max(1, s.height);
    const bool same = out.width == width && out.height == height &&
                      out.pixels.size() == size_t(width) * size_t(height) && out.sameAsAbove.size() == size_t(height);
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height));
    out.sameAsAbove.resize(size_t(height));
    return same;
}

}  // namespace

void renderScanout(const Scanout& s, std::span<const uint8_t> memory, RgbFrame& out) {
    size(s, out);
    std::fill(out.sameAsAbove.begin(), out.sameAsAbove.end(), uint8_t(0));
    draw(s, memory, out, nullptr, nullptr);
}

void renderScanoutChanges(const Scanout& s, std::span<const uint8_t> memory, RgbFrame& out, ScanoutMemo& memo,
                          std::vector<uint8_t>& changed) {
    const bool sameSize = size(s, out);
    const bool keep = sameSize && memo.valid && memo.scanout == s && memo.memory.size() == memory.size();
    changed.assign(out.sameAsAbove.size(), 1);
    if (keep) {
        draw(s, memory, out, memo.memory.data(), &changed);
    } else {
        std::fill(out.sameAsAbove.begin(), out.sameAsAbove.end(), uint8_t(0));
        draw(s, memory, out, nullptr, nullptr);
    }
    memo.valid = true;
    memo.scanout = s;
    memo.memory.assign(memory.begin(), memory.end());
}

}  // namespace pc
