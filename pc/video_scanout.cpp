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

void renderText(const Scanout& s, std::span<const uint8_t> memory, uint32_t* pixels) {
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
    const int columns = std::clamp(s.columns, 0, std::min(kMaxColumns, width / cellPixels));
    const int active = columns * cellPixels;
    const int lines = std::clamp(s.lines, 0, s.height);

    // Consecutive scan lines of a row usually have the same glyph rows (block
    // graphics always do): such a line is a copy of the one above.
    std::array<uint16_t, kMaxColumns> glyphs{}, lastGlyphs{};
    std::array<uint8_t, kMaxColumns> attributes{}, lastAttributes{};
    bool lastCopyable = false;
    for (int y = 0; y < s.height; ++y) {
        uint32_t* line = pixels + size_t(y) * size_t(width);
        if (y >= lines) {
            std::fill_n(line, width, s.border);
            lastCopyable = false;
            continue;
        }
        const LineSource source = lineSource(s, y);
        const int glyphRow = source.scan & s.glyphRowMask;
        for (int c = 0; c < columns; ++c) {
            const uint32_t at = uint32_t(uint16_t(source.rowAddress + c)) * 2;
            const uint8_t code = memory[at & mask];
            const uint8_t bits = font.row(code, glyphRow);
            const bool ninth = cellDots == 9 && s.lineGraphics && code >= 0xC0 && code <= 0xDF && (bits & 1);
            glyphs[size_t(c)] = uint16_t(bits | (ninth ? 0x100 : 0));
            attributes[size_t(c)] = memory[(at + 1) & mask];
        }
        int cursorColumn = -1;
        if (s.cursorVisible && cursorOnScan(s, source.scan)) {
            const int c = (s.cursorAddress - source.rowAddress) & s.cursorMask;
            if (c < columns) cursorColumn = c;
        }
        const size_t used = size_t(columns);
        if (lastCopyable && cursorColumn < 0 && std::memcmp(glyphs.data(), lastGlyphs.data(), used * 2) == 0 &&
            std::memcmp(attributes.data(), lastAttributes.data(), used) == 0) {
            std::memcpy(line, line - width, size_t(width) * sizeof(uint32_t));
            continue;
        }
        uint32_t* p = line;
        for (size_t c = 0; c < used; ++c) {
            const uint32_t fg = foregroundOf[attributes[c]], bg = backgroundOf[attributes[c]], diff = fg ^ bg;
            const auto& dots = kDotMasks.of[glyphs[c] & 0xFF];
            const uint32_t ninth = (glyphs[c] & 0x100) ? fg : bg;
            if (dotWidth == 1) {
                for (size_t d = 0; d < 8; ++d) p[d] = bg ^ (diff & dots[d]);
                if (cellDots == 9) p[8] = ninth;
            } else {
                for (int d = 0; d < cellPixels; ++d)
                    p[d] = d / dotWidth < 8 ? bg ^ (diff & dots[size_t(d / dotWidth)]) : ninth;
            }
            p += cellPixels;
        }
        std::fill(line + active, line + width, s.border);
        if (cursorColumn >= 0)
            std::fill_n(line + cursorColumn * cellPixels, cellPixels, s.colours[attributes[size_t(cursorColumn)] & 15]);
        lastCopyable = cursorColumn < 0;
        std::memcpy(lastGlyphs.data(), glyphs.data(), used * 2);
        std::memcpy(lastAttributes.data(), attributes.data(), used);
    }
}

void renderGraphics(const Scanout& s, std::span<const uint8_t> memory, uint32_t* pixels) {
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
            std::fill_n(line, width, s.border);
            continue;
        }
        const LineSource source = lineSource(s, y);
        const uint32_t base = uint32_t(source.rowAddress) * 2 + ((s.bankByScan && (source.scan & 1)) ? 0x2000 : 0);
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

}  // namespace

void renderScanout(const Scanout& s, std::span<const uint8_t> memory, RgbFrame& out) {
    out.width = std::max(1, s.width);
    out.height = std::max(1, s.height);
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    Scanout clipped = s;
    clipped.width = out.width;
    clipped.height = out.height;
    const bool hasMemory = memory.size() > clipped.memoryMask;
    switch (hasMemory ? clipped.kind : Scanout::Kind::Blank) {
        case Scanout::Kind::Text: renderText(clipped, memory, out.pixels.data()); break;
        case Scanout::Kind::Graphics2:
        case Scanout::Kind::Graphics1: renderGraphics(clipped, memory, out.pixels.data()); break;
        case Scanout::Kind::Blank: std::fill(out.pixels.begin(), out.pixels.end(), clipped.border); break;
    }
}

}  // namespace pc
