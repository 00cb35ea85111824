#include "host/terminal/terminal_colours.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>

// Last: the terminfo header defines a macro for every capability's name.
#include <term.h>

namespace host {

namespace {

constexpr std::array<uint32_t, 16> kBasic = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};
constexpr std::array<int, 6> kCube = {0, 95, 135, 175, 215, 255};

int channel(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }

int distance(uint32_t a, uint32_t b) {
    // Weighted as the eye weighs red, green and blue, closely enough.
    const int r = channel(a, 16) - channel(b, 16), g = channel(a, 8) - channel(b, 8),
              bl = channel(a, 0) - channel(b, 0);
    return 3 * r * r + 4 * g * g + 2 * bl * bl;
}

int nearestBasic(uint32_t rgb) {
    int best = 0;
    for (int i = 1; i < 16; ++i)
        if (distance(rgb, kBasic[size_t(i)]) < distance(rgb, kBasic[size_t(best)])) best = i;
    return best;
}

int cubeLevel(int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (std::abs(v - kCube[size_t(i)]) < std::abs(v - kCube[size_t(best)])) best = i;
    return best;
}

uint32_t rgbOf(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// The palette entry (16-255) nearest to `rgb`.
int nearest256(uint32_t rgb) {
    const int r = cubeLevel(channel(rgb, 16)), g = cubeLevel(channel(rgb, 8)), b = cubeLevel(channel(rgb, 0));
    const uint32_t cube = rgbOf(kCube[size_t(r)], kCube[size_t(g)], kCube[size_t(b)]);
    const int mean = (channel(rgb, 16) + channel(rgb, 8) + channel(rgb, 0)) / 3;
    const int grey = std::clamp((mean - 3) / 10, 0, 23);
    const int v = 8 + 10 * grey;
    if (distance(rgb, rgbOf(v, v, v)) < distance(rgb, cube)) return 232 + grey;
    return 16 + 36 * r + 6 * g + b;
}

uint32_t rgbOf256(int index) {
    if (index >= 232) {
        const int v = 8 + 10 * (index - 232);
        return rgbOf(v, v, v);
    }
    const int i = index - 16;
    return rgbOf(kCube[size_t(i / 36)], kCube[size_t(i / 6 % 6)], kCube[size_t(i % 6)]);
}

void appendNumber(std::string& out, int n) {
    char text[12];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, n);
    out.append(text, end);
}

}  // namespace

ColourDepth chooseColourDepth(TerminalColours asked, const char* colorterm, int colours) {
    switch (asked) {
        case TerminalColours::Sixteen: return ColourDepth::Sixteen;
        case TerminalColours::Palette256: return ColourDepth::Palette256;
        case TerminalColours::TrueColour: return ColourDepth::TrueColour;
        case TerminalColours::Automatic: break;
    }
    if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return ColourDepth::TrueColour;
    if (colours >= 1 << 24) return ColourDepth::TrueColour;
    if (colours >= 256) return ColourDepth::Palette256;
    return ColourDepth::Sixteen;
}

int terminfoColours() {
    int error = 0;
    // Without a terminfo entry for TERM there is nothing to ask.
    if (setupterm(nullptr, -1, &error) != 0) return -1;
    const int colours = tigetnum(const_cast<char*>("colors"));
    del_curterm(cur_term);
    return colours;
}

uint32_t nearestShown(uint32_t rgb, ColourDepth depth) {
    switch (depth) {
        case ColourDepth::Sixteen: return kBasic[size_t(nearestBasic(rgb))];
        case ColourDepth::Palette256: return rgbOf256(nearest256(rgb));
        case ColourDepth::TrueColour: break;
    }
    return rgb & 0xFFFFFF;
}

void appendColour(std::string& out, uint32_t rgb, ColourDepth depth, bool background) {
    switch (depth) {
        case ColourDepth::TrueColour:
            out += background ? "48;2;" : "38;2;";
            appendNumber(out, channel(rgb, 16));
            out += ';';
            appendNumber(out, channel(rgb, 8));
            out += ';';
            appendNumber(out, channel(rgb, 0));
            return;
        case ColourDepth::Palette256:
            out += background ? "48;5;" : "38;5;";
            appendNumber(out, nearest256(rgb));
            return;
        case ColourDepth::Sixteen: {
            const int i = nearestBasic(rgb);
            appendNumber(out, (i < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + i % 8);
            return;
        }
    }
}

}  // namespace host
