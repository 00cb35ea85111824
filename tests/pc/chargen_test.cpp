// The character generator's box-drawing, block and shade glyphs (code page
// 437, B0h-DFh), checked against their published shapes in every cell
// height: which arms a box glyph has and whether each is single or double
// (from its Unicode character name), how many separate strokes it is made of
// (as the IBM font draws it), and the share and pattern of a block or shade.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pc/chargen.h"

namespace {

constexpr int kHeights[] = {8, 14, 16};
constexpr int kWidth = 8;

struct Glyph {
    const pc::CharacterSet& set;
    uint8_t code;
    int height() const { return set.height; }
    bool lit(int x, int y) const { return set.row(code, y) & (0x80 >> x); }
};

// ---------------------------------------------------------------------------
// Box drawing

enum Side { kUp, kDown, kLeft, kRight };
using Arms = std::array<int, 4>;  // per side: 0 none, 1 single, 2 double

// The arms a Unicode box-drawing name gives: "DOUBLE DOWN AND LEFT", "UP
// SINGLE AND HORIZONTAL DOUBLE", "LIGHT VERTICAL".
Arms armsNamed(const std::string& name) {
    Arms arms{};
    std::istringstream words(name);
    std::string word;
    int weightForAll = 0;
    std::vector<Side> pending;
    for (bool first = true; words >> word; first = false) {
        const int weight = word == "LIGHT" || word == "SINGLE" ? 1 : word == "DOUBLE" ? 2 : 0;
        if (weight && first) {
            weightForAll = weight;
        } else if (weight) {
            for (Side s : pending) arms[s] = weight;
            pending.clear();
        } else if (word == "VERTICAL") {
            pending.insert(pending.end(), {kUp, kDown});
        } else if (word == "HORIZONTAL") {
            pending.insert(pending.end(), {kLeft, kRight});
        } else if (word != "AND") {
            pending.push_back(word == "UP" ? kUp : word == "DOWN" ? kDown : word == "LEFT" ? kLeft : kRight);
        }
    }
    for (Side s : pending) arms[s] = weightForAll;
    return arms;
}

struct BoxGlyph {
    uint8_t code;
    const char* name;  // after "BOX DRAWINGS "
    int strokes;       // separate pieces in the IBM font's drawing
};
const BoxGlyph kBoxGlyphs[] = {
    {0xB3, "LIGHT VERTICAL", 1},
    {0xB4, "LIGHT VERTICAL AND LEFT", 1},
    {0xB5, "VERTICAL SINGLE AND LEFT DOUBLE", 1},
    {0xB6, "VERTICAL DOUBLE AND LEFT SINGLE", 2},
    {0xB7, "DOWN DOUBLE AND LEFT SINGLE", 1},
    {0xB8, "DOWN SINGLE AND LEFT DOUBLE", 1},
    {0xB9, "DOUBLE VERTICAL AND LEFT", 3},
    {0xBA, "DOUBLE VERTICAL", 2},
    {0xBB, "DOUBLE DOWN AND LEFT", 2},
    {0xBC, "DOUBLE UP AND LEFT", 2},
    {0xBD, "UP DOUBLE AND LEFT SINGLE", 1},
    {0xBE, "UP SINGLE AND LEFT DOUBLE", 1},
    {0xBF, "LIGHT DOWN AND LEFT", 1},
    {0xC0, "LIGHT UP AND RIGHT", 1},
    {0xC1, "LIGHT UP AND HORIZONTAL", 1},
    {0xC2, "LIGHT DOWN AND HORIZONTAL", 1},
    {0xC3, "LIGHT VERTICAL AND RIGHT", 1},
    {0xC4, "LIGHT HORIZONTAL", 1},
    {0xC5, "LIGHT VERTICAL AND HORIZONTAL", 1},
    {0xC6, "VERTICAL SINGLE AND RIGHT DOUBLE", 1},
    {0xC7, "VERTICAL DOUBLE AND RIGHT SINGLE", 2},
    {0xC8, "DOUBLE UP AND RIGHT", 2},
    {0xC9, "DOUBLE DOWN AND RIGHT", 2},
    {0xCA, "DOUBLE UP AND HORIZONTAL", 3},
    {0xCB, "DOUBLE DOWN AND HORIZONTAL", 3},
    {0xCC, "DOUBLE VERTICAL AND RIGHT", 3},
    {0xCD, "DOUBLE HORIZONTAL", 2},
    {0xCE, "DOUBLE VERTICAL AND HORIZONTAL", 4},
    {0xCF, "UP SINGLE AND HORIZONTAL DOUBLE", 2},
    {0xD0, "UP DOUBLE AND HORIZONTAL SINGLE", 1},
    {0xD1, "DOWN SINGLE AND HORIZONTAL DOUBLE", 2},
    {0xD2, "DOWN DOUBLE AND HORIZONTAL SINGLE", 1},
    {0xD3, "UP DOUBLE AND RIGHT SINGLE", 1},
    {0xD4, "UP SINGLE AND RIGHT DOUBLE", 1},
    {0xD5, "DOWN SINGLE AND RIGHT DOUBLE", 1},
    {0xD6, "DOWN DOUBLE AND RIGHT SINGLE", 1},
    {0xD7, "VERTICAL DOUBLE AND HORIZONTAL SINGLE", 1},
    {0xD8, "VERTICAL SINGLE AND HORIZONTAL DOUBLE", 1},
    {0xD9, "LIGHT UP AND LEFT", 1},
    {0xDA, "LIGHT DOWN AND RIGHT", 1},
};

// The lit dots along one edge of the cell, as (first, last) runs.
using Runs = std::vector<std::pair<int, int>>;
Runs edgeRuns(const Glyph& g, Side side) {
    const int h = g.height();
    const int length = side == kUp || side == kDown ? kWidth : h;
    Runs runs;
    for (int i = 0; i < length; ++i) {
        const bool on = side == kUp     ? g.lit(i, 0)
                        : side == kDown ? g.lit(i, h - 1)
                        : side == kLeft ? g.lit(0, i)
                                        : g.lit(kWidth - 1, i);
        if (!on) continue;
        if (!runs.empty() && runs.back().second == i - 1) runs.back().second = i;
        else runs.emplace_back(i, i);
    }
    return runs;
}

// The glyph's 4-connected pieces, and whether each reaches the cell's edge.
struct Pieces {
    int count = 0;
    bool allReachTheEdge = true;
};
Pieces piecesOf(const Glyph& g) {
    const int h = g.height();
    std::set<std::pair<int, int>> seen;
    Pieces p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (!g.lit(x, y) || seen.count({x, y})) continue;
            ++p.count;
            bool edge = false;
            std::vector<std::pair<int, int>> todo{{x, y}};
            seen.insert({x, y});
            while (!todo.empty()) {
                const auto [cx, cy] = todo.back();
                todo.pop_back();
                edge |= cx == 0 || cy == 0 || cx == kWidth - 1 || cy == h - 1;
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < 0 || nx >= kWidth || ny >= h || !g.lit(nx, ny) || seen.count({nx, ny})) continue;
                    seen.insert({nx, ny});
                    todo.push_back({nx, ny});
                }
            }
            p.allReachTheEdge &= edge;
        }
    return p;
}

