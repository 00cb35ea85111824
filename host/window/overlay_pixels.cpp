/*
 * Builds the overlay as separate small images and copies them into a 32-bit framebuffer.
 * overlayPieces chooses a whole-number scale from the picture's size, has textBox or disc make
 * each piece, and places it once its size is known. drawPieces copies the pieces in list order, so
 * the help, added last, covers the others where they overlap. Nothing is kept between calls.
 */
#include "host/window/overlay_pixels.h"

#include <algorithm>
#include <string>

#include "host/images/art.h"
#include "host/options/key_help.h"

namespace host {

namespace {

constexpr uint32_t kPanel = 0x0000AA;  // the demo's own message panel
constexpr uint32_t kShade = 0x000000;
constexpr uint32_t kInk = 0xFFFFFF;
constexpr uint32_t kKeyInk = 0x55FFFF;
constexpr uint32_t kMark = 0xFF3030;

// The first `columns` of the lines [firstLine, endLine) name keys.
struct KeyColumn {
    // The defaults match no character, so an empty KeyColumn leaves the whole text in kInk.
    int columns = 0;
    size_t firstLine = 0, endLine = 0;
};

// Text in the font, `scale` pixels a font dot, with `margin` font dots of
// `paper` around it and 10-dot lines.
OverlayPiece textBox(const std::vector<std::string>& lines, int scale, int margin, uint32_t paper, KeyColumn keys) {
    size_t longest = 0;
    for (const std::string& l : lines) longest = std::max(longest, l.size());
    OverlayPiece p;
    // Ten characters with margin 3 at scale 2 give (80 + 6) * 2 = 172 pixels. The height takes off
    // 2 dots because the last line needs no gap below it.
    p.at.w = (int(longest) * 8 + 2 * margin) * scale;
    p.at.h = (int(lines.size()) * 10 - 2 + 2 * margin) * scale;
    p.pixels.assign(size_t(p.at.w) * size_t(p.at.h), paper);
    for (size_t row = 0; row < lines.size(); ++row) {
        for (size_t col = 0; col < lines[row].size(); ++col) {
            char c = lines[row][col];
            // Small letters are drawn as capitals and characters outside the font's range as '?',
            // before the character becomes an index into kFont.
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            if (c < art::kFontFirst || c > art::kFontLast) c = '?';
            const uint8_t* glyph = art::kFont[c - art::kFontFirst];
            const bool namesKey = int(col) < keys.columns && row >= keys.firstLine && row < keys.endLine;
            const uint32_t ink = namesKey ? kKeyInk : kInk;
            const int x0 = (margin + int(col) * 8) * scale, y0 = (margin + int(row) * 10) * scale;
            for (int gy = 0; gy < 8; ++gy)
                for (int gx = 0; gx < 8; ++gx) {
                    // The high bit is the leftmost dot; each set dot becomes a block of scale x
                    // scale pixels.
                    if (!(glyph[gy] & (0x80 >> gx))) continue;
                    for (int sy = 0; sy < scale; ++sy)
                        std::fill_n(&p.pixels[size_t(y0 + gy * scale + sy) * size_t(p.at.w) + size_t(x0 + gx * scale)],
                                    scale, ink);
                }
        }
    }
    return p;
}

OverlayPiece disc(int diameter) {
    OverlayPiece p;
    p.at.w = p.at.h = diameter;
    p.pixels.assign(size_t(diameter) * size_t(diameter), OverlayPiece::kClear);
    const int r2 = diameter * diameter;  // (2r)^2, centres at half pixels
    for (int y = 0; y < diameter; ++y)
        for (int x = 0; x < diameter; ++x) {
            // Doubled coordinates keep the half-pixel centres whole. With diameter 10 the corner
            // gives 81 + 81 = 162, over 100, and stays clear; x = 0, y = 4 gives 81 + 1 = 82 and
            // is marked.
            const int dx = 2 * x + 1 - diameter, dy = 2 * y + 1 - diameter;
            if (dx * dx + dy * dy <= r2) p.pixels[size_t(y) * size_t(diameter) + size_t(x)] = kMark;
        }
    return p;
}

}  // namespace

std::vector<OverlayPiece> overlayPieces(const Overlay& overlay, Rect picture) {
    std::vector<OverlayPiece> pieces;
    // Text about a fortieth of the picture's height.
    const int scale = std::max(1, picture.h / 320);
    // A picture 960 high has scale 3 and an inset of 18; below 640 the scale stays 1.
    const int inset = 6 * scale;
    if (!overlay.message.empty()) {
        OverlayPiece line = textBox({overlay.message}, scale, 3, kShade, {});
        line.at.x = picture.x + inset;
        line.at.y = picture.y + inset;
        pieces.push_back(std::move(line));
    }
    if (overlay.recording) {
        OverlayPiece mark = disc(10 * scale);
        mark.at.x = picture.x + picture.w - inset - mark.at.w;
        mark.at.y = picture.y + inset;
        pieces.push_back(std::move(mark));
    }
    if (!overlay.help.empty()) {
        // As large as fits in the picture.
        size_t longest = 0;
        for (const std::string& l : overlay.help) longest = std::max(longest, l.size());
        // The size textBox gives at scale 1 with margin 8, so these constants must change together
        // with the margin passed below.
        const int wide = (int(longest) * 8 + 16), tall = int(overlay.help.size()) * 10 + 14;
        // The largest scale that keeps the box within nine tenths of the picture both ways. A 336
        // x 214 box in 1280 x 960 gets min(1152 / 336, 864 / 214) = 3. In a very small picture the
        // scale stays 1 and the box may stick out.
        const int helpScale = std::max(1, std::min(picture.w * 9 / 10 / wide, picture.h * 9 / 10 / tall));
        const KeyColumn keys{kKeyHelpKeysWidth, kKeyHelpFirstKeyLine, kKeyHelpFirstKeyLine + kKeyHelp.size()};
        OverlayPiece help = textBox(overlay.help, helpScale, 8, kPanel, keys);
        help.at.x = picture.x + (picture.w - help.at.w) / 2;
        help.at.y = picture.y + (picture.h - help.at.h) / 2;
        pieces.push_back(std::move(help));
    }
    return pieces;
}

void drawPieces(const std::vector<OverlayPiece>& pieces, uint32_t* pixels, int pitch, int w, int h) {
    for (const OverlayPiece& p : pieces) {
        // Starting at -p.at.y skips the rows above the framebuffer: a piece at y = -5 begins with
        // its row 5. Columns are clipped the same way.
        for (int y = std::max(0, -p.at.y); y < p.at.h && p.at.y + y < h; ++y) {
            uint32_t* row = pixels + size_t(p.at.y + y) * size_t(pitch);
            for (int x = std::max(0, -p.at.x); x < p.at.w && p.at.x + x < w; ++x) {
                const uint32_t c = p.pixels[size_t(y) * size_t(p.at.w) + size_t(x)];
                // kClear has its top byte set, which no 0x00RRGGBB colour has, so black paper is
                // still drawn.
                if (c != OverlayPiece::kClear) row[p.at.x + x] = c;
            }
        }
    }
}

}  // namespace host
