// The character generator: the adapters' glyphs, drawn by code.
//
// Models: the glyphs of code page 437 that text-mode pictures are built
// from, in the three cell heights the adapters use: 8 rows (CGA, 200-line
// EGA), 14 (350-line EGA) and 16 (VGA). The blank codes 00h, 20h and FFh;
// the light, medium and dark shades B0h-B2h; the blocks DBh-DFh; the single
// and double box-drawing lines B3h-DAh, each with the arms its name gives,
// whose horizontal strokes reach the cell's eighth column so that a 9-dot
// VGA cell can continue them.
// Leaves out: letters, digits and every other shape. Those codes show a
// hollow box, so that text is visibly there, and no font is copied from
// anywhere.
// Facts: a glyph row is one byte, bit 7 the leftmost dot. DEh is the right
// half block: dots 4-7 lit on every row of every cell size. Where double
// lines meet, each rail turns into the other line's rail on its side (the
// IBM fonts draw them so): a double corner is two nested corners, a double
// cross four. The EGA and VGA keep 32 rows per code in font memory; rows
// below the cell are blank.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

struct CharacterSet {
    static constexpr int kRowsPerCode = 32;

    int height = 0;  // rows of the cell the glyphs were drawn for
    // kRowsPerCode rows for each of the 256 codes; rows from `height` on are 0.
    std::array<uint8_t, 256 * kRowsPerCode> rows{};
    // For each code, bit r set when row r is the same as row r - 1, so that
    // a renderer can copy such a scan line instead of drawing it.
    std::array<uint32_t, 256> repeats{};

    constexpr uint8_t row(uint8_t code, int scan) const {
        return rows[size_t(code) * kRowsPerCode + size_t(scan & (kRowsPerCode - 1))];
    }
};

// The glyphs for cells of 8, 14 or 16 rows (any other height gets the 16-row set).
const CharacterSet& characterSet(int height);

}  // namespace pc
