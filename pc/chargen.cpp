#include "pc/chargen.h"

namespace pc {

namespace {

// Box-drawing strokes: for each of B3h-DAh the line leaving the centre
// upwards, downwards, to the left and to the right: 0 none, 1 single, 2 double.
struct Arms {
    uint8_t up, down, left, right;
};
constexpr Arms kBoxArms[0xDA - 0xB3 + 1] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0},  // B3 B4 B5 B6
    {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0}, {2, 2, 0, 0},  // B7 B8 B9 BA
    {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},  // BB BC BD BE
    {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1},  // BF C0 C1 C2
    {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2},  // C3 C4 C5 C6
    {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},  // C7 C8 C9 CA
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2},  // CB CC CD CE
    {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1},  // CF D0 D1 D2
    {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},  // D3 D4 D5 D6
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 1}, {0, 1, 0, 1},  // D7 D8 D9 DA
};

constexpr uint8_t dots(int first, int last) {  // columns first..last lit
    uint8_t bits = 0;
    for (int x = first; x <= last; ++x) bits = uint8_t(bits | (0x80 >> x));
    return bits;
}

// Rows of one glyph into `out` (height entries).
constexpr void drawGlyph(uint8_t code, int h, uint8_t* out) {
    const int half = h / 2;
    for (int y = 0; y < h; ++y) {
        uint8_t bits = 0;
        switch (code) {
            case 0x00: case 0x20: case 0xFF: bits = 0; break;
            case 0xB0: bits = (y & 1) ? 0x22 : 0x88; break;
            case 0xB1: bits = (y & 1) ? 0x55 : 0xAA; break;
            case 0xB2: bits = (y & 1) ? 0xDD : 0x77; break;
            case 0xDB: bits = 0xFF; break;
            case 0xDC: bits = y >= half ? 0xFF : 0x00; break;
            case 0xDD: bits = 0xF0; break;
            case 0xDE: bits = 0x0F; break;
            case 0xDF: bits = y < half ? 0xFF : 0x00; break;
            default: {
                if (code >= 0xB3 && code <= 0xDA) {
                    // Single strokes through column 3 and row cy; double ones
                    // one dot either side, reaching across the junction.
                    const Arms a = kBoxArms[code - 0xB3];
                    const int cy = half - 1;
                    const auto vertical = [&](uint8_t kind) -> uint8_t {
                        return kind == 1 ? dots(3, 3) : kind == 2 ? uint8_t(dots(2, 2) | dots(4, 4)) : 0;
                    };
                    if (y <= cy + (a.up == 2 ? 1 : 0)) bits |= vertical(a.up);
                    if (y >= cy - (a.down == 2 ? 1 : 0)) bits |= vertical(a.down);
                    const bool onSingle = y == cy;
                    const bool onDouble = y == cy - 1 || y == cy + 1;
                    if ((a.left == 1 && onSingle) || (a.left == 2 && onDouble)) bits |= dots(0, a.left == 2 ? 4 : 3);
                    if ((a.right == 1 && onSingle) || (a.right == 2 && onDouble)) bits |= dots(a.right == 2 ? 2 : 3, 7);
                } else {
                    // Placeholder: a hollow box inside the cell.
                    const int top = h / 8, bottom = h - 1 - h / 8;
                    if (y == top || y == bottom) bits = 0x7E;
                    else if (y > top && y < bottom) bits = 0x42;
                }
                break;
            }
        }
        out[y] = bits;
    }
}

constexpr CharacterSet build(int height) {
    CharacterSet set{};
    set.height = height;
    for (int code = 0; code < 256; ++code) {
        const size_t first = size_t(code) * CharacterSet::kRowsPerCode;
        drawGlyph(uint8_t(code), height, &set.rows[first]);
        for (int r = 1; r < CharacterSet::kRowsPerCode; ++r)
            if (set.rows[first + size_t(r)] == set.rows[first + size_t(r) - 1]) set.repeats[size_t(code)] |= 1u << r;
    }
    return set;
}

constexpr CharacterSet kCells8 = build(8);
constexpr CharacterSet kCells14 = build(14);
constexpr CharacterSet kCells16 = build(16);

static_assert(kCells8.row(0xDE, 0) == 0x0F && kCells14.row(0xDE, 13) == 0x0F && kCells16.row(0xDE, 15) == 0x0F);
static_assert(kCells16.row(0xDE, 16) == 0 && kCells8.row(0x20, 3) == 0);

}  // namespace

const CharacterSet& characterSet(int height) {
    switch (height) {
        case 8: return kCells8;
        case 14: return kCells14;
        default: return kCells16;
    }
}

}  // namespace pc