std::string hex(uint8_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", code);
    return text;
}

// Runs check(glyph, entry) for every entry of a table of glyphs (code, name,
// expectations) in every cell height.
template <class Table, class Check>
void checkEveryHeight(const Table& table, Check check) {
    for (int height : kHeights)
        for (const auto& entry : table) {
            SCOPED_TRACE(hex(entry.code) + " " + entry.name + ", " + std::to_string(height) + " rows");
            check(Glyph{pc::characterSet(height), entry.code}, entry);
        }
}

TEST(CharacterGenerator, BoxGlyphsHaveThePublishedArmsAndStrokes) {
    checkEveryHeight(kBoxGlyphs, [](const Glyph& g, const BoxGlyph& b) {
        const Arms expected = armsNamed(b.name);
        for (Side side : {kUp, kDown, kLeft, kRight})
            EXPECT_EQ(int(edgeRuns(g, side).size()), expected[side]) << "lines leaving side " << side;
        const Pieces pieces = piecesOf(g);
        EXPECT_EQ(pieces.count, b.strokes) << "separate strokes";
        EXPECT_TRUE(pieces.allReachTheEdge) << "a stroke ends inside the cell";
    });
}

// Box glyphs side by side and one above the other join up: every single arm
// leaves its edge where every other single arm of that direction does, and
// likewise for double arms, so a vertical stroke at the bottom of one cell
// meets the one at the top of the cell below.
TEST(CharacterGenerator, BoxGlyphArmsMeetTheirNeighbours) {
    for (int height : kHeights) {
        SCOPED_TRACE(std::to_string(height) + " rows");
        const pc::CharacterSet& set = pc::characterSet(height);
        std::set<Runs> vertical[3], horizontal[3];
        for (const BoxGlyph& b : kBoxGlyphs) {
            const Glyph g{set, b.code};
            const Arms arms = armsNamed(b.name);
            for (Side side : {kUp, kDown}) vertical[arms[side]].insert(edgeRuns(g, side));
            for (Side side : {kLeft, kRight}) horizontal[arms[side]].insert(edgeRuns(g, side));
        }
        for (int kind : {1, 2}) {
            EXPECT_EQ(vertical[kind].size(), 1u) << "vertical arms of kind " << kind;
            EXPECT_EQ(horizontal[kind].size(), 1u) << "horizontal arms of kind " << kind;
        }
    }
}

