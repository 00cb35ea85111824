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
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},  // D7 D8 D9 DA
};

// Where the strokes run: a single line through column 3 or row `centre`, a
// double one a dot either side of it. Horizontal strokes reach the cell's
// eighth column, so that a 9-dot VGA cell continues them.
constexpr int kSingleColumn = 3, kLeftRail = kSingleColumn - 1, kRightRail = kSingleColumn + 1, kLastColumn = 7;
constexpr int centreRow(int h) { return h / 2 - 1; }

constexpr void dot(uint8_t* out, int x, int y) { out[y] = uint8_t(out[y] | (0x80 >> x)); }

// Two double lines meeting: the outline of the bands they would fill, so
// that each rail turns into the rail of the other line on its side and the
// double lines stay two strokes apart (an L is two nested corners, a cross
// four). The bands run on past the cell's edge.
constexpr void drawDoubleJunction(const Arms& a, int h, uint8_t* out) {
    const int top = centreRow(h) - 1, bottom = centreRow(h) + 1;
    const auto inBand = [&](int x, int y) {
        if (x < 0 || y < 0 || x > kLastColumn || y >= h) return true;
        const bool across = x >= kLeftRail && x <= kRightRail && ((a.up && y <= bottom) || (a.down && y >= top));
        const bool along = y >= top && y <= bottom && ((a.left && x <= kRightRail) || (a.right && x >= kLeftRail));
        return across || along;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x <= kLastColumn; ++x) {
            if (!inBand(x, y)) continue;
            bool edge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) edge = edge || !inBand(x + dx, y + dy);
            if (edge) dot(out, x, y);
        }
}

// One direction's strokes (vertical or horizontal) of a box glyph: `first`
// and `second` are its arms (up and down, or left and right), `kind` 1 or 2;
// `cross` is the kind of the other direction and `crossThrough` whether that
// runs from edge to edge. An arm runs from its edge to where it meets the
// other direction: its centre line when that is single or of the same kind;
// for a single arm against a double line, the near rail of a line that runs
// on through the cell, else the far rail, so that a corner closes and a T
// does not cut the through line. An arm whose opposite arm is there too is
// one line from edge to edge.
struct Strokes {
    int first, second, kind, cross;
    bool crossThrough;
};
template <class Line>
constexpr void drawStrokes(const Strokes& s, int centre, int last, Line line) {
    if (s.kind == 0) return;
    int firstEnd = centre, secondStart = centre;
    if (s.kind == 1 && s.cross == 2) {
        firstEnd = s.crossThrough ? centre - 1 : centre + 1;
        secondStart = s.crossThrough ? centre + 1 : centre - 1;
    }
    const int lines = s.kind == 2 ? 2 : 1;
    const int offsets[2] = {lines == 1 ? 0 : -1, 1};
    for (int i = 0; i < lines; ++i) {
        if (s.first && s.second) line(offsets[i], 0, last);
        else if (s.first) line(offsets[i], 0, firstEnd);
        else line(offsets[i], secondStart, last);
    }
}

constexpr void drawBox(const Arms& a, int h, uint8_t* out) {
    const int vertical = a.up > a.down ? a.up : a.down;
    const int horizontal = a.left > a.right ? a.left : a.right;
    if (vertical == 2 && horizontal == 2) return drawDoubleJunction(a, h, out);
    const int cy = centreRow(h);
    drawStrokes(Strokes{a.up, a.down, vertical, horizontal, a.left && a.right}, cy, h - 1,
                [&](int offset, int from, int to) {
                    for (int y = from; y <= to; ++y) dot(out, kSingleColumn + offset, y);
                });
    drawStrokes(Strokes{a.left, a.right, horizontal, vertical, a.up && a.down}, kSingleColumn, kLastColumn,
                [&](int offset, int from, int to) {
                    for (int x = from; x <= to; ++x) dot(out, x, cy + offset);
                });
}

// Rows of one glyph into `out` (height entries, all 0 on entry).
constexpr void drawGlyph(uint8_t code, int h, uint8_t* out) {
    const int half = h / 2;
    if (code >= 0xB3 && code <= 0xDA) return drawBox(kBoxArms[code - 0xB3], h, out);
    for (int y = 0; y < h; ++y) {
        uint8_t bits = 0;
        switch (code) {
            case 0x00:
            case 0x20:
            case 0xFF: bits = 0; break;
            case 0xB0: bits = (y & 1) ? 0x22 : 0x88; break;
            case 0xB1: bits = (y & 1) ? 0x55 : 0xAA; break;
            case 0xB2: bits = (y & 1) ? 0xDD : 0x77; break;
            case 0xDB: bits = 0xFF; break;
            case 0xDC: bits = y >= half ? 0xFF : 0x00; break;
            case 0xDD: bits = 0xF0; break;
            case 0xDE: bits = 0x0F; break;
            case 0xDF: bits = y < half ? 0xFF : 0x00; break;
            default: {
                // Placeholder: a hollow box inside the cell.
                const int top = h / 8, bottom = h - 1 - h / 8;
                if (y == top || y == bottom) bits = 0x7E;
                else if (y > top && y < bottom) bits = 0x42;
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