// ---------------------------------------------------------------------------
// Blocks and shades

struct Block {
    uint8_t code;
    const char* name;
    bool (*lit)(int x, int y, int height);
};
const Block kBlocks[] = {
    {0xDB, "FULL BLOCK", [](int, int, int) { return true; }},
    {0xDC, "LOWER HALF BLOCK", [](int, int y, int h) { return y >= h / 2; }},
    {0xDD, "LEFT HALF BLOCK", [](int x, int, int) { return x < kWidth / 2; }},
    {0xDE, "RIGHT HALF BLOCK", [](int x, int, int) { return x >= kWidth / 2; }},
    {0xDF, "UPPER HALF BLOCK", [](int, int y, int h) { return y < h / 2; }},
};

TEST(CharacterGenerator, BlocksFillTheirPartOfTheCell) {
    checkEveryHeight(kBlocks, [](const Glyph& g, const Block& b) {
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < kWidth; ++x) ASSERT_EQ(g.lit(x, y), b.lit(x, y, g.height())) << x << "," << y;
    });
}

// A shade lights a quarter, a half or three quarters of the dots, spread as
// evenly as a grid allows, also across the joins of cells laid side by side
// and one above the other: no two lit dots touch in the light shade, no two
// dark ones in the dark shade, and the medium shade is a checkerboard.
struct Shade {
    uint8_t code;
    const char* name;
    int litPerRow;
    bool (*neighboursFit)(bool dot, bool next);
};
const Shade kShades[] = {
    {0xB0, "LIGHT SHADE", 2, [](bool a, bool b) { return !(a && b); }},
    {0xB1, "MEDIUM SHADE", 4, [](bool a, bool b) { return a != b; }},
    {0xB2, "DARK SHADE", 6, [](bool a, bool b) { return a || b; }},
};

TEST(CharacterGenerator, ShadesSpreadTheirShareEvenly) {
    checkEveryHeight(kShades, [](const Glyph& g, const Shade& s) {
        const int height = g.height();
        for (int y = 0; y < height; ++y) {
            int lit = 0;
            for (int x = 0; x < kWidth; ++x) {
                lit += g.lit(x, y);
                ASSERT_TRUE(s.neighboursFit(g.lit(x, y), g.lit((x + 1) % kWidth, y))) << x << "," << y << " right";
                ASSERT_TRUE(s.neighboursFit(g.lit(x, y), g.lit(x, (y + 1) % height))) << x << "," << y << " below";
            }
            EXPECT_EQ(lit, s.litPerRow) << "row " << y;
        }
    });
}

// ---------------------------------------------------------------------------
// Everything else

// The blanks (00h, space, FFh) show nothing; every other code shows
// something, so that text is visibly there; no glyph spills below its cell
// into the rows that font memory keeps for taller ones.
TEST(CharacterGenerator, BlanksAreEmptyOtherCodesShowSomethingAndNothingLiesBelowTheCell) {
    for (int height : kHeights) {
        const pc::CharacterSet& set = pc::characterSet(height);
        for (int code = 0; code < 256; ++code) {
            int lit = 0;
            for (int y = 0; y < height; ++y) lit += set.row(uint8_t(code), y) != 0;
            if (code == 0x00 || code == 0x20 || code == 0xFF)
                EXPECT_EQ(lit, 0) << "code " << code << ", height " << height;
            else EXPECT_GT(lit, 0) << "code " << code << ", height " << height;
            for (int y = height; y < pc::CharacterSet::kRowsPerCode; ++y) EXPECT_EQ(set.row(uint8_t(code), y), 0);
        }
    }
}

}  // namespace
